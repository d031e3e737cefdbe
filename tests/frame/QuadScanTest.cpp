// The quad-split region scan: Z order on even sides, raster order inside a
// region with an odd side, early stop, and the plain-function form.
#include "frame/QuadScan.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace quarlo {
namespace {

using Cells = std::vector<std::pair<int, int>>;  // (col, row)

// Both corners are inclusive, so a last column or row below the first describes an empty region.
// The visitor never asks to stop, hence the scan has to return false.
Cells Scan(int c0, int r0, int c1, int r1) {
  Cells visited;
  const bool stopped = QuadScan(c0, r0, c1, r1, [&](int col, int row) {
    visited.emplace_back(col, row);
    return false;
  });
  EXPECT_FALSE(stopped);
  return visited;
}

TEST(QuadScanTest, VisitsRegionsInQuadSplitOrder) {
  struct Case {
    const char* name;
    int c0, r0, c1, r1;
    Cells expected;
  };
  // The 4 x 4 region splits into four 2 x 2 quadrants, taken left to right and then down. The 6 x
  // 4 region splits into four 3 x 2 parts, and since 3 is odd each part is scanned row by row.
  const Case cases[] = {
      // clang-format off
      {"1 x 1", 0, 0, 0, 0, {{0, 0}}},
      {"2 x 2", 0, 0, 1, 1, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      {"3 x 2", 0, 0, 2, 1, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
      {"4 x 4", 0, 0, 3, 3,
       {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 0}, {3, 0}, {2, 1}, {3, 1},
        {0, 2}, {1, 2}, {0, 3}, {1, 3}, {2, 2}, {3, 2}, {2, 3}, {3, 3}}},
      {"6 x 4", 0, 0, 5, 3,
       {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 0}, {4, 0}, {5, 0}, {3, 1}, {4, 1}, {5, 1},
        {0, 2}, {1, 2}, {2, 2}, {0, 3}, {1, 3}, {2, 3}, {3, 2}, {4, 2}, {5, 2}, {3, 3}, {4, 3}, {5, 3}}},
      {"2 x 2 at (4, 1)", 4, 1, 5, 2, {{4, 1}, {5, 1}, {4, 2}, {5, 2}}},
      {"no columns", 3, 0, 2, 5, {}},
      {"no rows", 0, 2, 4, 1, {}},
      // clang-format on
  };
  for (const Case& c : cases) EXPECT_EQ(Scan(c.c0, c.r0, c.c1, c.r1), c.expected) << c.name;
}

// Every region up to 40 x 40 (and a few larger sides), at an offset, and
// every stopping point of one of them.
TEST(QuadScanTest, TheFlatScanVisitsInTheRecursiveOrder) {
  const auto flat = [](int c0, int r0, int c1, int r1) {
    Cells visited;
    EXPECT_FALSE(QuadScanFlat(c0, r0, c1, r1, [&](int col, int row) {
      visited.emplace_back(col, row);
      return false;
    }));
    return visited;
  };
  std::vector<std::pair<int, int>> sides;
  // Starting at 0 includes the empty regions, for which both scans must visit nothing.
  for (int w = 0; w <= 40; ++w) {
    for (int h = 0; h <= 40; ++h) sides.emplace_back(w, h);
  }
  sides.insert(sides.end(), {{256, 256}, {128, 96}, {192, 320}, {1, 512}});
  for (const auto& [w, h] : sides) {
    // The region starts at (3, 5), so w columns end at 2 + w. For w = 0 the last column is 2,
    // before the first, and the region is empty.
    EXPECT_EQ(flat(3, 5, 2 + w, 4 + h), Scan(3, 5, 2 + w, 4 + h)) << w << " x " << h;
    if (w == 0 || h == 0) continue;
    // The rank of each cell is its place in the scan.
    const QuadScanRank rank(w, h);
    const Cells order = Scan(0, 0, w - 1, h - 1);
    // Misplaced cells are counted so that a wrong size gives one failure and not one for each
    // cell.
    int misplaced = 0;
    for (size_t i = 0; i < order.size(); ++i) {
      // In the 4 x 4 order above, for example, cell (2, 0) is the fifth visited and must have rank
      // 4.
      misplaced += rank(static_cast<uint32_t>(order[i].first), static_cast<uint32_t>(order[i].second)) == i ? 0 : 1;
    }
    EXPECT_EQ(misplaced, 0) << w << " x " << h;
  }
  // The 6 x 4 region has 24 cells, so k covers each possible stop. At k = 24 the scan returns true
  // although no cell is left.
  for (int k = 1; k <= 24; ++k) {
    int calls = 0;
    EXPECT_TRUE(QuadScanFlat(0, 0, 5, 3, [&](int, int) { return ++calls == k; })) << k;
    EXPECT_EQ(calls, k);
  }
}

TEST(QuadScanTest, AVisitorReturningTrueEndsTheScanAtThatCall) {
  for (int k = 1; k <= 24; ++k) {
    int calls = 0;
    const bool stopped = QuadScan(0, 0, 5, 3, [&](int, int) { return ++calls == k; });
    EXPECT_TRUE(stopped) << k;
    // The count shows that the visitor is not called again after it returned true, however deep in
    // the split it was.
    EXPECT_EQ(calls, k);
  }
}

struct Recorder {
  Cells visited;
  // Zero means no stop: the size is compared after the cell is added, so it is at least 1 and
  // never equals 0.
  size_t stopAfter;
};

bool Record(int col, int row, void* context) {
  Recorder& recorder = *static_cast<Recorder*>(context);
  recorder.visited.emplace_back(col, row);
  return recorder.visited.size() == recorder.stopAfter;
}

TEST(QuadScanTest, FunctionFormPassesItsContextThrough) {
  Recorder all{{}, 0};
  EXPECT_FALSE(QuadScan(0, 0, 3, 3, Record, &all));
  EXPECT_EQ(all.visited, Scan(0, 0, 3, 3));
  Recorder three{{}, 3};
  EXPECT_TRUE(QuadScan(0, 0, 3, 3, Record, &three));
  // The stop comes after the third cell, so (1, 1), the last cell of the first quadrant, is
  // missing.
  EXPECT_EQ(three.visited, (Cells{{0, 0}, {1, 0}, {0, 1}}));
}

}  // namespace
}  // namespace quarlo
