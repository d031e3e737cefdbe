// The adaptive rule's two parts against direct computations: the mean of an
// exponential density over an interval, by numerical integration, and the
// slope fitted from samples known only by their intervals, against the
// slope they were drawn with.
#include "decoder/Kind8Reconstruction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

namespace quarlo {
namespace {

// The mean of exp(-x t) over t in [0, 1), by the midpoint rule.
double IntegratedFraction(double x) {
  constexpr int kSteps = 100000;
  double mass = 0;
  double moment = 0;
  for (int i = 0; i < kSteps; ++i) {
    const double t = (i + 0.5) / kSteps;
    const double density = std::exp(-x * t);
    mass += density;
    moment += t * density;
  }
  return moment / mass;
}

// Both sides of the switch to the series near 0, and slopes up to where the
// mean sits at the interval's start.
TEST(Kind8ReconstructionTest, IntervalFractionIsTheDensitysMeanOverTheInterval) {
  for (const double x : {1e-7, 5e-5, 2e-4, 0.01, 0.3, 1.0, 2.5, 8.0, 30.0}) {
    EXPECT_NEAR(LaplacianIntervalFraction(x), IntegratedFraction(x), 1e-7) << x;
  }
}

// |v| above the plane's floor drawn from an exponential, seen only as the
// M intervals of width w that the decisions leave.
TEST(Kind8ReconstructionTest, FitFindsTheSlopeFromTheIntervalsAlone) {
  constexpr uint32_t kPlane = 8;
  std::mt19937 rng(7);
  for (const double lambda : {0.02, 0.1, 0.4}) {
    for (const uint32_t w : {1u, 4u, 8u}) {
      std::exponential_distribution<double> excess(lambda);
      CLaplacianFit fit(kPlane - 0.5);
      for (int i = 0; i < 20000; ++i) {
        const auto m = static_cast<uint32_t>(std::floor(kPlane + excess(rng)));
        fit.Add(m & ~(w - 1), w);
      }
      EXPECT_NEAR(fit.Slope(), lambda, 0.05 * lambda) << "slope " << lambda << ", width " << w;
    }
  }
  EXPECT_EQ(CLaplacianFit(kPlane - 0.5).Slope(), 0.0);
}

}  // namespace
}  // namespace quarlo
