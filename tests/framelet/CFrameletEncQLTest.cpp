// Quality layers: the exponent field, the window filter, shares and carries,
// the progress lines, and budgets too large for 32-bit products.
#include "framelet/CFrameletEncQL.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "framelet/FrameletTestSupport.h"
#include "support/ScratchFile.h"

namespace quarlo {
namespace {

using test::MakeFrame;
using test::Model;
using test::RecordedStream;
using test::ScratchFile;
using test::SymbolScript;
using test::ValueAt;

struct LayerLine {
  int layer;
  long long begin;
  long long end;
  int maxThreshold;
};

// Every "\nQLayer %d: Budget %d - %d, Max Threshold %d\n" line, checking that
// nothing else was printed.
std::vector<LayerLine> ParseLines(const std::string& text) {
  std::vector<LayerLine> lines;
  size_t at = 0;
  while (at < text.size()) {
    LayerLine line{};
    int consumed = 0;
    const int fields = std::sscanf(text.c_str() + at, "\nQLayer %d: Budget %lld - %lld, Max Threshold %d\n%n",
                                   &line.layer, &line.begin, &line.end, &line.maxThreshold, &consumed);
    EXPECT_EQ(fields, 4) << "unexpected console text at " << at << ": " << text.substr(at);
    if (fields != 4 || consumed == 0) break;
    lines.push_back(line);
    at += static_cast<size_t>(consumed);
  }
  return lines;
}

struct LayeredRun {
  uint32_t bytes;       // what Encode returned
  std::string console;  // what it printed
};

// Codes the 8 x 8 frame into stream in layers with these bit and coefficient
// shares (one entry per layer).
LayeredRun EncodeLayers(CFrameDWT& frame, RecordedStream& stream, int budget, const std::vector<float>& bits,
                        const std::vector<float>& coefs) {
  const ScratchFile console;
  CFrameletEncQL coder(8, 8, console.get());
  const auto n = static_cast<unsigned>(bits.size());
  const uint32_t bytes = coder.Encode(frame, stream.encoder, budget, n, bits.data(), coefs.data());
  return {bytes, console.Text()};
}

// Orders of the 8 x 8 two-level frame: level 1 holds 1..16 (band 0 first),
// level 0 band 1 starts at 17 with (0, 0).

TEST(CFrameletEncQLTest, ProgressLineShowsBitsUsedShareAndWindowMaximum) {
  const auto frame = MakeFrame(8, 2, {{0, 0, 1, 0, 100.0f}});
  RecordedStream actual;
  actual.Prefix(93);  // 95 bits used, 100 after the first exponent field
  const LayeredRun run = EncodeLayers(*frame, actual, 1000, {0.5f, 0.5f}, {0.5f, 0.5f});
  EXPECT_EQ(run.bytes, (actual.encoder.BitsUsed() - 95) >> 3);

  const std::string& text = run.console;
  EXPECT_EQ(text.rfind("\nQLayer 0: Budget 12 - 512, Max Threshold 64\n", 0), 0u) << text;

  // Layer 0 codes 100 from T = 64 down; layer 1's window holds only zeros.
  SymbolScript script;
  script.Bits(6, 5).Layer();
  const int refinements[6] = {1, 0, 0, 1, 0, 0};  // T = 64 .. 2: 100 -> 36 -> 20 -> 12 -> 4 -> 2 -> 1
  script.Code(Model::kSignificance, 1).Code(Model::kSignificance, 0, 15).Code(Model::kTypeA, 0, 12);
  script.Code(Model::kRefinement, refinements[0]).NextPlane();
  for (int plane = 1; plane < 6; ++plane) {
    script.Code(Model::kSignificance, 0, 15).Code(Model::kTypeA, 0, 12);
    script.Code(Model::kRefinement, refinements[plane]).NextPlane();
  }
  script.Code(Model::kSignificance, 0, 15).Code(Model::kTypeA, 0, 12);
  script.Bits(0, 5);
  RecordedStream untilLayer1;
  untilLayer1.Prefix(93);
  script.Replay(untilLayer1);
  script.Layer().Code(Model::kSignificance, 0, 16).Code(Model::kTypeA, 0, 12);
  test::ExpectScriptedStream(actual, script, 93);

  // The last layer gets what remains: its line ends at (start + 8 x budget) / 8.
  const std::vector<LayerLine> lines = ParseLines(text);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].layer, 1);
  EXPECT_EQ(lines[1].begin, untilLayer1.encoder.BitsUsed() / 8);
  EXPECT_EQ(lines[1].end, (95 + 8000) >> 3);
  EXPECT_EQ(lines[1].maxThreshold, 1);
}

struct CarryCase {
  const char* name;
  int budget;
  long long ends[3];  // (bits used before the layer + its share) / 8
  bool firstLayerCoded;
};

// Three layers of 25 %, 25 % and 50 % of the bits; the first window holds
// only 9.0. With the fresh encoder's 2 bits, layer 0 starts at 7 and layer 1
// at 5 bits past layer 0's own end, so with the carry layer 1 ends at
// (7 + share 0 + 5 + share 1) / 8 however much layer 0 used.
TEST(CFrameletEncQLTest, UnspentBitsCarryToTheNextLayer) {
  const CarryCase cases[] = {
      {"layer 0 finishes early", 1000, {(7 + 2000) >> 3, (7 + 2000 + 5 + 2000) >> 3, (2 + 8000) >> 3}, true},
      // 4 bits are no whole byte: layer 0 codes its field only.
      {"share below a byte", 2, {(7 + 4) >> 3, (7 + 4 + 5 + 4) >> 3, (2 + 16) >> 3}, false},
  };
  for (const CarryCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto frame = MakeFrame(8, 2, {{0, 0, 1, 0, 9.0f}});
    RecordedStream stream;
    const LayeredRun run = EncodeLayers(*frame, stream, c.budget, {0.25f, 0.25f, 0.5f}, {0.1f, 0.1f, 0.8f});

    const std::vector<LayerLine> lines = ParseLines(run.console);
    ASSERT_EQ(lines.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(lines[static_cast<size_t>(i)].layer, i);
      EXPECT_EQ(lines[static_cast<size_t>(i)].end, c.ends[i]) << "layer " << i;
    }
    EXPECT_EQ(lines[0].begin, 0);
    EXPECT_EQ(lines[0].maxThreshold, 8);
    EXPECT_EQ(ValueAt(*frame, 0, 0, 1, 0) == 0.0f, c.firstLayerCoded);
  }
}

TEST(CFrameletEncQLTest, AllNegativeWindowCodesExponentZero) {
  const auto frame = MakeFrame(8, 2, {{0, 0, 1, 0, -20.0f}, {1, 0, 1, 0, -3.0f}});
  RecordedStream stream;
  const LayeredRun run = EncodeLayers(*frame, stream, 100, {1.0f}, {1.0f});

  EXPECT_EQ(run.console, "\nQLayer 0: Budget 0 - 100, Max Threshold 1\n");
  ASSERT_GE(stream.sink.bits.size(), 5u);
  EXPECT_EQ(stream.sink.bits.substr(0, 5), "00000");
  // The bit planes still start from the frame's largest magnitude.
  EXPECT_EQ(ValueAt(*frame, 0, 0, 1, 0), 0.0f);
  EXPECT_EQ(ValueAt(*frame, 1, 0, 1, 0), 0.0f);
}

// 3.0 at order 5 lies in layer 0's window (0, 16]; 50.0 at order 17 in layer
// 1's. Both layers start at T = 32 (the frame's largest magnitude), and layer
// 0 must not see the 50.0 below its set of level 1, band 1 (0, 0).
TEST(CFrameletEncQLTest, CoefficientOutsideTheWindowIsNeverCoded) {
  const auto frame = MakeFrame(8, 2, {{0, 0, 1, 1, 3.0f}, {0, 0, 0, 1, 50.0f}});
  RecordedStream actual;
  // 0.24 x 66 orders rounds up to 16.
  const LayeredRun run = EncodeLayers(*frame, actual, 1000, {0.5f, 0.5f}, {0.24f, 0.76f});

  SymbolScript script;
  script.Bits(1, 5).Layer();
  for (int plane = 0; plane < 4; ++plane) {  // T = 32 .. 4: nothing visible is significant
    script.Code(Model::kSignificance, 0, 16).Code(Model::kTypeA, 0, 12).NextPlane();
  }
  script.Code(Model::kSignificance, 0, 4).Code(Model::kSignificance, 1).Code(Model::kSignificance, 0, 11);
  script.Code(Model::kTypeA, 0, 12).Code(Model::kRefinement, 1).NextPlane();
  script.Code(Model::kSignificance, 0, 15).Code(Model::kTypeA, 0, 12);

  script.Bits(5, 5).Layer();
  script
      .Code(Model::kSignificance, 0, 16)  // level 1 is hidden now
      .Code(Model::kTypeA, 1)
      .Code(Model::kSignificance, 1)
      .Code(Model::kSignificance, 0, 3)
      .Code(Model::kTypeA, 0, 11)
      .Code(Model::kRefinement, 1)
      .NextPlane();
  const int refinements[4] = {0, 0, 1, 0};  // T = 16 .. 2: 18 -> 10 -> 6 -> 2 -> 1
  for (const int bit : refinements) {
    script.Code(Model::kSignificance, 0, 19).Code(Model::kTypeA, 0, 11).Code(Model::kRefinement, bit).NextPlane();
  }
  script.Code(Model::kSignificance, 0, 19).Code(Model::kTypeA, 0, 11);
  test::ExpectScriptedStream(actual, script);

  const std::vector<LayerLine> lines = ParseLines(run.console);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].maxThreshold, 2);
  EXPECT_EQ(lines[1].maxThreshold, 32);
}

// One layer: the share is 8 x budget - 5 (the exponent field is coded), so the
// run gets budget - 1 whole bytes from BitsUsed after the field.
TEST(CFrameletEncQLTest, SingleLayerGetsTheBudgetLessItsField) {
  for (int budget = 1; budget <= 5; ++budget) {
    SCOPED_TRACE(budget);
    const auto frame = MakeFrame(8, 2, {{0, 0, 1, 0, -3.0f}, {2, 1, 0, 3, 2.0f}});
    RecordedStream actual;
    const LayeredRun run = EncodeLayers(*frame, actual, budget, {1.0f}, {1.0f});
    EXPECT_EQ(run.console, "\nQLayer 0: Budget 0 - " + std::to_string((2 + 8 * budget) >> 3) + ", Max Threshold 2\n");

    SymbolScript script;
    script.Bits(1, 5).Layer(budget - 1);
    // T = 2: -3.0 from lip; the set of level 1, band 3 (1, 0) holds 2.0 at (2, 1).
    script.Code(Model::kSignificance, 2).Code(Model::kSignificance, 0, 15);
    script.Code(Model::kTypeA, 0, 5).Code(Model::kTypeA, 1);
    script.Code(Model::kSignificance, 0, 2).Code(Model::kSignificance, 1).Code(Model::kSignificance, 0);
    script.Code(Model::kTypeA, 0, 6);
    script.Code(Model::kRefinement, 1).Code(Model::kRefinement, 0).NextPlane();
    // T = 1: 15 + 3 in lip, 11 sets
    script.Code(Model::kSignificance, 0, 18).Code(Model::kTypeA, 0, 11);
    test::ExpectScriptedStream(actual, script);
  }
}

// As written, 8 x budget and the shares keep only their low 32 bits; from
// 512 MiB on the first share would wrap to 0 and code nothing.
TEST(CFrameletEncQLTest, LargestBudgetDoesNotWrap) {
  const auto frame = MakeFrame(8, 2, {{0, 0, 1, 0, 100.0f}, {3, 3, 0, 3, 40.0f}});
  RecordedStream stream;
  const LayeredRun run = EncodeLayers(*frame, stream, INT32_MAX, {0.5f, 0.5f}, {0.5f, 0.5f});

  const std::vector<LayerLine> lines = ParseLines(run.console);
  ASSERT_EQ(lines.size(), 2u);
  // 0.5 x 2^31 (the budget in single precision) x 8 = 2^33 bits.
  EXPECT_EQ(lines[0].begin, 0);
  EXPECT_EQ(lines[0].end, (7 + (int64_t{1} << 33)) >> 3);
  EXPECT_EQ(lines[0].maxThreshold, 64);
  EXPECT_EQ(lines[1].end, (2 + 8 * int64_t{INT32_MAX}) >> 3);
  EXPECT_EQ(lines[1].maxThreshold, 32);
  EXPECT_EQ(ValueAt(*frame, 0, 0, 1, 0), 0.0f);
  EXPECT_EQ(ValueAt(*frame, 3, 3, 0, 3), 0.0f);
}

}  // namespace
}  // namespace quarlo
