// The reconstruction rules of the kind-8 decoder.
#include "decoder/Kind8Reconstruction.h"

#include <cmath>

namespace quarlo {

std::optional<Kind8Reconstruction> ParseKind8Reconstruction(const std::string& name) {
  if (name == "fixed") return Kind8Reconstruction::kFixed;
  if (name == "adaptive") return Kind8Reconstruction::kAdaptive;
  if (name == "middle") return Kind8Reconstruction::kMiddle;
  return std::nullopt;
}

double LaplacianIntervalFraction(double lambdaWidth) {
  const double x = lambdaWidth;
  if (std::fabs(x) < 1e-4) return 0.5 - x / 12;  // the series, where the difference cancels
  return 1 / x - 1 / std::expm1(x);
}

double CLaplacianFit::Slope() const {
  if (count == 0) return 0;
  // Start from the intervals' middles, then let each step's conditional
  // means give the next slope; a few steps settle it.
  double excess = 0;
  for (const auto& [key, n] : intervals) excess += n * (key.first - 0.5 + key.second / 2.0 - floor);
  if (!(excess > 0)) return 0;
  double lambda = count / excess;
  for (int step = 0; step < 20; ++step) {
    excess = 0;
    for (const auto& [key, n] : intervals) {
      const double w = key.second;
      excess += n * (key.first - 0.5 + w * LaplacianIntervalFraction(lambda * w) - floor);
    }
    if (!(excess > 0)) return 0;
    lambda = count / excess;
  }
  return lambda;
}

}  // namespace quarlo
