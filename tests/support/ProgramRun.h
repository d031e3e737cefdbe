// Test helper: runs one of the built programs in a folder, with standard
// input from a string and both output streams captured through pipes (which
// no file size limit touches), optionally under resource limits or as an
// unprivileged user, and bounded in time so that a program that hangs fails
// its test instead of the whole run.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/ScratchFolder.h"

namespace quarlo::test {

struct ProgramRun {
  int status = -1;         // the exit status, or 128 + signal when killed
  int signal = 0;          // the signal that ended it, if one did
  bool timedOut = false;   // killed at the end of ChildSetting::timeoutSeconds
  long maxResidentKB = 0;  // the program's peak resident memory
  std::string out;
  std::string err;
};

struct ChildSetting {
  bool asUnprivileged = false;  // drop root (see UnprivilegedUser), so permission bits bind
  uint64_t addressLimit = 0;    // RLIMIT_AS in bytes; 0 leaves it alone
  // RLIMIT_FSIZE in bytes; 0 is a limit too (no file may grow). The program
  // must see its SIGXFSZ: no signal is ignored or blocked in the child.
  std::optional<uint64_t> fileSizeLimit = std::nullopt;
  // Standard descriptors (0, 1, 2) closed, as a caller may leave them; a
  // closed output stream collects nothing.
  std::vector<int> closedDescriptors = {};
  // Standard output a pipe whose reading end is closed at once, as when the
  // program's output goes to a reader that has quit (`| head -c1`).
  bool outputReaderGone = false;
  double timeoutSeconds = 60;
};

// Exit status of a child that could not start (folder, streams, limits).
constexpr int kChildSetUpFailed = 126;
// Exit status of a child whose switch to the unprivileged user was refused.
constexpr int kUserSwitchRefused = 123;

// When the tests run as root, which ignores permission bits: the uid of
// "nobody", which asUnprivileged runs the program as; otherwise nothing (the
// program runs as oneself).
std::optional<uid_t> UnprivilegedUser();

// A started program: QUARLO_BIN_DIR/program with args, in the folder dir.
class RunningProgram final {
 public:
  // Throws std::runtime_error when the program cannot be started.
  RunningProgram(const std::string& program, const std::vector<std::string>& args, const std::filesystem::path& dir,
                 const std::string& input = "", const ChildSetting& setting = {});
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  void Kill(int signal) const;
  // Waits for the end (killing the program at its timeout) and collects
  // what it wrote.
  ProgramRun Wait();

 private:
  ScratchFolder streams;  // standard input, apart from dir so that dir holds only what the program leaves there
  pid_t pid = -1;
  double timeoutSeconds;
  int outPipe = -1;  // read ends
  int errPipe = -1;
};

// Starts the program and waits for it.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& dir, const std::string& input = "",
                      const ChildSetting& setting = {});

// The blank-separated words of text, for argument lists written as one line.
std::vector<std::string> Words(const std::string& text);

}  // namespace quarlo::test
