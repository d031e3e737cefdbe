// A gray image as float samples in the range of its file, with that range.
#pragma once

#include <vector>

namespace quarlo {

// Readers refuse images with more pixels than this; 8191 x 8191 frames fit.
constexpr long long kMaxImagePixels = 1LL << 26;

struct GrayImage final {
  int width = 0;
  int height = 0;
  int bitDepth = 8;            // bits per sample in the file (PGM: bits of maxValue)
  int maxValue = 255;          // the largest sample value the file can hold
  std::vector<float> samples;  // width x height, row-major, 0..maxValue
  // What the readers turned into gray: colour became luma, alpha was dropped.
  bool hadColour = false;
  bool hadAlpha = false;
};

// Rescales the samples to 0..255 (a no-op for 8-bit images), the range the
// 8-bit writers, the level shift of 128 and a PSNR peak of 255 assume.
void ScaleToByteRange(GrayImage& image);

// The number of bits that hold maxValue (1 for 1, 8 for 255, 10 for 1000).
int BitsForMaxValue(int maxValue);

}  // namespace quarlo
