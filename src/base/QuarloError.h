// The library's one error type: bad input, unwritable output, impossible
// parameters. Programs catch it and turn it into a message and exit status.
#pragma once

#include <stdexcept>
#include <string>

namespace quarlo {

class QuarloError final : public std::runtime_error {
 public:
  explicit QuarloError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace quarlo
