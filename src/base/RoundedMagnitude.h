// The rounded magnitude floor(|v| + 0.5) that the coders' significance tests
// compare against integer thresholds. Double precision makes it exact for
// every float; halves round up.
#pragma once

#include <cmath>

namespace quarlo {

inline double RoundedMagnitude(float v) { return std::floor(std::fabs(static_cast<double>(v)) + 0.5); }

}  // namespace quarlo
