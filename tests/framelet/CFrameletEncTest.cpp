// One framelet zero-tree run: the decisions it codes, the lists it leaves and
// its budget stop, checked against hand-written decision scripts.
#include "framelet/CFrameletEnc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "framelet/FrameletTestSupport.h"

namespace quarlo {
namespace {

using test::MakeFrame;
using test::Model;
using test::RecordedStream;
using test::SymbolScript;
using test::ValueAt;

bool SamePos(const FrameletPos& a, const FrameletPos& b) {
  return a.x == b.x && a.y == b.y && a.level == b.level && a.band == b.band;
}

// 8 x 8, two levels, largest magnitude 1.4: threshold 1, a single sorting pass
// and no refinement. 0.5 rounds to 1 and is significant, 0.49 is not.
std::unique_ptr<CFrameDWT> SmallValuesFrame() {
  return MakeFrame(8, 2, {{0, 0, 1, 0, 0.5f}, {1, 0, 1, 0, 0.49f}, {0, 0, 0, 1, 1.4f}});
}

SymbolScript SmallValuesScript() {
  SymbolScript s;
  s.Layer()
      .Code(Model::kSignificance, 1)      // 0.5 of band 0, positive
      .Code(Model::kSignificance, 0, 15)  // the rest of lip, 0.49 included
      .Code(Model::kTypeA, 1)             // band 1 (0, 0) holds the 1.4
      .Code(Model::kSignificance, 1)      // 1.4 itself
      .Code(Model::kSignificance, 0, 3)   // its siblings, into lip
      .Code(Model::kTypeA, 0, 11);        // the other sets; no type B at level 1
  return s;
}

// 16 x 16, three levels, 5.0 at level 0: threshold 4, a type-B set split in
// the same walk that created it, then refinements 0 and 1.
std::unique_ptr<CFrameDWT> DeepTreeFrame() { return MakeFrame(16, 3, {{0, 0, 0, 1, 5.0f}}); }

SymbolScript DeepTreeScript(int64_t budget) {
  SymbolScript s;
  s.Layer(budget)
      // T = 4
      .Code(Model::kSignificance, 0, 16)
      .Code(Model::kTypeA, 1)            // level 2 band 1 (0, 0)
      .Code(Model::kSignificance, 0, 4)  // its level-1 offspring, into lip
      .Code(Model::kTypeA, 0, 11)        // the other level-2 sets
      .Code(Model::kTypeB, 1)            // (0, 0) again, appended as type B
      .Code(Model::kTypeA, 1)            // its first offspring, appended as type A
      .Code(Model::kSignificance, 1)     // 5.0
      .Code(Model::kSignificance, 0, 3)  // its siblings, into lip
      .Code(Model::kTypeA, 0, 3)         // the other three level-1 sets
      .Code(Model::kRefinement, 0)       // 5 < 4 + 2: magnitude 5 - 2 = 3
      .NextPlane()
      // T = 2: 16 + 4 + 3 positions in lip, 11 + 3 sets in lis
      .Code(Model::kSignificance, 0, 23)
      .Code(Model::kTypeA, 0, 14)
      .Code(Model::kRefinement, 1)  // 3 >= 2 + 1: magnitude 3 - 2 = 1
      .NextPlane()
      // T = 1: no refinement on the last plane
      .Code(Model::kSignificance, 0, 23)
      .Code(Model::kTypeA, 0, 14);
  return s;
}

TEST(CFrameletEncTest, SmallValuesCodeOnePlaneAtThresholdOne) {
  const auto frame = SmallValuesFrame();
  CFrameletEnc coder(8, 8);
  RecordedStream actual;
  const uint32_t bytes = coder.EncodeLayer(*frame, actual.encoder, 1000);
  EXPECT_EQ(bytes, (actual.encoder.BitsUsed() - 2) >> 3);

  test::ExpectScriptedStream(actual, SmallValuesScript());

  // Significant coefficients are zeroed in place; 0.49 stays.
  EXPECT_EQ(ValueAt(*frame, 0, 0, 1, 0), 0.0f);
  EXPECT_EQ(ValueAt(*frame, 1, 0, 1, 0), 0.49f);
  EXPECT_EQ(ValueAt(*frame, 0, 0, 0, 1), 0.0f);
  ASSERT_EQ(coder.Lsp().Count(), 2u);
  EXPECT_TRUE(SamePos(coder.Lsp()[0].pos, {0, 0, 1, 0}));
  EXPECT_EQ(coder.Lsp()[0].magnitude, 0.5f);
  EXPECT_TRUE(SamePos(coder.Lsp()[1].pos, {0, 0, 0, 1}));
  EXPECT_EQ(coder.Lsp()[1].magnitude, 1.4f);
  EXPECT_EQ(coder.Lip().Count(), 18u);
  EXPECT_TRUE(SamePos(coder.Lip()[15], {1, 0, 0, 1}));
  ASSERT_EQ(coder.Lis().Count(), 11u);
  for (const FrameletSetEntry& set : coder.Lis()) EXPECT_EQ(set.type, kSetTypeA);
}

TEST(CFrameletEncTest, NegativeValueIsCodedAsTwoAndRefined) {
  const auto frame = MakeFrame(8, 2, {{0, 0, 1, 0, -3.0f}});
  CFrameletEnc coder(8, 8);
  RecordedStream actual;
  coder.EncodeLayer(*frame, actual.encoder, 1000);

  SymbolScript script;
  script.Layer()
      .Code(Model::kSignificance, 2)
      .Code(Model::kSignificance, 0, 15)
      .Code(Model::kTypeA, 0, 12)
      .Code(Model::kRefinement, 1)  // h = 3 at T = 2
      .NextPlane()
      .Code(Model::kSignificance, 0, 15)
      .Code(Model::kTypeA, 0, 12);  // and no refinement at T = 1
  test::ExpectScriptedStream(actual, script);

  ASSERT_EQ(coder.Lsp().Count(), 1u);
  EXPECT_EQ(coder.Lsp()[0].magnitude, 1.0f);
  EXPECT_EQ(ValueAt(*frame, 0, 0, 1, 0), 0.0f);
}

TEST(CFrameletEncTest, TypeBSetsSplitInTheWalkThatMadeThem) {
  const auto frame = DeepTreeFrame();
  CFrameletEnc coder(16, 16);
  RecordedStream actual;
  coder.EncodeLayer(*frame, actual.encoder, 1000);

  test::ExpectScriptedStream(actual, DeepTreeScript(1000));

  ASSERT_EQ(coder.Lsp().Count(), 1u);
  EXPECT_EQ(coder.Lsp()[0].magnitude, 1.0f);
  EXPECT_EQ(coder.Lip().Count(), 23u);
  // The sets left keep their order, the level-1 ones of the split last.
  const FrameletPos lastSets[3] = {{1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 1, 1}};
  ASSERT_EQ(coder.Lis().Count(), 14u);
  EXPECT_TRUE(SamePos(coder.Lis()[0].pos, {1, 0, 2, 1}));
  for (int k = 0; k < 3; ++k) EXPECT_TRUE(SamePos(coder.Lis()[static_cast<uint32_t>(11 + k)].pos, lastSets[k]));
  for (const FrameletSetEntry& set : coder.Lis()) EXPECT_EQ(set.type, kSetTypeA);
}

// Every budget from nothing to more than the whole run, after a 13-bit header:
// the run must stop at the first symbol whose test finds BitsUsed at the
// limit, wherever in a pass that falls. Budgets of 512 MiB and more would
// wrap to no budget in 32 bits; a negative one codes nothing.
TEST(CFrameletEncTest, BudgetStopsBeforeTheFirstSymbolPastTheLimit) {
  std::vector<int64_t> budgets = {-1, int64_t{1} << 29, INT32_MAX};
  for (int64_t b = 0; b <= 12; ++b) budgets.push_back(b);
  for (const int64_t budget : budgets) {
    SCOPED_TRACE(budget);
    const auto frame = DeepTreeFrame();
    CFrameletEnc coder(16, 16);
    RecordedStream actual;
    actual.Prefix(13);
    const uint32_t start = actual.encoder.BitsUsed();
    const uint32_t bytes = coder.EncodeLayer(*frame, actual.encoder, budget);
    EXPECT_EQ(bytes, (actual.encoder.BitsUsed() - start) >> 3);
    if (budget <= 0) {
      EXPECT_EQ(actual.encoder.BitsUsed(), start);
      EXPECT_EQ(ValueAt(*frame, 0, 0, 0, 1), 5.0f);
    }
    if (budget >= int64_t{1} << 29) {
      EXPECT_EQ(ValueAt(*frame, 0, 0, 0, 1), 0.0f);
    }

    test::ExpectScriptedStream(actual, DeepTreeScript(budget), 13);
  }
}

TEST(CFrameletEncTest, EveryRunStartsFromEmptyListsAndTheFrameAsItIs) {
  const auto frame = SmallValuesFrame();
  CFrameletEnc coder(8, 8);
  RecordedStream first;
  coder.EncodeLayer(*frame, first.encoder, 1000);

  // Only 0.49 is left: threshold 1 again, and nothing is significant.
  RecordedStream actual;
  coder.EncodeLayer(*frame, actual.encoder, 1000);
  SymbolScript script;
  script.Layer().Code(Model::kSignificance, 0, 16).Code(Model::kTypeA, 0, 12);
  test::ExpectScriptedStream(actual, script);
  EXPECT_EQ(coder.Lsp().Count(), 0u);
  EXPECT_EQ(coder.Lip().Count(), 16u);
}

}  // namespace
}  // namespace quarlo
