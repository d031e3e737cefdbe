// The public error type and the exit statuses its kinds stand for.
#include "quarlo/error.h"

namespace quarlo {

Error::Error(ErrorKind kindIn, const std::string& message) : std::runtime_error(message), kind(kindIn) {}

// Out of line, so that the type has one home in a shared library.
Error::~Error() = default;

int Error::ExitStatus() const noexcept {
  switch (kind) {
    case ErrorKind::kUsage:
      return 2;
    case ErrorKind::kBadInput:
      return 3;
    case ErrorKind::kBadLayers:
      return 4;
    case ErrorKind::kOutputFailed:
      return 5;
    case ErrorKind::kCannotCode:
      return 6;
    case ErrorKind::kOutOfMemory:
      return 7;
    case ErrorKind::kBadParameters:
      break;
  }
  return 255;
}

const char* ErrorKindName(ErrorKind kind) noexcept {
  switch (kind) {
    case ErrorKind::kUsage:
      return "usage";
    case ErrorKind::kBadInput:
      return "bad_input";
    case ErrorKind::kBadLayers:
      return "bad_layers";
    case ErrorKind::kOutputFailed:
      return "output_failed";
    case ErrorKind::kCannotCode:
      return "cannot_code";
    case ErrorKind::kOutOfMemory:
      return "out_of_memory";
    case ErrorKind::kBadParameters:
      break;
  }
  return "bad_parameters";
}

}  // namespace quarlo
