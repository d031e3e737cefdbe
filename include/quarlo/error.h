// The one exception type of the public API: the kind of failure, which is
// what the programs' exit statuses tell apart, and a one-line message naming
// the value and the rule it broke.
#pragma once

#include <stdexcept>
#include <string>

namespace quarlo {

enum class ErrorKind {
  kUsage,          // an argument the call cannot take (unknown coder kind); programs exit 2
  kBadInput,       // coefficients or stream bytes that cannot be coded or decoded; exit 3
  kBadLayers,      // quality-layer settings out of range; exit 4
  kOutputFailed,   // an output that cannot be written; exit 5
  kCannotCode,     // the coder cannot represent this frame in its stream format; exit 6
  kOutOfMemory,    // exit 7
  kBadParameters,  // width, height, level count or budget out of range; exit 255
};

class Error : public std::runtime_error {
 public:
  Error(ErrorKind kind, const std::string& message);
  ~Error() override;

  ErrorKind Kind() const noexcept { return kind; }
  // The exit status a program gives for this kind of failure.
  int ExitStatus() const noexcept;

 private:
  ErrorKind kind;
};

// A short lower-case name of the kind, such as "bad_input".
const char* ErrorKindName(ErrorKind kind) noexcept;

}  // namespace quarlo
