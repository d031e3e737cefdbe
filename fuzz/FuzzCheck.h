// How a fuzz target reports a finding: one line on standard error, then
// abort, which libFuzzer records as a crash and the replay test as a failure.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace quarlo::fuzz {

[[noreturn]] inline void Finding(const std::string& what) {
  std::fprintf(stderr, "fuzz finding: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

// For checks on hot paths: the text is built only when the check fails.
inline void Expect(bool holds, const char* what) {
  if (!holds) Finding(what);
}

// A library error message as the programs print it, on one line: not empty,
// no line break, and no NUL, which would cut the printed line short.
inline void ExpectOneLineMessage(const std::string& message, const char* where) {
  if (message.empty()) Finding(std::string(where) + ": empty error message");
  if (message.find('\n') != std::string::npos) Finding(std::string(where) + ": message spans lines: " + message);
  if (message.find('\0') != std::string::npos) Finding(std::string(where) + ": message holds a NUL: " + message);
}

}  // namespace quarlo::fuzz
