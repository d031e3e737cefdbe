// Works the coder's budget rule backwards from a whole-file size.
//
// With a budget of B bytes the file stays within B + 20 bytes:
//   - The 78 header bits leave the arithmetic coder one for one, so the
//     coefficient coder starts at BitsUsed = 78 + 2 = 80, startBytes = 10.
//   - It checks floor(BitsUsed / 8) >= 10 + B before every symbol, so the
//     last symbol starts at BitsUsed <= 8 (10 + B) - 1 and ends at most
//     16 bits later (one renormalisation step per bit, at most 16 steps):
//     BitsUsed <= 8 (10 + B) + 15.
//   - The flush emits exactly the bits BitsUsed counted (the owed follow bits
//     and the two final bits), then 16 uncounted zero bits: at most
//     8 (10 + B) + 31 bits, that is 10 + B + 4 bytes once the last byte is
//     padded.
//   - The output file appends two zero bytes and prefixes the 4-byte length:
//     at most B + 14 + 2 + 4 = B + 20 bytes.
// Budget 0 codes no symbol at all: 80 + 16 bits = 12 bytes, 18 in the file.
// The layered kinds' header is up to 52 bits longer and their last symbol of
// a layer may pass its limit; their margin is measured (LayeredBudgetTest).
#include "transform/StreamBudget.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "base/QuarloError.h"

namespace quarlo {

namespace {

// Six significant digits, as a user writes a rate: std::to_string spells
// 1e308 out in full.
std::string RateText(double bitsPerPixel) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", bitsPerPixel);
  return text;
}

}  // namespace

int64_t FileBytesForRate(double bitsPerPixel, int width, int height) {
  if (!std::isfinite(bitsPerPixel) || bitsPerPixel <= 0.0) {
    throw QuarloError(ErrorKind::kBadParameters,
                      "rate " + RateText(bitsPerPixel) + " bits per pixel is not a positive number");
  }
  const double bytes = std::floor(bitsPerPixel * width * height / 8.0);
  constexpr int64_t kLargest = std::numeric_limits<int64_t>::max() / 2;
  if (bytes > static_cast<double>(kLargest)) {
    throw QuarloError(ErrorKind::kBadParameters, "rate " + RateText(bitsPerPixel) + " bits per pixel is too large");
  }
  return static_cast<int64_t>(bytes);
}

int32_t BudgetForFileBytes(int64_t fileBytes, int kind) {
  if (fileBytes < kSmallestStreamFile) {
    throw QuarloError(ErrorKind::kBadParameters, "a file of " + std::to_string(fileBytes) + " bytes is below the " +
                                                     std::to_string(kSmallestStreamFile) +
                                                     " bytes of the smallest stream");
  }
  const bool layered = kind == 6 || kind == 7;
  const int64_t budget = std::max<int64_t>(0, fileBytes - kStreamOverhead - (layered ? kLayeredStreamMargin : 0));
  if (budget > std::numeric_limits<int32_t>::max()) {
    throw QuarloError(ErrorKind::kBadParameters,
                      "a file of " + std::to_string(fileBytes) + " bytes needs a budget above the signed 32-bit range");
  }
  return static_cast<int32_t>(budget);
}

}  // namespace quarlo
