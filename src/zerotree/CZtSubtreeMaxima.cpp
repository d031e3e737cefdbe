// The subtree maxima tables and their build from pyramid values.
#include "zerotree/CZtSubtreeMaxima.h"

namespace quarlo {

CZtSubtreeMaxima::CZtSubtreeMaxima(const CZtPyramid& shape) {
  const int finest = shape.Finest();
  for (int l = 0; l < shape.levelCount; ++l) widths.push_back(shape.Level(l).Cols());
  // Every entry is written by a build before it is read.
  for (int l = 0; l < finest; ++l) {
    const CZtLevel& level = shape.Level(l);
    const size_t n = static_cast<size_t>(level.width) * level.height;
    pairs.emplace_back(new uint8_t[2 * n]);
  }
}

void CZtSubtreeMaxima::Build(const CZeroTree& tree) {
  BuildFrom(tree, [&tree](int l, int col, int row) { return RoundedWidth(tree.pyramid.Level(l).At(col, row).value); });
}

}  // namespace quarlo
