// The offspring of one coefficient in the next finer level: up to nine
// cells, entries 4..8 only for the last column or row of an odd-sized level.
#pragma once

#include <cstdint>

#include "geometry/CZtPyramid.h"

namespace quarlo {

struct ZtOffspring {
  static constexpr int kMax = 9;
  // Offsets of entry k from the base (2 col, 2 row).
  static constexpr int kDx[kMax] = {0, 1, 0, 1, 2, 2, 2, 0, 1};
  static constexpr int kDy[kMax] = {0, 0, 1, 1, 0, 1, 2, 2, 2};

  int Col(int k) const { return baseCol + kDx[k]; }
  int Row(int k) const { return baseRow + kDy[k]; }

  void SetState(int32_t v) {
    for (ZtCell* c : cells) {
      if (c != nullptr) c->state = v;
    }
  }

  ZtCell* cells[kMax] = {};  // null where the entry is absent
  int baseCol = 0;
  int baseRow = 0;
};

}  // namespace quarlo
