// Tests of the SPIHT coder against hand-worked symbol scripts: what each
// pass codes, the set structure, the refinement of one coefficient and the
// budget stops.
#include "zerotree/CZtSPIHTEnc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "zerotree/ZtTestSupport.h"

namespace quarlo {
namespace {

using test::CoderRun;
using test::ExpectScriptedRun;
using test::ImageWith;
using test::MakeFrame;
using test::PyramidImage;
using test::ReplayScript;
using test::RunCoder;
using test::ScriptCase;
using test::ZtCoder;

// Each row is worked out by hand from the coding rules; "S:0x4" is symbol 0
// of model S four times, "|" the end of a pass pair.
const ScriptCase kScripts[] = {
    // All zero: T0 = 1, one pass coding 0 for each of the 8 LIP entries and
    // each of the 8 type-A sets of the 4 x 2 level 0, and nothing more.
    {"AllZero", 16, 8, 2, {}, "S:0x8 A:0x8 |", true},
    // -5.2 in the approximation at (1, 0), T0 = 4: symbol 2, refined with 0
    // at T = 4 (5 < 6) and with 1 at T = 2 (3 >= 3), nothing at T = 1.
    {"MinusFivePointTwo",
     4,
     4,
     1,
     {{1, 0, -5.2f}},
     "S:0 S:2 S:0 S:0 A:0x4 R:0 | S:0x3 A:0x4 R:1 | S:0x3 A:0x4 |",
     true},
    // 4 x 4, L = 1: the set of (0, 0) covers only the cleared quadrant; those
    // of (1, 0), (0, 1), (1, 1) cover bands 1, 2, 3 with children in order
    // (2c, 2r), (2c + 1, 2r), (2c, 2r + 1), (2c + 1, 2r + 1). No type-B sets.
    {"SetOf10Child0", 4, 4, 1, {{2, 0, 8.0f}}, "S:0x4 A:0 A:1 S:1 S:0 S:0 S:0 A:0 A:0 R:0 |", false},
    {"SetOf10Child3", 4, 4, 1, {{3, 1, 8.0f}}, "S:0x4 A:0 A:1 S:0 S:0 S:0 S:1 A:0 A:0 R:0 |", false},
    {"SetOf01Child1", 4, 4, 1, {{1, 2, 8.0f}}, "S:0x4 A:0 A:0 A:1 S:0 S:1 S:0 S:0 A:0 R:0 |", false},
    {"SetOf11Child2", 4, 4, 1, {{2, 3, 8.0f}}, "S:0x4 A:0 A:0 A:0 A:1 S:0 S:0 S:1 S:0 R:0 |", false},
    {"SetOf11Negative", 4, 4, 1, {{3, 3, -8.0f}}, "S:0x4 A:0x3 A:1 S:0x3 S:2 R:0 |", false},
    // 8 x 8, L = 2, 8.0 at (4, 0) of level 2: the set of (1, 0) splits into
    // four insignificant children and a type-B set, which splits into four
    // type-A sets of level 1 appended behind the rest; the first of them,
    // (2, 0), holds the coefficient.
    {"TypeBSplit", 8, 8, 2, {{4, 0, 8.0f}}, "S:0x4 A:0 A:1 S:0x4 A:0 A:0 B:1 A:1 S:1 S:0x3 A:0x3 R:0 |", false},
};

class SpihtScript : public testing::TestWithParam<ScriptCase> {};

TEST_P(SpihtScript, CodesTheWorkedSymbols) { ExpectScriptedRun(ZtCoder::kSpiht, GetParam(), 13); }

INSTANTIATE_TEST_SUITE_P(Cases, SpihtScript, testing::ValuesIn(kScripts), test::CaseName);

TEST(CZtSPIHTEnc, RefinementLeavesTheRestToRefine) {
  const auto frame = MakeFrame(ImageWith(4, 4, 1, {{1, 0, -5.2f}}));
  CZtSPIHTEnc coder(4, 4, 1);
  coder.LoadFrame(*frame);
  std::vector<float> magnitudes;
  RunCoder(coder, 1 << 20, 0, [&](int32_t) {
    ASSERT_EQ(coder.lsp.Count(), 1u);
    magnitudes.push_back(coder.lsp[0].magnitude);
  });
  const float m = 5.2f;
  EXPECT_EQ(magnitudes, (std::vector<float>{m - 2.0f, m - 4.0f, m - 4.0f}));  // T = 4, 2, 1
}

// 8 x 8, L = 1 with 9.0 in all four children of (2, 0): the first pass codes
// 16 LIP zeros, four insignificant sets, then splits the set of (2, 0).
// Header lengths and budgets are tried until the budget runs out between
// the children; the coder must then stop at once, the set still in lis as
// type A, the children coded so far in lsp.
TEST(CZtSPIHTEnc, BudgetStopInsideATypeASplit) {
  PyramidImage image(8, 8, 1);
  for (const auto& [x, y] : {std::pair{4, 0}, {5, 0}, {4, 1}, {5, 1}}) image.At(x, y) = 9.0f;
  const auto frame = MakeFrame(image);
  int stops = 0;
  for (int headerBits = 0; headerBits < 32; ++headerBits) {
    for (int budget = 1; budget < 6; ++budget) {
      CZtSPIHTEnc coder(8, 8, 1);
      coder.LoadFrame(*frame);
      const CoderRun run = RunCoder(coder, budget, headerBits);
      const uint32_t coded = coder.lsp.Count();
      if (coded == 0 || coded >= 4) continue;
      ++stops;
      SCOPED_TRACE(testing::Message() << "header " << headerBits << " budget " << budget);
      const std::string script = "S:0x16 A:0x4 A:1 S:1x" + std::to_string(coded);
      EXPECT_EQ(run.end, ReplayScript(ZtCoder::kSpiht, script, headerBits).back());
      EXPECT_TRUE(run.passes.empty());
      for (uint32_t k = 0; k < coded; ++k) {
        EXPECT_EQ(coder.lsp[k].col, 4 + static_cast<int>(k % 2));
        EXPECT_EQ(coder.lsp[k].row, static_cast<int>(k / 2));
        EXPECT_EQ(coder.lsp[k].level, 1);
      }
      EXPECT_EQ(coder.lip.Count(), 16u);  // the level-0 coefficients only
      int setsOf20 = 0;
      for (const ZtSetEntry& e : coder.lis) {
        if (e.col == 2 && e.row == 0 && e.level == 0) {
          ++setsOf20;
          EXPECT_EQ(e.type, kSetTypeA);
        }
      }
      EXPECT_EQ(setsOf20, 1);
    }
  }
  EXPECT_GT(stops, 0) << "no budget stopped inside the split";
}

}  // namespace
}  // namespace quarlo
