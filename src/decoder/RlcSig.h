// A coefficient that the kind-6 decoder found significant, with what its
// decisions say of its rounded magnitude M = floor(|v| + 0.5): bounds from
// its significance and earlier insignificance decisions, and the bits below
// its plane that refinement has given so far.
#pragma once

#include <cstdint>

namespace quarlo {

struct RlcSig {
  uint32_t index;     // position in the decoded frame
  uint32_t lower;     // M >= lower
  uint32_t upper;     // M < upper
  uint32_t known;     // the knownBits bits of M just below the plane, most significant first
  uint8_t planeLog2;  // the bit plane it was marked in
  uint8_t knownBits;
  uint8_t negative;

  // Mirror of the refinement rule: the next bit of M below what is known.
  void Refine(int bit) {
    known = known << 1 | static_cast<uint32_t>(bit != 0);
    ++knownBits;
  }

  // The middle of the values of |v| the decisions allow: the M in
  // [lower, upper) whose bits below the plane agree with the known ones, each
  // standing for |v| in [M - 1/2, M + 1/2).
  float Value() const;
};

}  // namespace quarlo
