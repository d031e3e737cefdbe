// The error type and the names of its kinds.
#include "quarlo/error.h"

namespace quarlo {

Error::Error(ErrorKind kindIn, const std::string& message) : std::runtime_error(message), kind(kindIn) {}

// Out of line, so that the type has one home in a shared library.
Error::~Error() = default;

const char* ErrorKindName(ErrorKind kind) noexcept {
  switch (kind) {
    case ErrorKind::kUsage:
      return "usage";
    case ErrorKind::kBadParameters:
      return "bad_parameters";
    case ErrorKind::kBadInput:
      return "bad_input";
    case ErrorKind::kBadAnswer:
      return "bad_answer";
    case ErrorKind::kOutputFailed:
      return "output_failed";
    case ErrorKind::kCannotCode:
      return "cannot_code";
    case ErrorKind::kOutOfMemory:
      break;
  }
  return "out_of_memory";
}

}  // namespace quarlo
