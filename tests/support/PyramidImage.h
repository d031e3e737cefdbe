// Test helper: a coefficient image in the pyramid layout of the coefficient
// file, its little-endian bytes, and the frame loaded from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "frame/CFrameDWT.h"

namespace quarlo::test {

// W x H values, row-major, all zero at first.
struct PyramidImage {
  PyramidImage(int w, int h, int l) : width(w), height(h), levels(l), values(static_cast<size_t>(w) * h, 0.0f) {}
  float& At(int x, int y) { return values[static_cast<size_t>(y) * width + x]; }
  float At(int x, int y) const { return values[static_cast<size_t>(y) * width + x]; }

  int width;
  int height;
  int levels;
  std::vector<float> values;
};

// The values as the coefficient file stores them: 4 little-endian bytes each.
std::vector<uint8_t> FloatBytes(const std::vector<float>& values);

// A frame of the image's geometry (mean 0, tag 18) loaded from its bytes, so
// the value at (x, y) lands in the band that covers (x, y).
std::unique_ptr<CFrameDWT> MakeFrame(const PyramidImage& image);

}  // namespace quarlo::test
