// The zero-tree coders' own copy of the coefficients: one level per scale,
// level 0 the coarsest, each cell a coefficient with a coder state.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace quarlo {

// Whether a pyramid holds a cell per coefficient or only the level sizes: a
// coder that reads its values from the frame in place needs the geometry
// alone.
enum class ZtCells { kHeld, kNone };

// One coefficient slot. Plain so that a level can come from zeroed pages:
// a new cell is state 0, value 0.0.
struct ZtCell {
  int32_t state;  // classification or mark of the embedded zero-tree coder
  float value;
};

class CZtLevel final {
 public:
  // Allocates width x height zero cells, with kHeld; pages nobody touches
  // cost nothing.
  CZtLevel(uint32_t widthIn, uint32_t heightIn, ZtCells held);

  ZtCell& At(int col, int row) { return cells[Index(col, row)]; }
  const ZtCell& At(int col, int row) const { return cells[Index(col, row)]; }

  bool HoldsCells() const { return cells != nullptr; }
  int Cols() const { return static_cast<int>(width); }
  int Rows() const { return static_cast<int>(height); }

  uint32_t width;
  uint32_t height;

 private:
  size_t Index(int col, int row) const {
    assert(cells != nullptr && "a pyramid of level sizes only has no cells");
    assert(0 <= col && static_cast<uint32_t>(col) < width && 0 <= row && static_cast<uint32_t>(row) < height);
    return static_cast<size_t>(row) * width + static_cast<size_t>(col);
  }

  struct FreeCells {
    void operator()(ZtCell* p) const { std::free(p); }
  };
  std::unique_ptr<ZtCell[], FreeCells> cells;  // row-major; null without kHeld
};

// levelCount = L + 1 levels: level L is W x H and each coarser level is the
// next finer one halved with truncation.
class CZtPyramid final {
 public:
  CZtPyramid(uint32_t width, uint32_t height, int decompositionLevels, ZtCells held);

  CZtLevel& Level(int l) {
    assert(0 <= l && l < levelCount);
    return levels[static_cast<size_t>(l)];
  }
  const CZtLevel& Level(int l) const {
    assert(0 <= l && l < levelCount);
    return levels[static_cast<size_t>(l)];
  }
  int Finest() const { return levelCount - 1; }
  bool HoldsCells() const { return levels.front().HoldsCells(); }

  int levelCount;
  std::vector<CZtLevel> levels;  // index 0 coarsest
};

}  // namespace quarlo
