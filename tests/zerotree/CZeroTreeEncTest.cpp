// Tests of the embedded zero-tree coder against hand-worked symbol scripts:
// the dominant symbols, the context choice, the skipped cells and the
// finest-level model adjustment.
#include "zerotree/CZeroTreeEnc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zerotree/ZtTestSupport.h"

namespace quarlo {
namespace {

using test::ExpectScriptedRun;
using test::MakeFrame;
using test::PyramidImage;
using test::RunCoder;
using test::ScriptCase;
using test::ZtCoder;

// Worked by hand; "*" is the finest-level adjustment of D0..D3. In a 4 x 4,
// L = 1 frame level 0 is the 2 x 2 approximation and level 1 is scanned as
// its cleared quadrant (0..1, 0..1), then band 1 (2, 0) (3, 0) (2, 1) (3, 1),
// band 2 (0, 2) (1, 2) (0, 3) (1, 3) and band 3.
const ScriptCase kScripts[] = {
    // clang-format off
    // Each level-0 cell a root coded 0 with D3; everything finer is inside a
    // zero tree; one pass.
    {"AllZero", 16, 8, 2, {}, "D3:0x8 |", true},
    // 4.0 is symbol 1 and -4.0 symbol 2 at T = 4, 3.99 waits for T = 2,
    // 0.7 never becomes significant. After a significant symbol the next
    // cell uses D2, after others D3; the subordinate pass refines in lsp
    // order (4 -> 0, then at T = 2: 2 -> 0, 2 -> 0, 4 -> 1).
    {"SymbolsAndContexts", 4, 4, 1, {{2, 0, 4.0f}, {0, 2, -4.0f}, {2, 2, 3.99f}, {3, 3, 0.7f}},
     "D3:0 D3:3 D3:3 D3:0 * D3:1 D2:0 D3:0 D3:0 D3:2 D2:0 D3:0 D3:0 R:0 R:0 | "
     "D3:0 D3:0 D3:0 D3:3 * D3:1 D2:0 D3:0 D3:0 R:0 R:0 R:1 | "
     "D3:0x4 |",
     true},
    // Parents newly significant: D1 and D0. The cleared quadrant of level 1
    // (coded cells under the significant (0, 0)) clears prevSignificant, so
    // (2, 2) under the significant (1, 1) takes D1, not D0.
    {"NewParentAndClearedQuadrant", 4, 4, 1, {{0, 0, 8.0f}, {1, 1, 8.0f}, {2, 2, 8.0f}},
     "D3:1 D2:0 D3:0 D3:1 * D1:1 D0:0 D1:0 D1:0 R:0 R:0 R:0 |", false},
    // Under a root (0, 0) the cleared quadrant is inside the zero tree and
    // skipped without touching prevSignificant: (2, 0) still sees the
    // significant (1, 1) before it and takes D2.
    {"ZeroTreeSkipKeepsContext", 4, 4, 1, {{1, 1, 8.0f}, {2, 0, 8.0f}},
     "D3:0 D3:3 D3:0 D3:1 * D2:1 D2:0 D3:0 D3:0 D1:0 D1:0 D1:0 D1:0 R:0 R:0 |", false},
    // With three levels the cleared cells of level 1 mark their offspring, so
    // no cell of level 2 is coded while (0, 0) of level 0 is significant.
    {"ClearedQuadrantMarksBelow", 8, 8, 2, {{0, 0, 8.0f}},
     "D3:1 D2:0 D3:0 D3:0 R:0 | D3:0x4 R:0 | D3:0x4 R:0 | D3:0x4 |", true},
    // clang-format on
};

class ZeroTreeScript : public testing::TestWithParam<ScriptCase> {};

TEST_P(ZeroTreeScript, CodesTheWorkedSymbols) { ExpectScriptedRun(ZtCoder::kZeroTree, GetParam(), 21); }

INSTANTIATE_TEST_SUITE_P(Cases, ZeroTreeScript, testing::ValuesIn(kScripts), test::CaseName);

// What the worked frame leaves behind: the three coefficients that became
// significant, in coding order, with what is left to refine, and their
// values consumed.
TEST(CZeroTreeEnc, SignificantListAndConsumedValues) {
  PyramidImage image(4, 4, 1);
  image.At(2, 0) = 4.0f;
  image.At(0, 2) = -4.0f;
  image.At(2, 2) = 3.99f;
  image.At(3, 3) = 0.7f;
  const auto frame = MakeFrame(image);
  CZeroTreeEnc coder(4, 4, 1);
  coder.LoadFrame(*frame);
  RunCoder(coder, 1 << 20, 0);
  const struct {
    int col, row;
    float magnitude;
  } expected[] = {{2, 0, 1.0f}, {0, 2, 1.0f}, {2, 2, 3.99f - 2.0f}};
  ASSERT_EQ(coder.lsp.Count(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(coder.lsp[i].col, expected[i].col);
    EXPECT_EQ(coder.lsp[i].row, expected[i].row);
    EXPECT_EQ(coder.lsp[i].level, 1);
    EXPECT_EQ(coder.lsp[i].magnitude, expected[i].magnitude);
    EXPECT_EQ(coder.pyramid.Level(1).At(expected[i].col, expected[i].row).value, 0.0f);
  }
  EXPECT_EQ(coder.pyramid.Level(1).At(3, 3).value, 0.7f);
}

}  // namespace
}  // namespace quarlo
