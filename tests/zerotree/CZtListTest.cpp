// Tests of the fixed-capacity list: the sweep that drops entries in place
// and sees entries appended while it runs.
#include "geometry/CZtList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "zerotree/CZtSPIHTEnc.h"

namespace quarlo {
namespace {

using PointList = CZtList<ZtPoint>;

// Appends entries with col 0..n-1.
void Fill(PointList& list, int n) {
  for (int i = 0; i < n; ++i) list.Append({i, 0, 2});
}

std::vector<int> LiveCols(const PointList& list) {
  std::vector<int> cols;
  for (const ZtPoint& p : list) cols.push_back(p.col);
  return cols;
}

using Sweep = PointList::Sweep;
const auto kNothing = [](const ZtPoint&) {};

TEST(CZtList, SweepClosesTheGapsOfDroppedEntries) {
  const struct {
    std::vector<int> dropped;  // columns of a list of 6
    std::vector<int> live;
  } cases[] = {
      {{2}, {0, 1, 3, 4, 5}},    // a middle entry
      {{5}, {0, 1, 2, 3, 4}},    // the last entry
      {{0}, {1, 2, 3, 4, 5}},    // the first entry
      {{1, 3, 4}, {0, 2, 5}},    // several, one gap after another
      {{0, 1, 2, 3, 4, 5}, {}},  // everything
  };
  for (const auto& c : cases) {
    PointList list(16);
    Fill(list, 6);
    std::vector<int> visited;
    EXPECT_FALSE(list.SweepAhead(0, kNothing, [&](ZtPoint& p) {
      visited.push_back(p.col);
      return std::count(c.dropped.begin(), c.dropped.end(), p.col) != 0 ? Sweep::kDrop : Sweep::kKeep;
    }));
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(list.Count(), static_cast<uint32_t>(c.live.size()));
    EXPECT_EQ(LiveCols(list), c.live);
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

TEST(CZtList, SweepVisitsEntriesAppendedOnTheWay) {
  PointList list(32);
  Fill(list, 3);
  std::vector<int> visited;
  list.SweepAhead(0, kNothing, [&](ZtPoint& p) {
    visited.push_back(p.col);
    if (p.col < 3) list.Append({p.col + 10, 0, 2});  // each original entry adds one
    return p.col == 1 ? Sweep::kDrop : Sweep::kKeep;
  });
  EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 10, 11, 12}));
  EXPECT_EQ(LiveCols(list), (std::vector<int>{0, 2, 10, 11, 12}));
}

TEST(CZtList, SweepStopsWhereTheVisitorSaysSoAndKeepsTheRest) {
  PointList list(8);
  Fill(list, 6);
  std::vector<int> visited;
  EXPECT_TRUE(list.SweepAhead(0, kNothing, [&](ZtPoint& p) {
    visited.push_back(p.col);
    if (p.col == 3) return Sweep::kStop;
    return p.col == 1 ? Sweep::kDrop : Sweep::kKeep;
  }));
  EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(LiveCols(list), (std::vector<int>{0, 2, 3, 4, 5}));
  EXPECT_FALSE(list.SweepAhead(0, kNothing, [](ZtPoint&) { return Sweep::kKeep; }));
}

TEST(CZtList, SweepShowsTheEntryAheadBeforeEachStep) {
  PointList list(16);
  Fill(list, 6);
  std::vector<int> shown;
  list.SweepAhead(
      2, [&](const ZtPoint& p) { shown.push_back(p.col); },
      [](ZtPoint& p) { return p.col % 2 == 0 ? Sweep::kDrop : Sweep::kKeep; });
  // Ahead of the sweep the slots still hold what was appended: 2..5.
  EXPECT_EQ(shown, (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(LiveCols(list), (std::vector<int>{1, 3, 5}));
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
