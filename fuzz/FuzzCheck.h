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

// A library error message as the programs print it: one line of printable
// text. A control byte copied from the input could break the line, cut it
// short (NUL) or reach the user's terminal as an escape sequence.
inline void ExpectOneLineMessage(const std::string& message, const char* where) {
  if (message.empty()) Finding(std::string(where) + ": empty error message");
  for (const char c : message) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      Finding(std::string(where) + ": control byte " + std::to_string(static_cast<unsigned char>(c)) +
              " in the message: " + message);
    }
  }
}

}  // namespace quarlo::fuzz
