// The kind-6 stream read back with the decoder library's arithmetic decoder
// and models: every symbol of small frames, checked against hand-derived
// sequences, and nothing after them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "decoder/ArithDecoder.h"
#include "decoder/CAcPlusRlcDec.h"
#include "decoder/CBasicDecoder.h"
#include "decoder/CInBitStream.h"
#include "frame/QuadScan.h"
#include "framelet/FrameletRlcRun.h"

namespace quarlo {
namespace {

using test::Coef;
using test::LayerPlan;
using test::RunRlc;

// What one bit plane codes, in stream order.
struct Plane {
  std::vector<int> flags;      // 0 same as the previous block, 1 changed
  std::vector<int> decisions;  // 0 insignificant, 1 positive, 2 negative
  std::vector<int> refinements;
  std::vector<int> signs;  // neighbour pass: 1 negative
};

struct Layer {
  uint32_t exponent;
  std::vector<Plane> planes;
};

// Reads a stream with the models a kind-6 decoder keeps, reset where the
// coder resets its own.
class Kind6Reader {
 public:
  explicit Kind6Reader(const std::vector<uint8_t>& payload) : bits(payload), arith(bits) {}

  void ExpectLayer(const Layer& expected, int layer) {
    EXPECT_EQ(refine.DecodeBits(4), expected.exponent) << "layer " << layer;
    refine.ResetModel();
    sign.ResetModel();
    for (size_t p = 0; p < expected.planes.size(); ++p) {
      const Plane& plane = expected.planes[p];
      SCOPED_TRACE(testing::Message() << "layer " << layer << " plane " << p);
      EXPECT_EQ(Block(flags, plane.flags.size()), plane.flags);
      EXPECT_EQ(Block(decisions, plane.decisions.size()), plane.decisions);
      EXPECT_EQ(Symbols(refine, plane.refinements.size()), plane.refinements);
      EXPECT_EQ(Symbols(sign, plane.signs.size()), plane.signs);
    }
  }

  uint32_t BitsUsed() const { return arith.BitsUsed(); }

 private:
  static std::vector<int> Block(CAcPlusRlcDec& coder, size_t n) {
    coder.Reset();
    std::vector<int> values(n, -1);
    for (int& value : values) {
      if (coder.Decode(value) != RlcStatus::kDecoded) break;
    }
    EXPECT_EQ(coder.Flush(), RlcStatus::kDecoded);
    return values;
  }
  static std::vector<int> Symbols(CBasicDecoder& model, size_t n) {
    std::vector<int> values(n);
    for (int& value : values) value = model.Decode();
    model.ResetModel();
    return values;
  }

  CInBitStream bits;
  ArithDecoder arith;
  CAcPlusRlcDec flags{arith, 2, 8, 8, true};
  CAcPlusRlcDec decisions{arith, 3, 0, 0, false};
  CBasicDecoder refine{arith, 2, 256};
  CBasicDecoder sign{arith, 2, 256};
};

// Decisions of an 8 x 8 block in scan order: 0 except at the given positions.
std::vector<int> BlockDecisions(const std::vector<std::pair<FrameletPos, int>>& nonzero,
                                const std::vector<FrameletPos>& skipped = {}) {
  std::vector<int> values;
  QuadScan(0, 0, 7, 7, [&](int x, int y) {
    const auto at = [&](const FrameletPos& p) { return p.x == x && p.y == y; };
    if (std::any_of(skipped.begin(), skipped.end(), at)) return false;
    int value = 0;
    for (const auto& [pos, v] : nonzero) value = at(pos) ? v : value;
    values.push_back(value);
    return false;
  });
  return values;
}

std::vector<int> Concat(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

void ExpectStream(const test::RlcRun& run, const std::vector<Layer>& layers) {
  Kind6Reader reader(run.payload);
  for (size_t i = 0; i < layers.size(); ++i) reader.ExpectLayer(layers[i], static_cast<int>(i));
  EXPECT_EQ(reader.BitsUsed(), run.endBits) << "the coder codes nothing more";
}

// 16 x 16, L = 1: four 8 x 8 bands, one block each (slots 0, 6, 12, 18 in
// scan order bands 0, 1, 2, 3).
TEST(CFrameletRlcEncStreamTest, OneLayerCodesFlagsDecisionsAndRefinementPerPlane) {
  CFrameDWT frame(16, 16, 1, 0.0f, 18);
  Coef(frame, 0, 0, 1, 0) = 5.0f;
  Coef(frame, 0, 0, 2, 2) = -3.0f;
  Coef(frame, 0, 3, 0, 0) = 2.0f;
  const auto run = RunRlc(frame, 1000, LayerPlan{{1.0f}, {1.0f}});
  const FrameletPos five{1, 0, 0, 0};
  const FrameletPos three{2, 2, 0, 0};
  const FrameletPos two{0, 0, 0, 3};
  ExpectStream(run, {{2,
                      {
                          // T = 4: only band 0's block; 5.0 is significant.
                          {{0, 1, 0, 0}, BlockDecisions({{five, 1}}), {}, {}},
                          // T = 2: band 0 stays significant (no flag), band 3's
                          // block joins; 5.0 is skipped, -3.0 and 2.0 are found.
                          {{1, 0, 1},
                           Concat(BlockDecisions({{three, 2}}, {five}), BlockDecisions({{{0, 0, 0, 0}, 1}})),
                           {0},  // the bit of value 2 in 5
                           {}},
                          // T = 1: flags only, then the bit of value 1 in 5, 3 and 2.
                          {{1, 0}, {}, {1, 1, 0}, {}},
                      }}});
  EXPECT_EQ(Coef(frame, 0, 0, five.x, five.y), SignificanceMark);
  EXPECT_EQ(Coef(frame, 0, 0, three.x, three.y), -SignificanceMark);
  EXPECT_EQ(Coef(frame, 0, 3, two.x, two.y), SignificanceMark);
  EXPECT_NE(run.console.find("--\n...\nLast T=0\n"), std::string::npos) << run.console;
}

// No value of 2 or more (a large negative one does not count): the layer
// starts at T = 1, codes its block flags and no decision, and marks nothing.
TEST(CFrameletRlcEncStreamTest, LayerWithoutValuesOfTwoStartsAtOneAndCodesNoDecisions) {
  CFrameDWT frame(16, 16, 1, 0.0f, 18);
  Coef(frame, 0, 0, 3, 3) = 1.0f;
  Coef(frame, 0, 2, 5, 5) = -5.0f;
  const auto run = RunRlc(frame, 1000, LayerPlan{{1.0f}, {1.0f}});
  ExpectStream(run, {{0, {{{0, 1, 0, 0}, {}, {}, {}}}}});
  EXPECT_EQ(Coef(frame, 0, 0, 3, 3), 1.0f);
  EXPECT_EQ(Coef(frame, 0, 2, 5, 5), -5.0f);
  EXPECT_NE(run.console.find("Max Threshold 1."), std::string::npos) << run.console;
}

// Layer 0 is band 0 with a ring of 6.0 around (3, 3); layer 1 (bands 1 to 3)
// holds zeros only, starts at T = 1, and codes the centre by its sign alone.
TEST(CFrameletRlcEncStreamTest, NeighbourPassCodesOnlyTheSign) {
  for (const float centre : {0.3f, -0.3f}) {
    CFrameDWT frame(16, 16, 1, 0.0f, 18);
    std::vector<std::pair<FrameletPos, int>> ring;
    std::vector<FrameletPos> ringPositions;
    for (int16_t y = 2; y <= 4; ++y) {
      for (int16_t x = 2; x <= 4; ++x) {
        if (x == 3 && y == 3) continue;
        Coef(frame, 0, 0, x, y) = 6.0f;
        ring.push_back({{x, y, 0, 0}, 1});
        ringPositions.push_back({x, y, 0, 0});
      }
    }
    Coef(frame, 0, 0, 3, 3) = centre;
    const auto run = RunRlc(frame, 1000, LayerPlan{{0.5f, 0.5f}, {0.248f, 0.752f}});
    const std::vector<int> eightOnes(8, 1);   // 6 has the bit of value 2 ...
    const std::vector<int> eightZeros(8, 0);  // ... not that of value 1
    ExpectStream(run, {{2,
                        {
                            {{0, 1, 0, 0}, BlockDecisions(ring), {}, {}},
                            {{1, 0, 0}, BlockDecisions({}, ringPositions), eightOnes, {}},
                            {{1, 0, 0}, {}, eightZeros, {}},
                        }},
                       {0, {{{1, 0, 0, 0}, {}, {}, {centre < 0 ? 1 : 0}}}}});
    EXPECT_EQ(Coef(frame, 0, 0, 3, 3), centre < 0 ? -SignificanceMark : SignificanceMark);
  }
}

// Layer 1's largest value needs a 5-bit exponent: the run stops with the
// stream holding layer 0 alone (all zeros: exponent 0, four block flags).
TEST(CFrameletRlcEncStreamTest, ExponentErrorStopsBeforeTheLayerFieldIsCoded) {
  CFrameDWT frame(16, 16, 1, 0.0f, 18);
  Coef(frame, 0, 1, 1, 1) = 70000.0f;
  const auto run = RunRlc(frame, 1000, LayerPlan{{0.5f, 0.5f}, {0.248f, 0.752f}});
  EXPECT_NE(run.error, "");
  ExpectStream(run, {{0, {{{1, 0, 0, 0}, {}, {}, {}}}}});
}

}  // namespace
}  // namespace quarlo
