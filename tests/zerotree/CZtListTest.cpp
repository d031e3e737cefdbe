// Tests of the fixed-capacity list: removal with the tail trim, and the walk
// that sees entries appended while it runs.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "geometry/CZtList.h"
#include "zerotree/CZtSPIHTEnc.h"

namespace quarlo {
namespace {

using PointList = CZtList<ZtPoint>;

// Appends entries with col 0..n-1.
void Fill(PointList& list, int n) {
  for (int i = 0; i < n; ++i) list.Append({i, 0, 2});
}

std::vector<int> LiveCols(PointList& list) {
  std::vector<int> cols;
  list.Walk([&](ZtPoint& p) {
    cols.push_back(p.col);
    return false;
  });
  return cols;
}

TEST(CZtList, RemoveTrimsTheTail) {
  const struct {
    std::vector<int> removed;  // positions, in order, of a list of 6
    uint32_t count;
    std::vector<int> live;
  } cases[] = {
      {{2}, 6, {0, 1, 3, 4, 5}},       // a middle entry: count unchanged
      {{5}, 5, {0, 1, 2, 3, 4}},       // the last entry
      {{3, 4, 5}, 3, {0, 1, 2}},       // the last, with removed slots before it
      {{1, 4, 5, 1}, 4, {0, 2, 3}},    // removing a removed slot again does nothing
      {{0, 1, 2, 3, 4, 5}, 0, {}},     // everything
      {{5, 4, 3, 2, 1, 0}, 0, {}},     // everything, from the back
  };
  for (const auto& c : cases) {
    PointList list(16);
    Fill(list, 6);
    for (const int position : c.removed) list.Remove(list[static_cast<uint32_t>(position)]);
    EXPECT_EQ(list.Count(), c.count);
    EXPECT_EQ(LiveCols(list), c.live);
    if (list.Count() > 0) {
      EXPECT_NE(list[list.Count() - 1].level, kZtRemoved);
    }
  }
}

TEST(CZtList, ClearEmptiesAndAppendRestartsAtTheFront) {
  PointList list(8);
  Fill(list, 5);
  list.Clear();
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_TRUE(LiveCols(list).empty());
  list.Append({9, 9, 0});
  EXPECT_EQ(LiveCols(list), std::vector<int>{9});
}

TEST(CZtList, WalkVisitsEntriesAppendedOnTheWay) {
  PointList list(32);
  Fill(list, 3);
  std::vector<int> visited;
  list.Walk([&](ZtPoint& p) {
    visited.push_back(p.col);
    if (p.col < 3) list.Append({p.col + 10, 0, 2});  // each original entry adds one
    return false;
  });
  EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 10, 11, 12}));
}

TEST(CZtList, WalkFollowsATrimBehindIt) {
  PointList list(8);
  Fill(list, 5);
  list.Remove(list[3]);
  std::vector<int> visited;
  list.Walk([&](ZtPoint& p) {
    visited.push_back(p.col);
    if (p.col == 2) {
      list.Remove(list[4]);  // trims 4 and 3
      EXPECT_EQ(list.Count(), 3u);
      list.Append({20, 0, 2});  // lands at position 3, next in the walk
    }
    return false;
  });
  EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 20}));
}

TEST(CZtList, WalkEndsWhenTheCurrentLastEntryGoes) {
  PointList list(8);
  Fill(list, 4);
  list.Remove(list[2]);
  std::vector<int> visited;
  list.Walk([&](ZtPoint& p) {
    visited.push_back(p.col);
    list.Remove(p);  // removing 3 trims 2 and 3 as well
    return false;
  });
  EXPECT_EQ(visited, (std::vector<int>{0, 1, 3}));
  EXPECT_EQ(list.Count(), 0u);
}

TEST(CZtList, WalkStopsWhenTheVisitorSaysSo) {
  PointList list(8);
  Fill(list, 6);
  list.Remove(list[0]);
  int calls = 0;
  EXPECT_TRUE(list.Walk([&](ZtPoint& p) {
    ++calls;
    return p.col == 3;
  }));
  EXPECT_EQ(calls, 3);  // 1, 2, 3
  EXPECT_FALSE(list.Walk([](ZtPoint&) { return false; }));
}

#ifdef __linux__
long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// The pyramid and the three lists of an 8160 x 8160 coder reserve several
// GiB; untouched, they must cost (next to) no memory.
TEST(CZtList, LargeCoderCostsNoMemoryUntilUsed) {
  const long before = ResidentKiB();
  ASSERT_GT(before, 0);
  const CZtSPIHTEnc coder(8160, 8160, 5);
  EXPECT_EQ(coder.lis.Capacity(), 8160u * 8160u * 3u / 2u);
  EXPECT_LT(ResidentKiB() - before, 64 * 1024) << "KiB made resident by construction";
}
#endif

}  // namespace
}  // namespace quarlo
