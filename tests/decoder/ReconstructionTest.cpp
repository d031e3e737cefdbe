// The value a significant coefficient comes back as: the middle of the
// interval of |v| its decisions imply, for each kind's decision rules.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "decoder/DecodedSig.h"
#include "decoder/RlcSig.h"

namespace quarlo {
namespace {

TEST(DecodedSig, MiddleOfTheImpliedInterval) {
  struct Case {
    IntervalRule rule;
    int tLog2;
    bool negative;
    std::vector<int> bits;  // refinement bits, first first
    double expected;
  };
  const IntervalRule R = IntervalRule::kRounded;
  const IntervalRule U = IntervalRule::kUnroundedSignificance;
  const std::vector<Case> cases = {
      {R, 0, false, {}, 1.0},      // M = 1: |v| in [0.5, 1.5)
      {R, 2, false, {}, 5.5},      // M in [4, 8): |v| in [3.5, 7.5)
      {R, 2, true, {0}, -4.5},     // M in [4, 6)
      {R, 2, true, {0, 1}, -5.0},  // -5.2: 5 < 6 codes 0, 3 >= 3 codes 1: M = 5
      {R, 2, false, {1, 1}, 7.0},  // all ones: 2 T0 - 1 when M saturates at 8
      {R, 30, false, {}, 1.5 * 1073741824.0 - 0.5},
      {U, 0, false, {}, 1.5},       // |v| in [1, 2)
      {U, 2, false, {}, 6.0},       // |v| in [4, 8)
      {U, 2, false, {0}, 4.75},     // |v| in [4, 5.5)
      {U, 2, false, {1}, 6.75},     // |v| in [5.5, 8)
      {U, 2, true, {0, 0}, -4.25},  // M = 4: |v| in [4, 4.5)
      {U, 2, false, {0, 1}, 5.0},   // M = 5: |v| in [4.5, 5.5)
      {U, 2, false, {1, 1}, 7.25},  // M = 7 or 8: |v| in [6.5, 8)
      {U, 1, false, {1}, 3.25},     // |v| in [2.5, 4)
  };
  for (const Case& c : cases) {
    DecodedSig s = DecodedSig::Significant(0, c.tLog2, c.negative);
    for (const int b : c.bits) s.Refine(b);
    EXPECT_EQ(s.Value(c.rule), static_cast<float>(c.expected))
        << "T=2^" << c.tLog2 << " bits " << c.bits.size() << (c.rule == R ? " rounded" : " unrounded");
  }
}

TEST(RlcSig, MiddleOfTheAllowedMagnitudes) {
  struct Case {
    uint32_t lower, upper, known;
    uint8_t planeLog2, knownBits;
    bool negative;
    double expected;
  };
  const std::vector<Case> cases = {
      {8, 16, 0b101, 3, 3, false, 13.0},  // every bit below the plane: M = 13
      {8, 16, 0b1, 3, 1, true, -13.5},    // M in 12..15
      {8, 16, 0, 3, 0, false, 11.5},      // M in 8..15
      {0, 8, 0b11, 2, 2, false, 5.0},     // sign only at plane 4: M is 3 or 7
      {0, 2, 0, 0, 0, false, 0.75},       // sign only at plane 1: M is 0 or 1
      {8, 12, 0b0, 3, 1, false, 9.5},     // an earlier decision: M < 12
      {8, 9, 0b111, 3, 3, false, 8.0},    // contradicting decisions: the bounds alone
  };
  for (const Case& c : cases) {
    const RlcSig s{0, c.lower, c.upper, c.known, c.planeLog2, c.knownBits, static_cast<uint8_t>(c.negative)};
    EXPECT_EQ(s.Value(), static_cast<float>(c.expected)) << c.lower << ".." << c.upper << " known " << c.known;
  }
}

}  // namespace
}  // namespace quarlo
