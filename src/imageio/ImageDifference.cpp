// Image comparison for the PSNR tool and the round-trip checks.
#include "imageio/ImageDifference.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "base/QuarloError.h"

namespace quarlo {

// Measures two images against each other in a single pass over their samples and turns the result
// into one line of text. Both images are taken by value, so the scaling to the byte range changes
// only the copies. The squared differences add up to the MSE, the PSNR follows from it, and the
// formatter branches on the infinity set here.
ImageDifference CompareImages(GrayImage a, GrayImage b) {
  if (a.width != b.width || a.height != b.height) {
    throw QuarloError(ErrorKind::kBadInput, "images differ in size: " + std::to_string(a.width) + "x" +
                                                std::to_string(a.height) + " and " + std::to_string(b.width) + "x" +
                                                std::to_string(b.height));
  }
  ScaleToByteRange(a);
  ScaleToByteRange(b);
  double sum = 0.0;
  double largest = 0.0;
  for (size_t i = 0; i < a.samples.size(); ++i) {
    const double d = static_cast<double>(a.samples[i]) - b.samples[i];
    sum += d * d;
    largest = std::max(largest, std::fabs(d));
  }
  const double mse = a.samples.empty() ? 0.0 : sum / static_cast<double>(a.samples.size());
  // An MSE of 0, which empty images also get, would divide by zero, so it takes infinity directly.
  // An MSE of 65.025 gives 65025 / 65.025 = 1000, hence 30 dB.
  const double psnr = mse == 0.0 ? std::numeric_limits<double>::infinity() : 10.0 * std::log10(255.0 * 255.0 / mse);
  return {mse, psnr, largest};
}

std::string FormatDifference(const ImageDifference& difference) {
  char line[128];
  if (std::isinf(difference.psnr)) {
    std::snprintf(line, sizeof line, "PSNR inf dB, MSE %.4f, max error %g", difference.mse, difference.maxError);
  } else {
    std::snprintf(line, sizeof line, "PSNR %.4f dB, MSE %.4f, max error %g", difference.psnr, difference.mse,
                  difference.maxError);
  }
  return line;
}

}  // namespace quarlo
