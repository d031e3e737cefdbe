// The file layout of a frame seen as one plane, as coder kind 8 walks it:
// the pyramid level and band of each position, and the offspring relation.
// The coarsest band is the top-left (W >> L) x (H >> L); a position (x, y)
// has the offspring (2x + dx, 2y + dy), dx, dy in {0, 1}, unless they fall in
// the coarsest band (the cleared quadrant) or outside the frame.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quarlo {

class CKind8Geometry final {
 public:
  // A band: columns [x0, x1), rows [y0, y1); orientation 0 for the coarsest
  // band, else the band number 1 (top-right), 2 (bottom-left), 3 (bottom-right).
  struct Band {
    int x0, y0, x1, y1;
    int orientation;
    bool Contains(int x, int y) const { return x0 <= x && x < x1 && y0 <= y && y < y1; }
  };

  // The geometry of a CFrameDWT: sides multiples of 2^(levels + 1).
  CKind8Geometry(int width, int height, int levels);

  int Width() const { return width; }
  int Height() const { return height; }
  int Levels() const { return levels; }
  int CoarseWidth() const { return coarseWidth; }
  int CoarseHeight() const { return coarseHeight; }
  size_t Size() const { return static_cast<size_t>(width) * static_cast<size_t>(height); }
  size_t Index(int x, int y) const {
    assert(0 <= x && x < width && 0 <= y && y < height);
    return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
  }

  // Pyramid level: 0 the coarsest band, L the finest detail level.
  int Level(int x, int y) const { return colLevel[x] > rowLevel[y] ? colLevel[x] : rowLevel[y]; }
  Band BandOf(int x, int y) const { return BandOf(x, y, Level(x, y)); }
  // The same for a position whose level is known.
  Band BandOf(int x, int y, int level) const {
    if (level == 0) return {0, 0, coarseWidth, coarseHeight, 0};
    const int bw = coarseWidth << (level - 1);
    const int bh = coarseHeight << (level - 1);
    const int right = x >= bw ? 1 : 0;
    const int down = y >= bh ? 1 : 0;
    return {right * bw, down * bh, right * bw + bw, down * bh + bh, right + 2 * down};
  }

  bool InCoarsestBand(int x, int y) const { return x < coarseWidth && y < coarseHeight; }
  bool HasOffspring(int x, int y) const { return 2 * x < width && 2 * y < height && !InCoarsestBand(2 * x, 2 * y); }
  // Whether the offspring have offspring: the root's type-B set is not empty.
  bool HasGrandchildren(int x, int y) const { return HasOffspring(x, y) && Level(x, y) + 2 <= levels; }

 private:
  int width;
  int height;
  int levels;
  int coarseWidth;
  int coarseHeight;
  std::vector<uint8_t> colLevel;  // level of column x, as if row 0
  std::vector<uint8_t> rowLevel;
};

}  // namespace quarlo
