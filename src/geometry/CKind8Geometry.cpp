// Level and band tables of the kind-8 plane.
#include "geometry/CKind8Geometry.h"

#include <bit>

namespace quarlo {

namespace {

// Detail level l spans [c 2^(l-1), c 2^l) of a side whose coarsest part is c.
std::vector<uint8_t> SideLevels(int side, int coarse) {
  std::vector<uint8_t> levels(static_cast<size_t>(side));
  for (int i = 0; i < side; ++i)
    levels[static_cast<size_t>(i)] = static_cast<uint8_t>(std::bit_width(static_cast<unsigned>(i / coarse)));
  return levels;
}

}  // namespace

CKind8Geometry::CKind8Geometry(int widthIn, int heightIn, int levelsIn)
    : width(widthIn),
      height(heightIn),
      levels(levelsIn),
      coarseWidth(widthIn >> levelsIn),
      coarseHeight(heightIn >> levelsIn),
      colLevel(SideLevels(widthIn, coarseWidth)),
      rowLevel(SideLevels(heightIn, coarseHeight)) {
  assert(coarseWidth >= 1 && coarseHeight >= 1 && coarseWidth << levels == width && coarseHeight << levels == height);
}

}  // namespace quarlo
