// A coefficient's place in the frame (column, row, level, band) and its rank
// in the coding order of the layered coders.
#pragma once

#include <cstdint>

namespace quarlo {

struct FrameletPos {
  int16_t x;      // column within the band
  int16_t y;      // row within the band
  int16_t level;  // 0 finest .. levelCount - 1 coarsest
  int16_t band;   // 0 approximation, 1..3 details
};

struct FrameletOrderEntry {
  FrameletPos pos;
  uint32_t order;  // 1, 2, 3, ... in coding order
};

}  // namespace quarlo
