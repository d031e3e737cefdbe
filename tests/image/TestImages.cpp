// Generated images and their files for the image-file tests.
#include "TestImages.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

#include "base/FileHandle.h"
#include "imageio/ImageFile.h"

namespace quarlo::test {

// Generates gray test images and moves them to and from files through the library's own image
// reader and writer. Each pixel takes one random draw in row order, so changing the loops changes
// every image and the byte counts that tests expect.
Image MakeTestImage(int width, int height, int bitDepth, unsigned seed) {
  Image image{width, height, bitDepth, {}};
  const double top = std::ldexp(1.0, bitDepth) - 1;
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> noise(-0.1, 0.1);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The ramp stays within 0.2 to 0.8 and the noise adds at most 0.1 either way, so the clamp
      // is only a guard.
      const double ramp = 0.5 + 0.3 * std::sin(x * 0.21) * std::cos(y * 0.17);
      image.samples.push_back(static_cast<uint16_t>(std::lround(std::clamp(ramp + noise(random), 0.0, 1.0) * top)));
    }
  }
  return image;
}

void WriteTestPgm(const std::string& path, const Image& image) {
  FileHandle file(std::fopen(path.c_str(), "wb"));
  if (!file) throw std::runtime_error(path + ": cannot be created");
  WriteGrayImage(file.get(), path, ImageType::kPgm, image.width, image.height, image.bitDepth, image.samples.data());
}

Image ReadTestImage(const std::string& path) {
  const GrayImage gray = ReadImage(path);
  Image image{gray.width, gray.height, gray.bitDepth, {}};
  // The cast drops fractions: gray files hold whole numbers and lose nothing, but luma computed
  // from colour would be cut, not rounded.
  for (const float v : gray.samples) image.samples.push_back(static_cast<uint16_t>(v));
  return image;
}

}  // namespace quarlo::test
