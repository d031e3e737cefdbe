// The library's one error type: bad input, unwritable output, impossible
// parameters. Each carries the kind of failure it is, set where it is
// thrown; programs map the kind to their exit status and print the message.
// A spent budget is no error: every coding step and pass that tests the
// budget returns true when the budget is spent or refused it ([[nodiscard]]),
// and its caller unwinds at once.
#pragma once

#include <stdexcept>
#include <string>

namespace quarlo {

enum class ErrorKind {
  kUsage,          // a command line the program cannot run
  kBadParameters,  // run parameters (param.asc, a frame's geometry) that are invalid
  kBadInput,       // an input file missing, unreadable or holding what it must not
  kBadAnswer,      // a quality-layer answer unreadable, out of range or missing
  kOutputFailed,   // an output that cannot be created, written or moved into place
  kCannotCode,     // a frame the chosen coder cannot represent in its stream
};

class QuarloError final : public std::runtime_error {
 public:
  QuarloError(ErrorKind kindIn, const std::string& message) : std::runtime_error(message), kind(kindIn) {}

  ErrorKind Kind() const { return kind; }

 private:
  ErrorKind kind;
};

}  // namespace quarlo
