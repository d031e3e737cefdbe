// Float samples of a read image to the integers the coders take.
#include "imageio/IntegerImage.h"

#include <algorithm>
#include <cmath>

namespace quarlo {

Image ToIntegerImage(const GrayImage& gray) {
  Image image{gray.width, gray.height, gray.bitDepth, std::vector<uint16_t>(gray.samples.size())};
  const auto top = static_cast<float>(gray.maxValue);
  std::transform(gray.samples.begin(), gray.samples.end(), image.samples.begin(),
                 [top](float v) { return static_cast<uint16_t>(std::lround(std::clamp(v, 0.0f, top))); });
  return image;
}

}  // namespace quarlo
