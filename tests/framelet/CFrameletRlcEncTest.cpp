// The kind-6 coder seen from outside: layer limits, console lines, the exponent field's range, the neighbour rule and
// large budgets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "framelet/FrameletRlcRun.h"
#include "support/ScratchFile.h"

namespace quarlo {
namespace {

using test::Coef;
using test::LayerPlan;
using test::RunRlc;

struct QLayerLine {
  int layer;
  int threshold;
  int start;
  long long end;
};

std::vector<QLayerLine> QLayerLines(const std::string& console) {
  static const std::string prefix = "\n-- QLayer ";
  std::vector<QLayerLine> lines;
  for (size_t at = console.find(prefix); at != std::string::npos; at = console.find(prefix, at + 1)) {
    QLayerLine line{};
    char close[3] = {};
    const int fields =
        std::sscanf(console.c_str() + at + prefix.size(), "%d: Max Threshold %d. Start Budget %d End %lld %2s",
                    &line.layer, &line.threshold, &line.start, &line.end, close);
    EXPECT_EQ(fields, 5) << console.substr(at);
    EXPECT_STREQ(close, "--");
    lines.push_back(line);
  }
  return lines;
}

std::string QLayerText(const QLayerLine& line) {
  return "\n-- QLayer " + std::to_string(line.layer) + ": Max Threshold " + std::to_string(line.threshold) +
         ". Start Budget " + std::to_string(line.start) + " End " + std::to_string(line.end) + " --\n";
}

// The threshold printed by the "Last T" line in front of layer's QLayer line.
int LastThresholdBefore(const std::string& console, int layer) {
  const size_t next = console.find("\n\n-- QLayer " + std::to_string(layer) + ":");
  const size_t last = console.rfind("\nLast T=", next);
  EXPECT_NE(next, std::string::npos);
  EXPECT_NE(last, std::string::npos);
  return std::atoi(console.c_str() + last + 8);
}

TEST(CFrameletRlcEncTest, LayerLimitsAreCumulativeTargetsOfTheWholeBudget) {
  CFrameDWT frame(64, 64, 2, 0.0f, 18);
  std::mt19937 random(7);
  std::uniform_real_distribution<float> small(-1.4f, 1.4f);
  std::uniform_real_distribution<float> large(-1000.0f, 1000.0f);
  for (int level = 0; level < 2; ++level) {
    for (int band = 0; band < 4; ++band) {
      const int side = level == 0 ? 32 : 16;
      for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) Coef(frame, level, band, x, y) = band == 0 ? small(random) : large(random);
      }
    }
  }
  const int preBits = 13;  // start = 15 bits, so the limits are not multiples of 8
  const auto run = RunRlc(frame, 1000, LayerPlan{{0.2f, 0.1f, 0.7f}, {0.01f, 0.3f, 0.6f}}, preBits);
  ASSERT_EQ(run.startBits, 15u);
  const auto lines = QLayerLines(run.console);
  ASSERT_EQ(lines.size(), 3u) << run.console;
  const long long limits[] = {15 + 1600, 15 + 2400, 15 + 8000};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(lines[i].layer, i);
    EXPECT_EQ(lines[i].end, limits[i] >> 3) << "layer " << i;
  }
  EXPECT_EQ(lines[0].threshold, 1);
  EXPECT_EQ(lines[1].threshold, 512);
  // Layer 0 ran through its only plane; layer 1 stopped in a plane.
  EXPECT_EQ(LastThresholdBefore(run.console, 1), 0) << run.console;
  EXPECT_NE(LastThresholdBefore(run.console, 2), 0);
  // A stop comes at the first budget test at or past the limit: the layer may
  // overrun by the symbols of one step, never stop short.
  EXPECT_GE(lines[2].start * 8 + 7, limits[1]);
  EXPECT_LE(lines[2].start * 8, limits[1] + 32);
  EXPECT_GE(run.endBits, limits[2]);
  EXPECT_LE(run.endBits, limits[2] + 32);
  EXPECT_EQ(run.returned, (run.endBits - run.startBits) >> 3);
  EXPECT_NE(run.console.rfind("Encoding DONE budget used(" + std::to_string(run.endBits / 8) + ") Q=3\n\n"),
            std::string::npos);
}

TEST(CFrameletRlcEncTest, FinalLineReportsTheLayerCount) {
  for (const int layers : {0, 1, 3}) {
    CFrameDWT frame(16, 16, 1, 0.0f, 18);
    Coef(frame, 0, 0, 0, 0) = 37.0f;
    const std::vector<float> fractions(static_cast<size_t>(layers), 1.0f / 3.0f);
    const auto run = RunRlc(frame, 500, LayerPlan{fractions, fractions}, 14);
    const std::string done =
        "Encoding DONE budget used(" + std::to_string(run.endBits / 8) + ") Q=" + std::to_string(layers) + "\n\n";
    ASSERT_GE(run.console.size(), done.size());
    EXPECT_EQ(run.console.substr(run.console.size() - done.size()), done) << run.console;
    EXPECT_EQ(QLayerLines(run.console).size(), static_cast<size_t>(layers));
    if (layers == 0) {
      // Nothing is coded; the last threshold is the frame's own.
      EXPECT_EQ(run.console, "\nLast T=32\n\nEncoding DONE budget used(2) Q=0\n\n");
      EXPECT_EQ(run.endBits, run.startBits);
      EXPECT_EQ(Coef(frame, 0, 0, 0, 0), 37.0f);
    }
  }
}

// Both layers start at T = 2, so each has two planes; the second prints one
// "." per block found significant in the first (by magnitude, in the layer's
// window), and a block that only becomes significant at T = 1 prints none.
// 32 x 32, L = 1: layer 0 (share 0.2495 of 1026) is band 0.
TEST(CFrameletRlcEncTest, SecondPlanePrintsOneDotPerBlockSignificantInTheFirst) {
  CFrameDWT frame(32, 32, 1, 0.0f, 18);
  Coef(frame, 0, 0, 1, 1) = 3.0f;    // band 0 block 0 ...
  Coef(frame, 0, 0, 2, 2) = 3.0f;    // ... twice
  Coef(frame, 0, 0, 12, 3) = 3.0f;   // band 0 block 1
  Coef(frame, 0, 1, 9, 3) = 3.0f;    // band 1, second block
  Coef(frame, 0, 3, 4, 12) = -3.0f;  // band 3, second row of blocks
  Coef(frame, 0, 2, 0, 0) = 2.0f;    // band 2, first block
  Coef(frame, 0, 2, 12, 5) = 1.0f;   // band 2, second block: significant only at T = 1
  const auto run = RunRlc(frame, 4000, LayerPlan{{0.5f, 0.5f}, {0.2495f, 0.7505f}});
  const auto lines = QLayerLines(run.console);
  ASSERT_EQ(lines.size(), 2u) << run.console;
  // 8 x 4000 bits, half of them for layer 0; start 2 bits.
  EXPECT_EQ(QLayerText(lines[0]), QLayerText({0, 2, 0, (2 + 16000) >> 3}));
  EXPECT_EQ(QLayerText(lines[1]), QLayerText({1, 2, lines[1].start, (2 + 32000) >> 3}));
  EXPECT_EQ(run.console, QLayerText(lines[0]) + "..\nLast T=0\n" + QLayerText(lines[1]) + "...\nLast T=0\n" +
                             "\nEncoding DONE budget used(" + std::to_string(run.endBits / 8) + ") Q=2\n\n");
}

// The layer field has 4 bits: a layer whose largest value reaches 2^16 is
// refused before its field is coded. Values, not magnitudes, set the
// threshold, so a large negative value passes.
TEST(CFrameletRlcEncTest, LayerExponentAboveFifteenIsAnError) {
  struct Case {
    int band;
    float value;
    const char* error;  // empty: no error
    const char* consoleHas;
  };
  const Case cases[] = {
      {0, 70000.0f, "layer 0 starts at 2^16 (largest value 70000.0): the layer exponent field holds at most 15", ""},
      {1, 70000.0f, "layer 1 starts at 2^16 (largest value 70000.0): the layer exponent field holds at most 15",
       "QLayer 0: Max Threshold 1."},
      {0, 131072.5f, "layer 0 starts at 2^17 (largest value 131072.5): the layer exponent field holds at most 15", ""},
      {0, 65535.9f, "", "QLayer 0: Max Threshold 32768."},
      {0, -70000.0f, "", "QLayer 0: Max Threshold 1."},
  };
  for (const Case& c : cases) {
    CFrameDWT frame(16, 16, 1, 0.0f, 18);
    Coef(frame, 0, c.band, 1, 1) = c.value;
    const auto run = RunRlc(frame, 4000, LayerPlan{{0.5f, 0.5f}, {0.248f, 0.752f}});
    EXPECT_EQ(run.error, c.error) << c.value;
    EXPECT_NE(run.console.find(c.consoleHas), std::string::npos) << run.console;
    if (!run.error.empty()) {
      EXPECT_EQ(run.console.find("QLayer " + std::to_string(c.band)), std::string::npos) << run.console;
    }
  }
}

TEST(CFrameletRlcEncTest, FrameOfAnotherSizeIsRefusedBeforeAnythingIsCoded) {
  CFrameDWT frame(32, 32, 1, 0.0f, 18);
  COutBitBuffer sink;
  ArithEncoder encoder(sink);
  const float fractions[1] = {1.0f};
  const test::ScratchFile console;
  CFrameletRlcEnc coder(16, 16, 1, fractions, console.get());
  coder.coefFractions[0] = 1.0f;
  try {
    coder.Encode(frame, encoder, 100);
    ADD_FAILURE() << "no error";
  } catch (const QuarloError& error) {
    EXPECT_STREQ(error.what(), "frame 32 x 32 given to a kind-6 coder built for 16 x 16");
  }
  EXPECT_EQ(encoder.BitsUsed(), 2u);
  EXPECT_EQ(console.Text(), "") << "nothing printed";
}

// In a 16 x 16 frame with L = 1, layer 0 (coefficient share 0.248 of 258) is
// band 0. Its ring of 4.0 values around (3, 3) is marked there; layer 1 holds
// only zeros, and its neighbour pass codes the centre by its sign alone when
// 7 or 8 of its neighbours inside the band carry the mark.
TEST(CFrameletRlcEncTest, NeighbourPassCodesCoefficientsWithSevenMarkedNeighboursFromLayerOne) {
  struct Case {
    const char* name;
    int layers;
    int cx, cy;
    float centre;
    std::vector<std::pair<int, int>> unmarked;  // ring positions left at 0
    float expected;
  };
  const float mark = SignificanceMark;
  const Case cases[] = {
      {"layer 0 never", 1, 3, 3, 0.3f, {}, 0.3f},
      {"8 neighbours", 2, 3, 3, 0.3f, {}, mark},
      {"8 neighbours, negative", 2, 3, 3, -0.3f, {}, -mark},
      {"7 neighbours", 2, 3, 3, 0.3f, {{4, 4}}, mark},
      {"6 neighbours", 2, 3, 3, 0.3f, {{4, 4}, {2, 2}}, 0.3f},
      {"5 inside the band at its edge", 2, 0, 3, 0.3f, {}, 0.3f},
  };
  for (const Case& c : cases) {
    CFrameDWT frame(16, 16, 1, 0.0f, 18);
    std::vector<std::pair<int, int>> ring;
    for (int y = c.cy - 1; y <= c.cy + 1; ++y) {
      for (int x = c.cx - 1; x <= c.cx + 1; ++x) {
        const bool skip = (x == c.cx && y == c.cy) || x < 0 ||
                          std::find(c.unmarked.begin(), c.unmarked.end(), std::make_pair(x, y)) != c.unmarked.end();
        if (!skip) ring.emplace_back(x, y);
      }
    }
    for (const auto& [x, y] : ring) Coef(frame, 0, 0, x, y) = 4.0f;
    Coef(frame, 0, 0, c.cx, c.cy) = c.centre;
    const auto plan = c.layers == 1 ? LayerPlan{{1.0f}, {1.0f}} : LayerPlan{{0.5f, 0.5f}, {0.248f, 0.752f}};
    const auto run = RunRlc(frame, 4000, plan);
    ASSERT_EQ(run.error, "");
    for (const auto& [x, y] : ring) ASSERT_EQ(Coef(frame, 0, 0, x, y), mark) << c.name;
    EXPECT_EQ(Coef(frame, 0, 0, c.cx, c.cy), c.expected) << c.name;
  }
}

// Budgets of 512 MiB and more make 8 x budget pass 2^32: the limits must not
// wrap (a wrapped limit would stop every layer at its start). With budgets
// the frame cannot use up, the stream is the same for all of them.
TEST(CFrameletRlcEncTest, LargeBudgetsDoNotWrap) {
  const auto fill = [](CFrameDWT& frame) {
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(-50.0f, 50.0f);
    for (int band = 0; band < 4; ++band) {
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) Coef(frame, 0, band, x, y) = value(random);
      }
    }
  };
  const LayerPlan plan{{0.2f, 0.1f, 0.7f}, {0.3f, 0.1f, 0.6f}};
  CFrameDWT reference(16, 16, 1, 0.0f, 18);
  fill(reference);
  const auto ample = RunRlc(reference, 1000000, plan);
  ASSERT_NE(ample.console.find("\nLast T=0\n\nEncoding DONE"), std::string::npos) << "must run to the end";
  for (const int budget : {536870912, 2147483647}) {
    CFrameDWT frame(16, 16, 1, 0.0f, 18);
    fill(frame);
    const auto run = RunRlc(frame, budget, plan);
    EXPECT_EQ(run.payload, ample.payload) << budget;
    const auto lines = QLayerLines(run.console);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].end, budget) << "(2 + 8 x budget) >> 3";
  }
}

}  // namespace
}  // namespace quarlo
