// The one exception type of the library and its public API: the kind of
// failure, set where it is thrown, and a one-line message naming the value
// and the rule it broke. The programs map each kind to an exit status of
// their own.
#pragma once

#include <stdexcept>
#include <string>

namespace quarlo {

enum class ErrorKind {
  kUsage,          // an argument or command line the call cannot take (an unknown coder kind)
  kBadParameters,  // run parameters (param.asc, a frame's geometry, the budget) that are invalid
  kBadInput,       // input missing, unreadable or holding what it must not (coefficients, stream bytes)
  kBadAnswer,      // quality-layer settings unreadable, out of range or missing
  kOutputFailed,   // an output that cannot be created, written or moved into place
  kCannotCode,     // a frame the chosen coder cannot represent in its stream
  kOutOfMemory,    // an allocation failure, or more memory than a run may take (--max-memory)
};

class Error : public std::runtime_error {
 public:
  Error(ErrorKind kind, const std::string& message);
  ~Error() override;

  ErrorKind Kind() const noexcept { return kind; }

 private:
  ErrorKind kind;
};

// A short lower-case name of the kind, such as "bad_input".
const char* ErrorKindName(ErrorKind kind) noexcept;

}  // namespace quarlo
