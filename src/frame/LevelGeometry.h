// Band sizes of the coefficient pyramid: the halving rule E(n), half of n
// rounded up to an even number, applied once per level.
#pragma once

#include <cstdint>

namespace quarlo {

constexpr uint32_t HalvedSize(uint32_t n) { return ((n + 3) >> 2) * 2; }

// Band width (or height) of level `level` (0 finest) for an image side:
// E applied level + 1 times, at least 1. For a side that is a multiple of
// 2^(level + 2) this is exactly side >> (level + 1).
constexpr uint32_t LevelBandSize(uint32_t side, unsigned level) {
  uint32_t size = HalvedSize(side);
  for (unsigned i = 0; i < level; ++i) size = HalvedSize(size);
  return size > 0 ? size : 1;
}

}  // namespace quarlo
