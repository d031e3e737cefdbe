// The offspring of a framelet coefficient: the four positions one level finer
// in the same band that the framelet coders' trees descend to.
#pragma once

#include <cstdint>

#include "frame/FrameletOrderEntry.h"

namespace quarlo {

struct FrameletOffspring {
  FrameletPos pos[4];
  int count;
};

// (2x, 2y), (2x + 1, 2y), (2x, 2y + 1), (2x + 1, 2y + 1) one level finer in
// the same band; none at level 0 or in band 0. Positions past a narrower
// finer band are still given: they read 0.
inline FrameletOffspring FrameletOffspringOf(const FrameletPos& pos) {
  FrameletOffspring offspring{};
  if (pos.level == 0 || pos.band == 0) return offspring;
  const auto x = static_cast<int16_t>(2 * pos.x);
  const auto y = static_cast<int16_t>(2 * pos.y);
  const auto level = static_cast<int16_t>(pos.level - 1);
  offspring.pos[0] = {x, y, level, pos.band};
  offspring.pos[1] = {static_cast<int16_t>(x + 1), y, level, pos.band};
  offspring.pos[2] = {x, static_cast<int16_t>(y + 1), level, pos.band};
  offspring.pos[3] = {static_cast<int16_t>(x + 1), static_cast<int16_t>(y + 1), level, pos.band};
  offspring.count = 4;
  return offspring;
}

}  // namespace quarlo
