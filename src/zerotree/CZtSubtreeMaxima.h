// The bit width of the largest rounded magnitude below each cell of a
// pyramid (one byte per set), so that a SPIHT set test is one comparison.
// CZeroTree's recursive tests are the reference this must agree with for
// every threshold.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/RoundedMagnitude.h"
#include "geometry/CZeroTree.h"

namespace quarlo {

class CZtSubtreeMaxima final {
 public:
  // Allocates (without filling) a pair of entries per cell of every level
  // that has offspring.
  explicit CZtSubtreeMaxima(const CZtPyramid& shape);

  // Recomputes both tables from the tree's pyramid values.
  void Build(const CZeroTree& tree);
  // The same from widthAt(l, col, row), the bit width of each cell's rounded
  // magnitude (0 for a magnitude below one half), finest level first.
  template <class WidthAt>
  void BuildFrom(const CZeroTree& tree, WidthAt&& widthAt);

  // The same for a pyramid whose every cell above the finest level has
  // exactly four offspring (a 2 x 2 block), level by level and row by row:
  // widthRow(l, row, out) writes the widths of one whole row of level l.
  // BuildFrom is its reference.
  template <class WidthRow>
  void BuildFromRows(const CZeroTree& tree, WidthRow&& widthRow);

  // The set D of (col, row) of level l (all descendants) holds a cell
  // significant at T. Same result as DescendantsSignificant(T, col, row, l, false).
  bool DescendantsSignificant(int32_t T, int col, int row, int l) const {
    return DescendantsWidth(col, row, l) >= ThresholdWidth(T);
  }
  // The set L (descendants of the offspring). Same result as
  // GrandDescendantsSignificant.
  bool GrandDescendantsSignificant(int32_t T, int col, int row, int l) const {
    return GrandDescendantsWidth(col, row, l) >= ThresholdWidth(T);
  }
  // The widths the two tests compare (0 where a set is empty).
  uint8_t DescendantsWidth(int col, int row, int l) const {
    const uint8_t* const pair = PairEntry(col, row, l);
    return pair != nullptr ? pair[kAll] : uint8_t{0};
  }
  uint8_t GrandDescendantsWidth(int col, int row, int l) const {
    const uint8_t* const pair = PairEntry(col, row, l);
    return pair != nullptr ? pair[kGrand] : uint8_t{0};
  }
  // Where both widths of a cell sit side by side (null on the finest level,
  // whose sets are empty), for prefetches.
  const uint8_t* PairEntry(int col, int row, int l) const {
    return l < static_cast<int>(pairs.size()) ? &pairs[static_cast<size_t>(l)][2 * Index(l, col, row)] : nullptr;
  }

 private:
  static constexpr size_t kAll = 0;    // the set D
  static constexpr size_t kGrand = 1;  // the set L
  using Table = std::vector<std::unique_ptr<uint8_t[]>>;

  size_t Index(int l, int col, int row) const {
    const int width = widths[static_cast<size_t>(l)];
    assert(0 <= col && col < width && row >= 0);
    return static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(col);
  }
  uint8_t* Pair(int l, int col, int row) { return &pairs[static_cast<size_t>(l)][2 * Index(l, col, row)]; }

  std::vector<int> widths;  // of each level
  Table pairs;              // levels 0 .. finest - 1: per cell the widths of D and L
};

template <class WidthAt>
void CZtSubtreeMaxima::BuildFrom(const CZeroTree& tree, WidthAt&& widthAt) {
  const int finest = tree.pyramid.Finest();
  for (int l = finest - 1; l >= 0; --l) {
    const CZtLevel& level = tree.pyramid.Level(l);
    const bool finerHasOffspring = l + 1 < finest;
    for (int row = 0; row < level.Rows(); ++row) {
      for (int col = 0; col < level.Cols(); ++col) {
        const uint32_t mask = tree.OffspringMask(l, col, row);
        uint8_t a = 0;
        uint8_t g = 0;
        for (int k = 0; k < ZtOffspring::kMax; ++k) {
          if (((mask >> k) & 1u) == 0) continue;
          const int childCol = 2 * col + ZtOffspring::kDx[k];
          const int childRow = 2 * row + ZtOffspring::kDy[k];
          const uint8_t b = finerHasOffspring ? Pair(l + 1, childCol, childRow)[kAll] : uint8_t{0};
          const uint8_t own = widthAt(l + 1, childCol, childRow);
          if (b > g) g = b;
          if (b > a) a = b;
          if (own > a) a = own;
        }
        uint8_t* const pair = Pair(l, col, row);
        pair[kAll] = a;
        pair[kGrand] = g;
      }
    }
  }
}

template <class WidthRow>
void CZtSubtreeMaxima::BuildFromRows(const CZeroTree& tree, WidthRow&& widthRow) {
  const int finest = tree.pyramid.Finest();
  std::vector<uint8_t> upper;
  std::vector<uint8_t> lower;
  for (int l = finest - 1; l >= 0; --l) {
    const CZtLevel& level = tree.pyramid.Level(l);
    const size_t cols = static_cast<size_t>(level.Cols());
    const size_t childCols = tree.pyramid.Level(l + 1).width;
    assert(childCols == 2 * cols && tree.pyramid.Level(l + 1).height == 2 * level.height);
    upper.resize(childCols);
    lower.resize(childCols);
    const bool finerHasOffspring = l + 1 < finest;
    for (int row = 0; row < level.Rows(); ++row) {
      widthRow(l + 1, 2 * row, upper.data());
      widthRow(l + 1, 2 * row + 1, lower.data());
      uint8_t* const out = Pair(l, 0, row);
      if (!finerHasOffspring) {
        for (size_t c = 0; c < cols; ++c) {
          out[2 * c + kAll] = std::max({upper[2 * c], upper[2 * c + 1], lower[2 * c], lower[2 * c + 1]});
          out[2 * c + kGrand] = 0;
        }
        continue;
      }
      const uint8_t* const up = Pair(l + 1, 0, 2 * row);
      const uint8_t* const down = up + 2 * childCols;
      for (size_t c = 0; c < cols; ++c) {
        const uint8_t g =
            std::max({up[4 * c + kAll], up[4 * c + 2 + kAll], down[4 * c + kAll], down[4 * c + 2 + kAll]});
        out[2 * c + kGrand] = g;
        out[2 * c + kAll] = std::max({g, upper[2 * c], upper[2 * c + 1], lower[2 * c], lower[2 * c + 1]});
      }
    }
  }
}

}  // namespace quarlo
