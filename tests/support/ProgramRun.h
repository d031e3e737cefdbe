// Test helper: runs one of the built programs in a folder, with standard
// input from a string and both output streams captured.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quarlo::test {

struct ProgramRun {
  int status;  // the exit status, or 128 + signal when killed
  std::string out;
  std::string err;
};

struct ChildSetting {
  bool asUnprivileged = false;  // drop root, so folder permissions bind
  uint64_t addressLimit = 0;    // RLIMIT_AS in bytes; 0 leaves it alone
};

// Runs QUARLO_BIN_DIR/program with args in the folder dir and waits for it.
// The captured streams live in a folder of their own, so dir holds only what
// the program leaves there.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::filesystem::path& dir, const std::string& input = "",
                      const ChildSetting& setting = {});

// The blank-separated words of text, for argument lists written as one line.
std::vector<std::string> Words(const std::string& text);

}  // namespace quarlo::test
