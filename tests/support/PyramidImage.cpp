// Coefficient images of the tests and the frames loaded from them.
#include "support/PyramidImage.h"

#include <bit>

namespace quarlo::test {

// Turns float values into little-endian bytes, independent of the host's byte order, and builds a
// frame by loading an image through those bytes.
std::vector<uint8_t> FloatBytes(const std::vector<float>& values) {
  std::vector<uint8_t> bytes;
  bytes.reserve(values.size() * 4);
  for (const float v : values) {
    const uint32_t u = std::bit_cast<uint32_t>(v);
    // The lowest byte goes first: 1.0f has the bits 0x3f800000 and is stored as 00 00 80 3f.
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(u >> (8 * b)));
  }
  return bytes;
}

std::unique_ptr<CFrameDWT> MakeFrame(const PyramidImage& image) {
  auto frame = std::make_unique<CFrameDWT>(image.width, image.height, static_cast<unsigned>(image.levels), 0.0f, 18);
  const std::vector<uint8_t> bytes = FloatBytes(image.values);
  frame->LoadCoefficients(bytes.data(), bytes.size());
  return frame;
}

}  // namespace quarlo::test
