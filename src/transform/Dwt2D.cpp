// Separable levels of the 9/7 lifting over rows and columns of a plane.
#include "transform/Dwt2D.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <vector>

#include "transform/CdfLifting.h"

namespace quarlo {
namespace {

using LineLift = void (*)(float*, std::ptrdiff_t, int, double*);

// A row's samples are adjacent, so the lift steps by 1. The stride stays the full plane width even
// when w covers only a shrunken top-left region.
void LiftRows(float* plane, int stride, int w, int h, LineLift lift, double* scratch) {
  for (int y = 0; y < h; ++y) lift(plane + static_cast<std::ptrdiff_t>(y) * stride, 1, w, scratch);
}

// Here neighbouring samples of a line lie one whole plane row apart, so the plane's stride becomes
// the lift's step.
void LiftColumns(float* plane, int stride, int w, int h, LineLift lift, double* scratch) {
  for (int x = 0; x < w; ++x) lift(plane + x, stride, h, scratch);
}

void CheckShape([[maybe_unused]] int width, [[maybe_unused]] int height, [[maybe_unused]] int levels) {
  assert(levels >= 1 && levels < 31);
  // Divisibility keeps every line even, as the lifting requires: 48 with 4 levels is split at 48,
  // 24, 12 and 6.
  assert(width % (1 << levels) == 0 && height % (1 << levels) == 0);
}

}  // namespace

void ForwardDwt2D(float* plane, int width, int height, int levels) {
  CheckShape(width, height, levels);
  // Row and column lines share this buffer, so it is sized for the longer side of the first,
  // largest region.
  std::vector<double> scratch(static_cast<size_t>(std::max(width, height)));
  for (int level = 0; level < levels; ++level) {
    // Lowpass values land first in each line, so the next region to split is the top-left quarter:
    // a 64-wide plane goes 64, 32, 16.
    const int w = width >> level;
    const int h = height >> level;
    LiftRows(plane, width, w, h, ForwardLift97, scratch.data());
    LiftColumns(plane, width, w, h, ForwardLift97, scratch.data());
  }
}

void InverseDwt2D(float* plane, int width, int height, int levels) {
  CheckShape(width, height, levels);
  std::vector<double> scratch(static_cast<size_t>(std::max(width, height)));
  // Each pass rebuilds the approximation that the next finer level takes as its input, so the
  // order cannot be swapped.
  for (int level = levels - 1; level >= 0; --level) {
    const int w = width >> level;
    const int h = height >> level;
    LiftColumns(plane, width, w, h, InverseLift97, scratch.data());
    LiftRows(plane, width, w, h, InverseLift97, scratch.data());
  }
}

}  // namespace quarlo
