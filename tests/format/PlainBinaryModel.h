// The kind-8 two-rate estimate as written down, the tests' reference: a
// probability of 0 in units of 2^-16 per rate, a division for each rate,
// floor for the shifts.
#pragma once

#include <cmath>

namespace quarlo::test {

struct PlainBinaryModel {
  double q1 = 32768, q2 = 32768;  // the fast and the slow rate's estimate
  int n = 0;

  int P0() const { return static_cast<int>(std::fmin(std::fmax(std::floor((q1 + q2) / 4), 2.0), 32766.0)); }
  void Update(int bit) {
    const double t = bit != 0 ? 0 : 65535;
    const double r = std::round(65536.0 / (n + 4));
    q1 += std::floor((t - q1) * std::fmax(r, 2048.0) / 65536);
    q2 += std::floor((t - q2) * std::fmax(r, 256.0) / 65536);
    n = n < 255 ? n + 1 : 255;
  }
};

}  // namespace quarlo::test
