// State shared by the zero-tree coders: the coefficient pyramid, the first
// bit-plane threshold and the list of significant coefficients, with the
// parent/offspring relations and the tree significance tests over them.
#pragma once

#include <cstdint>

#include "base/RoundedMagnitude.h"
#include "frame/CFrameDWT.h"
#include "geometry/CZtList.h"
#include "geometry/CZtPyramid.h"
#include "geometry/ZtListEntry.h"
#include "geometry/ZtOffspring.h"

namespace quarlo {

// A cell is significant at threshold T when its rounded magnitude is at
// least T.
inline bool IsSignificant(float value, int32_t threshold) { return RoundedMagnitude(value) >= threshold; }

class CZeroTree {
 public:
  // Builds levels + 1 zero levels (their cells only with kHeld) and an empty
  // significant list. Throws QuarloError when levels is outside 1..15, a
  // side outside 1..8191, or the coarsest level would be empty.
  CZeroTree(int width, int height, int levels, ZtCells held = ZtCells::kHeld);
  virtual ~CZeroTree() = default;

  // Copies the frame's bands into the pyramid (each finer level is the four
  // quadrants of one frame level, its top-left quadrant cleared) and sets
  // threshold to 2^e, e the index of the highest set bit of the truncated
  // largest magnitude. Throws QuarloError when the frame's geometry does not
  // match the pyramid or its largest magnitude is not below 2^31. A coder
  // that keeps its own form of the values takes them in its override.
  virtual void LoadFrame(const CFrameDWT& frame);

  // Where the frame holds cell (col, row) of pyramid level l, whose value
  // LoadFrame puts there; null in the cleared quadrants (value 0).
  const float* FrameCell(const CFrameDWT& frame, int l, int col, int row) const {
    const int L = pyramid.levelCount - 1;
    if (l == 0) return frame.Band(L - 1, 0).Row(static_cast<uint32_t>(row)) + col;
    const CDWTLevel& level = frame.Level(L - l);
    const int w = static_cast<int>(level.width);
    const int h = static_cast<int>(level.height);
    const int b = (col >= w ? 1 : 0) + (row >= h ? 2 : 0);  // 1 top-right, 2 bottom-left, 3 bottom-right
    if (b == 0) return nullptr;
    return frame.Band(L - l, b).Row(static_cast<uint32_t>(row >= h ? row - h : row)) + (col >= w ? col - w : col);
  }

  // Bit k set when offspring entry k of cell (col, row) of level l exists
  // (see ZtOffspring); 0 on the finest level.
  uint32_t OffspringMask(int l, int col, int row) const {
    if (l + 1 >= pyramid.levelCount) return 0;
    const CZtLevel& here = pyramid.Level(l);
    const CZtLevel& finer = pyramid.Level(l + 1);
    // The last column (row) of an odd-sized finer level belongs to the
    // parents in the last column (row) of this level.
    const bool lastCol = col == here.Cols() - 1 && (finer.width & 1u) != 0;
    const bool lastRow = row == here.Rows() - 1 && (finer.height & 1u) != 0;
    uint32_t mask = 0x0fu;
    if (lastCol) mask |= 0x30u;             // entries 4, 5
    if (lastCol && lastRow) mask |= 0x40u;  // entry 6
    if (lastRow) mask |= 0x180u;            // entries 7, 8
    return mask;
  }

  ZtOffspring Offspring(int l, int col, int row) {
    ZtOffspring o;
    o.baseCol = 2 * col;
    o.baseRow = 2 * row;
    const uint32_t mask = OffspringMask(l, col, row);
    for (int k = 0; k < ZtOffspring::kMax; ++k) {
      if ((mask >> k) & 1u) o.cells[k] = &pyramid.Level(l + 1).At(o.Col(k), o.Row(k));
    }
    return o;
  }

  // Whether offspring (childCol, childRow) of a cell of level l lies in
  // level 1's cleared top-left quadrant, where nothing is coded.
  bool InClearedQuadrant(int l, int childCol, int childRow) const {
    const CZtLevel& root = pyramid.Level(0);
    return l == 0 && childCol < root.Cols() && childRow < root.Rows();
  }

  // The cell one level coarser (l >= 1) whose offspring holds (col, row).
  ZtCell Parent(int l, int col, int row) const {
    ParentPlace(l, col, row);
    return pyramid.Level(l - 1).At(col, row);
  }
  // Turns (col, row) of level l >= 1 into where Parent finds that cell.
  void ParentPlace(int l, int& col, int& row) const {
    const CZtLevel& here = pyramid.Level(l);
    if ((here.width & 1u) != 0 && col == here.Cols() - 1) --col;
    if ((here.height & 1u) != 0 && row == here.Rows() - 1) --row;
    col /= 2;
    row /= 2;
  }

  // Whether any descendant of (col, row) of level l, and the cell itself when
  // includeRoot, is significant at T: the SPIHT set D. Depth first, stopping
  // at the first significant cell.
  bool DescendantsSignificant(int32_t T, int col, int row, int l, bool includeRoot) const;
  // Whether any descendant of an offspring of (col, row) is significant: the
  // SPIHT set L.
  bool GrandDescendantsSignificant(int32_t T, int col, int row, int l) const;

  CZtPyramid pyramid;
  int32_t threshold = 0;  // T0; 0 until LoadFrame
  CZtList<ZtSigEntry> lsp;

 protected:
  // The checks and the threshold of LoadFrame, without copying any value.
  void TakeGeometryAndThreshold(const CFrameDWT& frame);
};

}  // namespace quarlo
