// Allocation of the zero-tree pyramid levels.
#include "geometry/CZtPyramid.h"

#include <new>

namespace quarlo {

CZtLevel::CZtLevel(uint32_t widthIn, uint32_t heightIn, ZtCells held) : width(widthIn), height(heightIn) {
  if (held == ZtCells::kNone) return;
  // calloc hands out zero pages lazily, so a large level costs memory only
  // where it is written.
  const size_t n = static_cast<size_t>(width) * height;
  cells.reset(static_cast<ZtCell*>(std::calloc(n == 0 ? 1 : n, sizeof(ZtCell))));
  if (!cells) throw std::bad_alloc();
}

CZtPyramid::CZtPyramid(uint32_t width, uint32_t height, int decompositionLevels, ZtCells held)
    : levelCount(decompositionLevels + 1) {
  assert(decompositionLevels >= 0);
  // Halving with truncation once per level is a shift by the distance to the
  // finest level.
  levels.reserve(static_cast<size_t>(levelCount));
  for (int l = 0; l < levelCount; ++l) {
    const int shift = decompositionLevels - l;
    levels.emplace_back(width >> shift, height >> shift, held);
  }
}

}  // namespace quarlo
