// CDF 9/7 lifting steps on one line: two predict and two update steps, then
// the band scaling; the inverse runs the same steps backwards.
#include "transform/CdfLifting.h"

#include <cassert>
#include <cmath>

namespace quarlo {
namespace {

constexpr double kAlpha = -1.586134342059924;
constexpr double kBeta = -0.052980118572961;
constexpr double kGamma = 0.882911075530934;
constexpr double kDelta = 0.443506852043971;
// Unscaled lifting leaves a DC gain of K in the lowpass and a Nyquist gain of
// 2/K in the highpass; these factors bring both to sqrt(2).
constexpr double kK = 1.230174104914001;
const double kLowScale = std::sqrt(2.0) / kK;
const double kHighScale = kK / std::sqrt(2.0);

// x[i] += c * (x[i-1] + x[i+1]) for every i of the given parity, mirroring
// x[-1] = x[1] and x[n] = x[n-2] (whole-sample symmetric extension).
void LiftStep(double* x, int n, int parity, double c) {
  int i = parity;
  if (i == 0) {
    x[0] += 2.0 * c * x[1];
    i = 2;
  }
  for (; i + 1 < n; i += 2) x[i] += c * (x[i - 1] + x[i + 1]);
  if (i == n - 1) x[i] += 2.0 * c * x[i - 1];
}

}  // namespace

void ForwardLift97(float* line, std::ptrdiff_t stride, int n, double* scratch) {
  assert(n >= 2 && n % 2 == 0);
  for (int i = 0; i < n; ++i) scratch[i] = line[i * stride];
  LiftStep(scratch, n, 1, kAlpha);
  LiftStep(scratch, n, 0, kBeta);
  LiftStep(scratch, n, 1, kGamma);
  LiftStep(scratch, n, 0, kDelta);
  const std::ptrdiff_t half = n / 2;
  for (std::ptrdiff_t i = 0; i < half; ++i) {
    line[i * stride] = static_cast<float>(scratch[2 * i] * kLowScale);
    line[(half + i) * stride] = static_cast<float>(scratch[2 * i + 1] * kHighScale);
  }
}

void InverseLift97(float* line, std::ptrdiff_t stride, int n, double* scratch) {
  assert(n >= 2 && n % 2 == 0);
  const std::ptrdiff_t half = n / 2;
  for (std::ptrdiff_t i = 0; i < half; ++i) {
    scratch[2 * i] = line[i * stride] / kLowScale;
    scratch[2 * i + 1] = line[(half + i) * stride] / kHighScale;
  }
  LiftStep(scratch, n, 0, -kDelta);
  LiftStep(scratch, n, 1, -kGamma);
  LiftStep(scratch, n, 0, -kBeta);
  LiftStep(scratch, n, 1, -kAlpha);
  for (int i = 0; i < n; ++i) line[i * stride] = static_cast<float>(scratch[i]);
}

}  // namespace quarlo
