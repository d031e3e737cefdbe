// A coefficient the decoder found significant, with the interval of rounded
// magnitudes M = floor(|v| + 0.5) its decisions imply, and the value it is
// given back as: the middle of the interval of |v| those decisions imply.
#pragma once

#include <cassert>
#include <cstdint>

namespace quarlo {

// How a coder's decisions bound |v|.
enum class IntervalRule {
  // Significance at T and every refinement compare rounded magnitudes:
  // M in [lower, lower + w) means |v| in [lower - 1/2, lower + w - 1/2).
  kRounded,
  // Significance compares |v| itself (|v| in [T, 2T)), refinements compare
  // rounded magnitudes: the rounded interval, clipped to [T, 2T), where its
  // top reaches 2T - 1/2 as M = 2T saturates onto 2T - 1.
  kUnroundedSignificance,
};

struct DecodedSig {
  uint32_t index;     // position in the decoded frame
  uint32_t lower;     // M >= lower
  uint8_t widthLog2;  // M < lower + 2^widthLog2
  uint8_t sigLog2;    // became significant at 2^sigLog2
  uint8_t negative;

  static DecodedSig Significant(uint32_t index, int thresholdLog2, bool negative) {
    const uint32_t t = uint32_t{1} << thresholdLog2;
    return {index, t, static_cast<uint8_t>(thresholdLog2), static_cast<uint8_t>(thresholdLog2),
            static_cast<uint8_t>(negative ? 1 : 0)};
  }

  // One refinement bit: the upper half of the interval when set.
  void Refine(int bit) {
    assert(widthLog2 > 0);
    --widthLog2;
    if (bit != 0) lower += uint32_t{1} << widthLog2;
  }

  // The middle of the interval of |v|, with the sign; computed in double,
  // where every bound is exact.
  float Value(IntervalRule rule) const {
    const double width = static_cast<double>(uint64_t{1} << widthLog2);
    double low = static_cast<double>(lower) - 0.5;
    double high = static_cast<double>(lower) + width - 0.5;
    if (rule == IntervalRule::kUnroundedSignificance) {
      const double t = static_cast<double>(uint64_t{1} << sigLog2);
      if (low < t) low = t;
      if (high >= 2 * t - 0.5) high = 2 * t;
    }
    const double middle = (low + high) / 2;
    return static_cast<float>(negative != 0 ? -middle : middle);
  }
};

}  // namespace quarlo
