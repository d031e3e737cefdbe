// Test helper: the coefficient frames the API tests code, as float arrays
// with their geometry, and the options they are decoded with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quarlo/coefficients.h"

namespace quarlo::test {

struct ApiFrame {
  std::string name;
  int width;
  int height;
  int levels;
  std::vector<float> values;  // W x H, layout of inp.dat
};

// The sample's 512 x 512 coefficients and generated frames of other sizes,
// level counts and value spreads.
std::vector<ApiFrame> ApiFrames();

// Decoding options with every field named (designated initializers that
// leave fields out trip -Wmissing-field-initializers).
CoefficientDecoding Decoding(std::optional<int64_t> budget, std::optional<uint64_t> payloadBytes = std::nullopt,
                             Reconstruction reconstruction = Reconstruction::kFixed);

}  // namespace quarlo::test
