// The bit width of the largest rounded magnitude below each cell of a
// pyramid (one byte per set), so that a SPIHT set test is one comparison.
// CZeroTree's recursive tests are the reference this must agree with for
// every threshold.
#pragma once

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/RoundedMagnitude.h"
#include "zerotree/CZeroTree.h"

namespace quarlo {

class CZtSubtreeMaxima final {
 public:
  // Allocates (without filling) one entry per cell of every level that has
  // offspring, and per cell of every level that has grand-offspring.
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

  // The bit width of the rounded magnitude of v. LoadFrame keeps magnitudes
  // below 2^31, so it fits; NaN, never significant, counts as 0.
  static uint8_t RoundedWidth(float v) {
    const double r = RoundedMagnitude(v);
    return static_cast<uint8_t>(std::bit_width(r >= 1.0 ? static_cast<uint32_t>(r) : 0u));
  }
  // The bit width of T, a power of two: a magnitude m reaches T = 2^t exactly
  // when bit_width(m) >= t + 1 = bit_width(T), and the width of a maximum is
  // the maximum of the widths.
  static uint8_t WidthOf(int32_t T) {
    assert(T > 0 && std::has_single_bit(static_cast<uint32_t>(T)));
    return static_cast<uint8_t>(std::bit_width(static_cast<uint32_t>(T)));
  }

  // The set D of (col, row) of level l (all descendants) holds a cell
  // significant at T. Same result as DescendantsSignificant(T, col, row, l, false).
  bool DescendantsSignificant(int32_t T, int col, int row, int l) const {
    return DescendantsReach(WidthOf(T), col, row, l);
  }
  // The set L (descendants of the offspring). Same result as
  // GrandDescendantsSignificant.
  bool GrandDescendantsSignificant(int32_t T, int col, int row, int l) const {
    return GrandDescendantsReach(WidthOf(T), col, row, l);
  }
  // The two tests with the threshold given by its WidthOf.
  bool DescendantsReach(uint8_t width, int col, int row, int l) const {
    if (l >= static_cast<int>(below.size())) return false;
    return below[static_cast<size_t>(l)][Index(l, col, row)] >= width;
  }
  bool GrandDescendantsReach(uint8_t width, int col, int row, int l) const {
    if (l >= static_cast<int>(belowOffspring.size())) return false;
    return belowOffspring[static_cast<size_t>(l)][Index(l, col, row)] >= width;
  }
  // The widths the two tests compare (0 where a set is empty).
  uint8_t DescendantsWidth(int col, int row, int l) const {
    const uint8_t* const w = DescendantsEntry(col, row, l);
    return w != nullptr ? *w : uint8_t{0};
  }
  uint8_t GrandDescendantsWidth(int col, int row, int l) const {
    const uint8_t* const w = GrandDescendantsEntry(col, row, l);
    return w != nullptr ? *w : uint8_t{0};
  }
  // Where the two tests read (null where they read nothing), for prefetches.
  const uint8_t* DescendantsEntry(int col, int row, int l) const {
    return l < static_cast<int>(below.size()) ? &below[static_cast<size_t>(l)][Index(l, col, row)] : nullptr;
  }
  const uint8_t* GrandDescendantsEntry(int col, int row, int l) const {
    return l < static_cast<int>(belowOffspring.size()) ? &belowOffspring[static_cast<size_t>(l)][Index(l, col, row)]
                                                       : nullptr;
  }

 private:
  using Table = std::vector<std::unique_ptr<uint8_t[]>>;

  size_t Index(int l, int col, int row) const {
    const int width = widths[static_cast<size_t>(l)];
    assert(0 <= col && col < width && row >= 0);
    return static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(col);
  }

  std::vector<int> widths;  // of each level
  Table below;              // levels 0 .. finest - 1
  Table belowOffspring;     // levels 0 .. finest - 2
};

template <class WidthAt>
void CZtSubtreeMaxima::BuildFrom(const CZeroTree& tree, WidthAt&& widthAt) {
  const int finest = tree.pyramid.Finest();
  for (int l = finest - 1; l >= 0; --l) {
    const CZtLevel& level = tree.pyramid.Level(l);
    const bool finerHasOffspring = l + 1 < finest;
    uint8_t* const all = below[static_cast<size_t>(l)].get();
    uint8_t* const grand = finerHasOffspring ? belowOffspring[static_cast<size_t>(l)].get() : nullptr;
    const uint8_t* const childBelow = finerHasOffspring ? below[static_cast<size_t>(l + 1)].get() : nullptr;
    for (int row = 0; row < level.Rows(); ++row) {
      for (int col = 0; col < level.Cols(); ++col) {
        const uint32_t mask = tree.OffspringMask(l, col, row);
        uint8_t a = 0;
        uint8_t g = 0;
        for (int k = 0; k < ZtOffspring::kMax; ++k) {
          if (((mask >> k) & 1u) == 0) continue;
          const int childCol = 2 * col + ZtOffspring::kDx[k];
          const int childRow = 2 * row + ZtOffspring::kDy[k];
          const uint8_t b = childBelow != nullptr ? childBelow[Index(l + 1, childCol, childRow)] : uint8_t{0};
          const uint8_t own = widthAt(l + 1, childCol, childRow);
          if (b > g) g = b;
          if (b > a) a = b;
          if (own > a) a = own;
        }
        all[Index(l, col, row)] = a;
        if (grand != nullptr) grand[Index(l, col, row)] = g;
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
      uint8_t* const all = below[static_cast<size_t>(l)].get() + Index(l, 0, row);
      if (!finerHasOffspring) {
        for (size_t c = 0; c < cols; ++c) {
          all[c] = std::max({upper[2 * c], upper[2 * c + 1], lower[2 * c], lower[2 * c + 1]});
        }
        continue;
      }
      const uint8_t* const up = below[static_cast<size_t>(l + 1)].get() + Index(l + 1, 0, 2 * row);
      const uint8_t* const down = up + childCols;
      uint8_t* const grand = belowOffspring[static_cast<size_t>(l)].get() + Index(l, 0, row);
      for (size_t c = 0; c < cols; ++c) {
        const uint8_t g = std::max({up[2 * c], up[2 * c + 1], down[2 * c], down[2 * c + 1]});
        grand[c] = g;
        all[c] = std::max({g, upper[2 * c], upper[2 * c + 1], lower[2 * c], lower[2 * c + 1]});
      }
    }
  }
}

}  // namespace quarlo
