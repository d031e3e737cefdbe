// The framelet zero-tree engine: coefficient access, tree tests and the
// initial lists.
#include "framelet/CFrameletZT.h"

#include <gtest/gtest.h>

#include <vector>

#include "framelet/FrameletTestSupport.h"

namespace quarlo {
namespace {

using test::MakeFrame;

// Positions are compared field by field. Level and band count as much as x and y, because the same
// x and y occur in each band of each level.
bool SamePos(const FrameletPos& a, const FrameletPos& b) {
  return a.x == b.x && a.y == b.y && a.level == b.level && a.band == b.band;
}

TEST(CFrameletZTTest, CoefficientAtReadsTheBandInPlaceAndZeroOutsideIt) {
  const auto frame = MakeFrame(8, 2, {{1, 1, 1, 2, 6.5f}, {3, 0, 0, 1, 7.0f}, {0, 3, 0, 3, -2.0f}});
  CFrameletZT zt(8, 8);
  zt.Attach(*frame);
  EXPECT_EQ(zt.CoefficientAt({1, 1, 1, 2}), 6.5f);
  // The assignment goes through the returned reference into the frame's own band, which the next
  // line reads back. The engine works on the attached frame and not on a copy, so the frame has to
  // outlive its use by the engine.
  zt.CoefficientAt({1, 1, 1, 2}) = 0.0f;
  EXPECT_EQ(test::ValueAt(*frame, 1, 1, 1, 2), 0.0f);

  // The band's clamped reads would give the edge values 7.0 and -2.0.
  const FrameletPos outside[] = {{4, 0, 0, 1}, {-1, 3, 0, 3}, {0, 4, 0, 3}, {0, -1, 0, 3}};
  // The four positions miss a 4 x 4 band by one step each: right, left, below and above.
  for (const FrameletPos& pos : outside) EXPECT_EQ(zt.CoefficientAt(pos), 0.0f) << pos.x << "," << pos.y;
}

// The coded symbols are 0 for not significant, 1 for significant and positive, 2 for significant
// and negative. The return value carries the same decision as 0, 1 or -1, so a caller learns the
// sign even when nothing was coded.
struct SignificanceCase {
  const char* name;
  float value;
  FrameletPos pos;  // the value sits at (3, 0) of level 0, band 1
  int t;
  bool codeSign;
  int returned;
  std::vector<int> coded;
};

// The magnitude is rounded to the nearest whole number, halves up, before it is compared with T:
// 0.5 becomes 1 and reaches T = 1, while 0.49 becomes 0 and does not.
TEST(CFrameletZTTest, CodeSignificanceCodesTheDecisionAndTheSign) {
  const FrameletPos at{3, 0, 0, 1};
  const SignificanceCase cases[] = {
      {"0.5 at T = 1 rounds up", 0.5f, at, 1, true, 1, {1}},
      {"0.49 at T = 1", 0.49f, at, 1, true, 0, {0}},
      {"-0.5 at T = 1", -0.5f, at, 1, true, -1, {2}},
      {"-3.0 at T = 2", -3.0f, at, 2, true, -1, {2}},
      {"3.0 at T = 4", 3.0f, at, 4, true, 0, {0}},
      {"significant without sign codes nothing", -3.0f, at, 2, false, -1, {}},
      {"past the band edge reads 0", 7.0f, {4, 0, 0, 1}, 1, true, 0, {0}},
  };
  for (const SignificanceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The value is placed at the fixed position, not at c.pos. The two differ in the last case,
    // where (4, 0) lies just right of the 7.0 at (3, 0) and must not pick it up.
    const auto frame = MakeFrame(8, 2, {{at.x, at.y, at.level, at.band, c.value}});
    CFrameletZT zt(8, 8);
    zt.Attach(*frame);
    test::RecordedStream actual;
    CBasicEncoder model(actual.encoder, 3, 256);
    EXPECT_EQ(zt.CodeSignificance(c.t, model, c.pos, c.codeSign), c.returned);

    // The expected stream is built by coding the listed symbols separately and comparing the
    // results. An empty list therefore demands that the call left the stream untouched.
    test::SymbolScript script;
    for (const int symbol : c.coded) script.Code(test::Model::kSignificance, symbol);
    test::ExpectScriptedStream(actual, script);
  }
}

struct TreeCase {
  const char* name;
  std::vector<test::PlacedValue> values;
  int t;
  FrameletPos pos;
  bool includeRoot;
  bool expected;
};

// 16 x 16, three levels: bands of 2 x 2 (level 2), 4 x 4 and 8 x 8.
TEST(CFrameletZTTest, DescendantsSignificantSearchesTheWholeTree) {
  // A position's offspring are the 2 x 2 block at doubled coordinates, one level finer in the same
  // band. Thus (1, 1) at level 0 leads up to (0, 0) at level 1 and (0, 0) at level 2, while (4, 0)
  // leads up to (2, 0) and then (1, 0), a different root. The rounding rule is that of single
  // coefficients: 3.5 reaches T = 4 and 3.49 does not.
  const TreeCase cases[] = {
      {"grandchild", {{1, 1, 0, 1, 4.0f}}, 4, {0, 0, 2, 1}, false, true},
      {"grandchild rounds up", {{1, 1, 0, 1, 3.5f}}, 4, {0, 0, 2, 1}, false, true},
      {"grandchild below T", {{1, 1, 0, 1, 3.49f}}, 4, {0, 0, 2, 1}, false, false},
      {"other subtree", {{4, 0, 0, 1, 40.0f}}, 1, {0, 0, 2, 1}, false, false},
      {"other band", {{0, 0, 0, 2, 40.0f}}, 1, {0, 0, 2, 1}, false, false},
      {"root excluded", {{0, 0, 2, 1, 40.0f}}, 1, {0, 0, 2, 1}, false, false},
      {"root included", {{0, 0, 2, 1, -40.0f}}, 32, {0, 0, 2, 1}, true, true},
      {"no such level", {{0, 0, 2, 1, 40.0f}}, 1, {0, 0, 3, 1}, true, false},
      {"approximation has no tree", {{0, 0, 1, 0, 40.0f}}, 1, {0, 0, 2, 0}, false, false},
  };
  for (const TreeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto frame = MakeFrame(16, 3, c.values);
    CFrameletZT zt(16, 16);
    zt.Attach(*frame);
    EXPECT_EQ(zt.DescendantsSignificant(c.t, c.pos, c.includeRoot), c.expected);
  }
}

// Despite the name, the set tested here starts with the offspring: a 9.0 one level below the root
// counts just like one two levels below. Only the root itself is left out.
TEST(CFrameletZTTest, GrandDescendantsIncludeTheOffspring) {
  const auto deep = MakeFrame(16, 3, {{2, 2, 0, 3, 9.0f}});
  const auto child = MakeFrame(16, 3, {{1, 1, 1, 3, 9.0f}});
  const auto root = MakeFrame(16, 3, {{0, 0, 2, 3, 9.0f}});
  CFrameletZT zt(16, 16);
  zt.Attach(*deep);
  EXPECT_TRUE(zt.GrandDescendantsSignificant(8, {0, 0, 2, 3}));
  EXPECT_FALSE(zt.GrandDescendantsSignificant(16, {0, 0, 2, 3}));
  // The same engine moves to another frame, and its tests must follow the frame attached last.
  zt.Attach(*child);
  EXPECT_TRUE(zt.GrandDescendantsSignificant(8, {0, 0, 2, 3}));
  zt.Attach(*root);
  EXPECT_FALSE(zt.GrandDescendantsSignificant(8, {0, 0, 2, 3}));
}

TEST(CFrameletZTTest, InitListsTakesTheCoarsestBandsInQuadScanOrder) {
  const auto frame = MakeFrame(8, 2, {});
  CFrameletZT zt(8, 8);
  zt.Attach(*frame);
  zt.InitLists();

  // Band 3 comes before band 2. Encoder and decoder can only stay in step if they visit the lists
  // in the same order, so a changed order here means a changed stream.
  const int16_t bands[4] = {0, 1, 3, 2};
  const int16_t scan[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  std::vector<FrameletPos> lip;
  std::vector<FrameletPos> lis;
  for (const int16_t band : bands) {
    for (const auto& xy : scan) {
      const FrameletPos pos{xy[0], xy[1], 1, band};
      lip.push_back(pos);
      // Band 0 has no descendants, so its positions are listed as single coefficients but not as
      // sets.
      if (band != 0) lis.push_back(pos);
    }
  }
  // The coarsest bands are 2 x 2, which gives 4 x 4 = 16 single positions and 3 x 4 = 12 sets. The
  // counts are asserted first because the loops below index the lists.
  ASSERT_EQ(zt.Lip().Count(), 16u);
  ASSERT_EQ(zt.Lis().Count(), 12u);
  for (uint32_t k = 0; k < lip.size(); ++k) EXPECT_TRUE(SamePos(zt.Lip()[k], lip[k])) << "lip " << k;
  for (uint32_t k = 0; k < lis.size(); ++k) {
    EXPECT_TRUE(SamePos(zt.Lis()[k].pos, lis[k])) << "lis " << k;
    EXPECT_EQ(zt.Lis()[k].type, kSetTypeA) << "lis " << k;
  }
  EXPECT_EQ(zt.Lsp().Count(), 0u);
}

}  // namespace
}  // namespace quarlo
