// Where a band position lies in the pyramid layout of inp.dat: band 0 top
// left, 1 top right, 2 bottom left, 3 bottom right of each level's quadrant.
#pragma once

#include <cassert>
#include <cstdint>

#include "frame/FrameletOrderEntry.h"

namespace quarlo {

// Index of pos in the row-major layout of a width x height frame whose sides
// are multiples of 2^(pos.level + 1).
inline uint32_t LayoutIndex(int width, int height, const FrameletPos& pos) {
  const int w = width >> (pos.level + 1);
  const int h = height >> (pos.level + 1);
  assert(0 <= pos.x && pos.x < w && 0 <= pos.y && pos.y < h);
  const int col = (pos.band & 1) != 0 ? w + pos.x : pos.x;
  const int row = pos.band >= 2 ? h + pos.y : pos.y;
  return static_cast<uint32_t>(row) * static_cast<uint32_t>(width) + static_cast<uint32_t>(col);
}

}  // namespace quarlo
