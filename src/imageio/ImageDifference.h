// How far one image is from another: MSE, PSNR at peak 255 and the largest
// absolute error.
#pragma once

#include <string>

#include "imageio/GrayImage.h"

namespace quarlo {

struct ImageDifference final {
  double mse;
  double psnr;      // 10 log10(255^2 / mse) dB; +infinity for identical images
  double maxError;  // largest |a - b|
};

// Compares sample by sample on the 0..255 scale (deeper images are scaled
// down first). Throws QuarloError when the sizes differ.
ImageDifference CompareImages(GrayImage a, GrayImage b);

// "PSNR 38.1234 dB, MSE 10.0000, max error 17" (PSNR inf for identical images).
std::string FormatDifference(const ImageDifference& difference);

}  // namespace quarlo
