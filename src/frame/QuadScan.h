// The recursive quad-split scan of a rectangle: split while both sides are
// even, raster order inside a region with an odd side. Gives Z (Morton) order
// on power-of-two squares. Bounds are inclusive; the visitor returns true to
// stop the scan.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

namespace quarlo {

using ScanVisitor = bool (*)(int col, int row, void* context);

template <class Visitor>
bool QuadScan(int c0, int r0, int c1, int r1, Visitor&& visit) {
  const int nc = c1 - c0 + 1;
  const int nr = r1 - r0 + 1;
  if (nc <= 0 || nr <= 0) return false;
  if (nc == 1 && nr == 1) return visit(c0, r0);
  if ((nc & 1) != 0 || (nr & 1) != 0) {
    for (int row = r0; row <= r1; ++row) {
      for (int col = c0; col <= c1; ++col) {
        if (visit(col, row)) return true;
      }
    }
    return false;
  }
  const int hc = nc / 2;
  const int hr = nr / 2;
  return QuadScan(c0, r0, c1 - hc, r1 - hr, visit) ||  // top-left
         QuadScan(c0 + hc, r0, c1, r1 - hr, visit) ||  // top-right
         QuadScan(c0, r0 + hr, c1 - hc, r1, visit) ||  // bottom-left
         QuadScan(c0 + hc, r0 + hr, c1, r1, visit);    // bottom-right
}

// The even-indexed bits of m packed together: a Z-order index to its column.
constexpr uint32_t ZOrderColumn(uint32_t m) {
  m &= 0x55555555u;
  m = (m | (m >> 1)) & 0x33333333u;
  m = (m | (m >> 2)) & 0x0f0f0f0fu;
  m = (m | (m >> 4)) & 0x00ff00ffu;
  return (m | (m >> 8)) & 0x0000ffffu;
}

// The inverse of ZOrderColumn: col's bits at the even places, row's at the
// odd ones.
constexpr uint32_t ZOrderIndex(uint32_t col, uint32_t row) {
  const auto spread = [](uint32_t v) {
    v &= 0x0000ffffu;
    v = (v | (v << 8)) & 0x00ff00ffu;
    v = (v | (v << 4)) & 0x0f0f0f0fu;
    v = (v | (v << 2)) & 0x33333333u;
    return (v | (v << 1)) & 0x55555555u;
  };
  return spread(col) | spread(row) << 1;
}

// How QuadScan cuts a cols x rows region: its splits go k levels deep, k
// the smaller count of trailing zero bits of the two sides, and cut it into
// 4^k blocks of cols >> k by rows >> k, visited in Z order and each in raster
// order.
struct QuadScanBlocks {
  // Both sides at least 1.
  QuadScanBlocks(int regionCols, int regionRows)
      : k(std::min(std::countr_zero(static_cast<uint32_t>(regionCols)),
                   std::countr_zero(static_cast<uint32_t>(regionRows)))),
        cols(regionCols >> k),
        rows(regionRows >> k) {}

  uint32_t Count() const { return uint32_t{1} << (2 * k); }
  // The first column and row of block m, from the region's corner.
  int Col0(uint32_t m) const { return static_cast<int>(ZOrderColumn(m)) * cols; }
  int Row0(uint32_t m) const { return static_cast<int>(ZOrderColumn(m >> 1)) * rows; }

  int k;     // splits
  int cols;  // of a block
  int rows;
};

// QuadScan's order without the recursion, for scans that visit every cell of
// a large region: its blocks one after the other.
template <class Visitor>
bool QuadScanFlat(int c0, int r0, int c1, int r1, Visitor&& visit) {
  const int nc = c1 - c0 + 1;
  const int nr = r1 - r0 + 1;
  if (nc <= 0 || nr <= 0) return false;
  const QuadScanBlocks blocks(nc, nr);
  for (uint32_t m = 0; m < blocks.Count(); ++m) {
    const int col0 = c0 + blocks.Col0(m);
    const int row0 = r0 + blocks.Row0(m);
    for (int row = row0; row < row0 + blocks.rows; ++row) {
      for (int col = col0; col < col0 + blocks.cols; ++col) {
        if (visit(col, row)) return true;
      }
    }
  }
  return false;
}

// Where QuadScan of a cols x rows region from (0, 0) reaches (col, row),
// counted from 0: its blocks, worked out once per region.
class QuadScanRank final {
 public:
  QuadScanRank(int cols, int rows) : QuadScanRank(QuadScanBlocks(cols, rows)) {}

  uint32_t operator()(uint32_t col, uint32_t row) const {
    return ZOrderIndex(col / a, row / b) * (a * b) + (row % b) * a + col % a;
  }

 private:
  explicit QuadScanRank(const QuadScanBlocks& blocks)
      : a(static_cast<uint32_t>(blocks.cols)), b(static_cast<uint32_t>(blocks.rows)) {}

  uint32_t a;  // block columns
  uint32_t b;  // block rows
};

// The same with a plain function and an untouched context pointer.
inline bool QuadScan(int c0, int r0, int c1, int r1, ScanVisitor visitor, void* context) {
  return QuadScan(c0, r0, c1, r1, [&](int col, int row) { return visitor(col, row, context); });
}

}  // namespace quarlo
