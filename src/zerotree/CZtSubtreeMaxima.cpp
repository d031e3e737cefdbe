// Building the subtree maxima: one pass per level, from the finest level
// with offspring up to level 0.
#include "zerotree/CZtSubtreeMaxima.h"

#include <algorithm>

#include "base/RoundedMagnitude.h"

namespace quarlo {

namespace {

// The rounded magnitude as an integer. LoadFrame keeps magnitudes below
// 2^31, so it fits; NaN, never significant, counts as 0.
uint32_t RoundedBits(float v) {
  const double r = RoundedMagnitude(v);
  return r >= 1.0 ? static_cast<uint32_t>(r) : 0u;
}

}  // namespace

CZtSubtreeMaxima::CZtSubtreeMaxima(const CZtPyramid& shape) {
  const int finest = shape.Finest();
  for (int l = 0; l < shape.levelCount; ++l) widths.push_back(shape.Level(l).Cols());
  // Every entry is written by Build before it is read.
  for (int l = 0; l < finest; ++l) {
    const CZtLevel& level = shape.Level(l);
    const size_t n = static_cast<size_t>(level.width) * level.height;
    below.emplace_back(new uint32_t[n]);
    if (l + 1 < finest) belowOffspring.emplace_back(new uint32_t[n]);
  }
}

void CZtSubtreeMaxima::Build(const CZeroTree& tree) {
  const int finest = tree.pyramid.Finest();
  for (int l = finest - 1; l >= 0; --l) {
    const CZtLevel& level = tree.pyramid.Level(l);
    const CZtLevel& finer = tree.pyramid.Level(l + 1);
    const bool finerHasOffspring = l + 1 < finest;
    for (int row = 0; row < level.Rows(); ++row) {
      for (int col = 0; col < level.Cols(); ++col) {
        const uint32_t mask = tree.OffspringMask(l, col, row);
        uint32_t all = 0;
        uint32_t grand = 0;
        for (int k = 0; k < ZtOffspring::kMax; ++k) {
          if (((mask >> k) & 1u) == 0) continue;
          const int childCol = 2 * col + ZtOffspring::kDx[k];
          const int childRow = 2 * row + ZtOffspring::kDy[k];
          const uint32_t childBelow =
              finerHasOffspring ? below[static_cast<size_t>(l + 1)][Index(l + 1, childCol, childRow)] : 0u;
          grand = std::max(grand, childBelow);
          all = std::max({all, childBelow, RoundedBits(finer.At(childCol, childRow).value)});
        }
        below[static_cast<size_t>(l)][Index(l, col, row)] = all;
        if (finerHasOffspring) belowOffspring[static_cast<size_t>(l)][Index(l, col, row)] = grand;
      }
    }
  }
}

}  // namespace quarlo
