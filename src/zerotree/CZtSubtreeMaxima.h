// The largest rounded magnitude below each cell of a pyramid, so that a
// SPIHT set test is one comparison. CZeroTree's recursive tests are the
// reference this must agree with for every threshold.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "zerotree/CZeroTree.h"

namespace quarlo {

class CZtSubtreeMaxima final {
 public:
  // Allocates (without filling) one entry per cell of every level that has
  // offspring, and per cell of every level that has grand-offspring.
  explicit CZtSubtreeMaxima(const CZtPyramid& shape);

  // Recomputes both tables from the tree's values, finest level first.
  void Build(const CZeroTree& tree);

  // The set D of (col, row) of level l (all descendants) holds a cell
  // significant at T. Same result as DescendantsSignificant(T, col, row, l, false).
  bool DescendantsSignificant(int32_t T, int col, int row, int l) const {
    if (l >= static_cast<int>(below.size())) return false;
    return below[static_cast<size_t>(l)][Index(l, col, row)] >= static_cast<uint32_t>(T);
  }
  // The set L (descendants of the offspring). Same result as
  // GrandDescendantsSignificant.
  bool GrandDescendantsSignificant(int32_t T, int col, int row, int l) const {
    if (l >= static_cast<int>(belowOffspring.size())) return false;
    return belowOffspring[static_cast<size_t>(l)][Index(l, col, row)] >= static_cast<uint32_t>(T);
  }

 private:
  using Table = std::vector<std::unique_ptr<uint32_t[]>>;

  size_t Index(int l, int col, int row) const {
    const int width = widths[static_cast<size_t>(l)];
    assert(0 <= col && col < width && row >= 0);
    return static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(col);
  }

  std::vector<int> widths;  // of each level
  Table below;              // levels 0 .. finest - 1
  Table belowOffspring;     // levels 0 .. finest - 2
};

}  // namespace quarlo
