// Reconstruction of kind-6 coefficients from their bounds and known bits.
#include "decoder/RlcSig.h"

#include <algorithm>

namespace quarlo {

namespace {

int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

float RlcSig::Value() const {
  // Candidates are q * step + base + f for f in [0, span): step the plane,
  // base the known bits in place, span what the unknown low bits cover.
  const int64_t step = int64_t{1} << planeLog2;
  const int64_t span = int64_t{1} << (planeLog2 - knownBits);
  const int64_t base = int64_t{known} << (planeLog2 - knownBits);
  const int64_t lo = lower;
  const int64_t hi = upper;
  int64_t q = FloorDiv(lo - base, step);
  if (q * step + base + span - 1 < lo) ++q;
  int64_t first = std::max(lo, q * step + base);
  const int64_t top = FloorDiv(hi - 1 - base, step) * step + base;
  int64_t last = std::min(hi - 1, top + span - 1);
  if (first > last) {
    // Decisions that contradict each other (a damaged stream): the bounds alone.
    first = lo;
    last = std::max(lo, hi - 1);
  }
  const double low = std::max(static_cast<double>(first) - 0.5, 0.0);
  const double high = static_cast<double>(last) + 0.5;
  const double middle = (low + high) / 2;
  return static_cast<float>(negative != 0 ? -middle : middle);
}

}  // namespace quarlo
