// The logistic domain of the kind-8 mixer, in integers only so that every
// platform maps probabilities alike: Squash(d) = 2^16 / (1 + e^(-d / 128))
// for d in [-2047, 2047], by linear interpolation between points a quarter
// of a logit apart, and Stretch its inverse.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace quarlo::logistic {

constexpr int kLimit = 2047;
// round(65536 / (1 + e^(-(i - 64) / 4))), i = 0..128: d = 32 (i - 64).
constexpr std::array<int32_t, 129> kSquashPoints = {
    0,     0,     0,     0,     0,     0,     0,     0,     0,     0,     0,     0,     0,     0,     0,
    0,     0,     1,     1,     1,     1,     1,     2,     2,     3,     4,     5,     6,     8,     10,
    13,    17,    22,    28,    36,    47,    60,    77,    98,    126,   162,   208,   267,   342,   439,
    562,   720,   922,   1179,  1506,  1921,  2446,  3108,  3938,  4971,  6249,  7812,  9702,  11955, 14595,
    17625, 21025, 24743, 28693, 32768, 36843, 40793, 44511, 47911, 50941, 53581, 55834, 57724, 59287, 60565,
    61598, 62428, 63090, 63615, 64030, 64357, 64614, 64816, 64974, 65097, 65194, 65269, 65328, 65374, 65410,
    65438, 65459, 65476, 65489, 65500, 65508, 65514, 65519, 65523, 65526, 65528, 65530, 65531, 65532, 65533,
    65534, 65534, 65535, 65535, 65535, 65535, 65535, 65536, 65536, 65536, 65536, 65536, 65536, 65536, 65536,
    65536, 65536, 65536, 65536, 65536, 65536, 65536, 65536, 65536};

// P(1) in units of 2^-16, in [1, 65535].
constexpr int Squash(int d) {
  const int pos = std::clamp(d, -kLimit, kLimit) + 2048;
  const int i = pos >> 5;
  const int f = pos & 31;
  const int p = (kSquashPoints[static_cast<size_t>(i)] * (32 - f) + kSquashPoints[static_cast<size_t>(i) + 1] * f) >> 5;
  return std::clamp(p, 1, 65535);
}

// The smallest d whose Squash reaches p (kLimit when none does).
inline int Stretch(int p) {
  static const std::array<int16_t, 65536> table = [] {
    std::array<int16_t, 65536> t{};
    int d = -kLimit;
    for (int q = 0; q < 65536; ++q) {
      while (d < kLimit && Squash(d) < q) ++d;
      t[static_cast<size_t>(q)] = static_cast<int16_t>(d);
    }
    return t;
  }();
  return table[static_cast<size_t>(std::clamp(p, 0, 65535))];
}

}  // namespace quarlo::logistic
