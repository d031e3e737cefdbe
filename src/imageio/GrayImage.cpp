// Range helpers of GrayImage.
#include "imageio/GrayImage.h"

namespace quarlo {

void ScaleToByteRange(GrayImage& image) {
  if (image.maxValue == 255) return;
  // With a maxValue of 1023, a sample of 1023 becomes 255; results are not rounded.
  const double scale = 255.0 / image.maxValue;
  for (float& v : image.samples) v = static_cast<float>(v * scale);
  image.maxValue = 255;
  image.bitDepth = 8;
}

int BitsForMaxValue(int maxValue) {
  // Starting at 1 makes a maxValue of 0 take one bit.
  int bits = 1;
  while ((maxValue >> bits) != 0) ++bits;
  return bits;
}

}  // namespace quarlo
