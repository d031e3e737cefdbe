// One line of the 9/7 lifting: band gains at DC and Nyquist, symmetric
// edges, and the inverse.
#include "transform/CdfLifting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace quarlo {
namespace {

// Checks the lifting of a single line by its band gains, by a strided round trip and by the energy
// of noise. The transform works in place and leaves the low band in the first half of the line and
// the high band in the second. Forward takes its line by value, so the caller's samples stay as
// they were.
const float kSqrt2 = std::sqrt(2.0f);

std::vector<float> Forward(std::vector<float> line) {
  std::vector<double> scratch(line.size());
  ForwardLift97(line.data(), 1, static_cast<int>(line.size()), scratch.data());
  return line;
}

TEST(CdfLiftingTest, GainsAreSqrt2AtDcAndNyquistUpToTheEdges) {
  for (const int n : {2, 4, 6, 16, 34}) {
    SCOPED_TRACE(n);
    // At length 2 each band holds a single value, so the result depends wholly on how the edges
    // are extended.
    std::vector<float> constant(n, 3.0f);
    std::vector<float> alternating(n);
    // A sign change at every sample is the highest frequency a line can hold, so all of it belongs
    // in the high band.
    for (int i = 0; i < n; ++i) alternating[i] = i % 2 == 0 ? 3.0f : -3.0f;
    const std::vector<float> dc = Forward(constant);
    const std::vector<float> nyquist = Forward(alternating);
    for (int i = 0; i < n / 2; ++i) {
      EXPECT_NEAR(dc[i], 3.0f * kSqrt2, 1e-5) << "low " << i;
      EXPECT_NEAR(dc[n / 2 + i], 0.0f, 1e-5) << "high " << i;
      EXPECT_NEAR(nyquist[i], 0.0f, 1e-5) << "low " << i;
      // Only the size is compared; the sign of the high band is left open.
      EXPECT_NEAR(std::fabs(nyquist[n / 2 + i]), 3.0f * kSqrt2, 1e-5) << "high " << i;
    }
  }
}

TEST(CdfLiftingTest, InverseRestoresStridedLines) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> value(-200.0f, 200.0f);
  for (const int n : {2, 4, 10, 64}) {
    SCOPED_TRACE(n);
    // Every third float belongs to the line; the others must stay untouched.
    std::vector<float> buffer(3 * n);
    for (float& v : buffer) v = value(random);
    const std::vector<float> original = buffer;
    std::vector<double> scratch(n);
    ForwardLift97(buffer.data(), 3, n, scratch.data());
    for (int i = 0; i < 3 * n; ++i) {
      if (i % 3 != 0) {
        EXPECT_EQ(buffer[i], original[i]) << i;
      }
    }
    // Without this check, a pair of transforms that did nothing would pass the round trip.
    EXPECT_NE(buffer, original);
    InverseLift97(buffer.data(), 3, n, scratch.data());
    for (int i = 0; i < 3 * n; ++i) EXPECT_NEAR(buffer[i], original[i], 1e-3) << i;
  }
}

TEST(CdfLiftingTest, EnergyIsNearlyKeptOnRandomLines) {
  std::mt19937 random(11);
  std::normal_distribution<float> value(0.0f, 50.0f);
  std::vector<float> line(4096);
  for (float& v : line) v = value(random);
  double before = 0.0;
  for (const float v : line) before += static_cast<double>(v) * v;
  double after = 0.0;
  for (const float v : Forward(line)) after += static_cast<double>(v) * v;
  // The 9/7 filters are biorthogonal, not orthogonal, so energy is kept only approximately and 5
  // percent is allowed.
  EXPECT_NEAR(after / before, 1.0, 0.05);
}

}  // namespace
}  // namespace quarlo
