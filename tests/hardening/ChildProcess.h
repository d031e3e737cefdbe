// Runs one of the built programs as a child process in a working folder,
// with standard input from a string and standard output and error captured
// through pipes (which no file size limit touches), optionally under resource
// limits or as another user, and bounded in time so that a program that
// hangs fails its test instead of the whole run.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace quarlo::hardening {

struct ChildSetup {
  std::string program;  // file name in QUARLO_BIN_DIR, or a path
  std::vector<std::string> args;
  std::string folder;   // working folder
  std::string input;    // standard input
  std::optional<unsigned long> fileSizeLimit;     // RLIMIT_FSIZE in bytes, with SIGXFSZ ignored
  std::optional<unsigned long> addressSpaceLimit; // RLIMIT_AS in bytes
  std::optional<uid_t> user;                      // run as this user (and its group), for tests as root
  double timeoutSeconds = 60;
};

// The usual case: a program, its arguments, the folder and standard input.
ChildSetup MakeSetup(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                   const std::string& input = "");

struct ChildResult {
  int exitStatus = -1;  // -1 unless the program exited
  int signal = 0;       // the signal that ended it, if one did
  bool timedOut = false;
  std::string out;
  std::string err;
};

class ChildProcess final {
 public:
  // Starts the program; throws std::runtime_error when it cannot.
  explicit ChildProcess(const ChildSetup& setup);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  void Kill(int signal) const;
  // Waits for the end (killing the program at its timeout) and collects
  // what it wrote.
  ChildResult Wait();

 private:
  pid_t pid = -1;
  double timeoutSeconds;
  std::string inPath;
  int outPipe = -1;  // read ends
  int errPipe = -1;
};

// Starts the program and waits for it.
ChildResult RunChild(const ChildSetup& setup);

// Path of a built program.
std::string ProgramPath(const std::string& name);

}  // namespace quarlo::hardening
