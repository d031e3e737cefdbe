// Kinds 6 and 7 with several quality layers: decoded as far as the stream
// carries what decoding needs, with one line saying where it stopped.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "DecodeFixture.h"
#include "framelet/FrameletLayers.h"

namespace quarlo {
namespace {

using decode_testing::Decode;
using decode_testing::Encode;
using decode_testing::Frame;
using decode_testing::Layers;
using decode_testing::LoadFrame;
using decode_testing::MakeFrame;
using decode_testing::MeanSquaredError;
using decode_testing::Shape;

constexpr int kFullBudget = 1 << 24;

// Each test passes the number it gave to Encode, since kind 6 and multi-layer kind 7 streams
// decode nothing past the header without it.
DecodeOptions WithBudget(int budget) {
  DecodeOptions o;
  o.budget = budget;
  return o;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Layout index of a band position in inp.dat: band 1 right of band 0,
// band 2 below it, band 3 diagonal.
size_t LayoutIndex(const Frame& f, const FrameletPos& p) {
  // A band measures the frame size shifted right by level + 1. In a 64 by 32 frame at level 1, w
  // is 16 and h is 8, so band 3 at x = 2, y = 1 lands on column 18, row 9: index 9 * 64 + 18 =
  // 594.
  const int w = f.width >> (p.level + 1);
  const int h = f.height >> (p.level + 1);
  const int x = (p.band & 1) != 0 ? w + p.x : p.x;
  const int y = p.band >= 2 ? h + p.y : p.y;
  return static_cast<size_t>(y) * static_cast<size_t>(f.width) + static_cast<size_t>(x);
}

// The sign of every decoded value agrees with its coefficient's.
void ExpectSignsAgree(const Frame& f, const CDecodedFrame& d) {
  for (size_t i = 0; i < f.values.size(); ++i) {
    // A decoded 0 has no sign to compare, so an all-zero frame passes.
    if (d[i] != 0) {
      EXPECT_EQ(d[i] > 0, f.values[i] > 0) << "at " << i;
    }
  }
}

TEST(Kind7Layers, FirstLayerCompleteThenTheUnrecordedThreshold) {
  const Frame f = MakeFrame(64, 32, 3, Shape::kPhoto, 21);
  // The first list gives the layers' shares of the coefficients, the second their shares of the
  // budget, in percent.
  const DecodeResult r = Decode(Encode(f, 7, kFullBudget, Layers({50, 50}, {40, 60})), WithBudget(kFullBudget));
  EXPECT_TRUE(Contains(r.note, "layer 0 of 2 decoded completely")) << r.note;
  EXPECT_TRUE(Contains(r.note, "does not record")) << r.note;
  // Layer 0's window: what a one-layer run gives back on it, 0 elsewhere.
  const auto dwt = LoadFrame(f);
  const float coefFractions[2] = {0.5f, 0.5f};
  const LayerWindow window = NextWindow(LayerWindow(), 0, 2, coefFractions, OrderTotal(*dwt, 2));
  std::vector<double> expected(f.values.size(), 0.0);
  for (const FrameletOrderEntry& e : dwt->OrderList()) {
    if (!window.Contains(e.order)) continue;
    const float v = f.values[LayoutIndex(f, e.pos)];
    // Magnitudes round half up before the sign returns: -2.5 gives 3, then -3.
    const double m = std::floor(std::fabs(static_cast<double>(v)) + 0.5);
    expected[LayoutIndex(f, e.pos)] = v < 0 ? -m : m;
  }
  for (size_t i = 0; i < f.values.size(); ++i) EXPECT_EQ((*r.frame)[i], static_cast<float>(expected[i])) << i;
}

TEST(Kind7Layers, WithoutTheBudgetNothingPastTheHeader) {
  const Frame f = MakeFrame(32, 32, 2, Shape::kPhoto, 22);
  // Two layers matter here: a one-layer kind 7 stream decodes without a budget, as EndOfData in
  // RoundTripTest.cpp shows.
  const DecodeResult r = Decode(Encode(f, 7, 300, Layers({50, 50}, {40, 60})));
  EXPECT_TRUE(Contains(r.note, "depends on the budget")) << r.note;
  EXPECT_EQ(r.planesCompleted, 0);
  for (size_t i = 0; i < f.values.size(); ++i) EXPECT_EQ((*r.frame)[i], 0.0f);
}

TEST(Kind7Layers, StopsWhereTheWholePercentageLetsLayerZeroEnd) {
  const Frame f = MakeFrame(32, 32, 2, Shape::kPhoto, 23);
  // 40.5 % is cut to 40 in the header: decoding stops at least where the
  // layer's true limit is, never past it.
  const DecodeResult r = Decode(Encode(f, 7, 300, Layers({50, 50}, {40.5f, 59.5f})), WithBudget(300));
  EXPECT_TRUE(Contains(r.note, "whole percentage 40 %")) << r.note;
  ExpectSignsAgree(f, *r.frame);
  // The sign check alone would accept a frame with nothing decoded.
  EXPECT_GT(r.planesCompleted, 0);
}

TEST(Kind6Layers, EveryLayerThatEndsByItselfIsDecoded) {
  const Frame f = MakeFrame(64, 64, 3, Shape::kPhoto, 24);
  const DecodeResult r = Decode(Encode(f, 6, kFullBudget, Layers({30, 30, 40}, {20, 30, 50})), WithBudget(kFullBudget));
  EXPECT_TRUE(r.note.empty()) << r.note;
  EXPECT_EQ(r.reason, CDecodeLimit::Reason::kNone) << "ran to the natural end";
  ExpectSignsAgree(f, *r.frame);
  double energy = 0;
  for (const float v : f.values) energy += static_cast<double>(v) * v;
  // energy / size is the mean squared error of an all-zero frame, so decoding must remove over
  // 99.9 % of it. The error need not be 0, because kind 6 never codes a coefficient whose rounded
  // magnitude is 1.
  EXPECT_LT(MeanSquaredError(f, *r.frame), 0.001 * energy / static_cast<double>(f.values.size()));
}

TEST(Kind6Layers, StopsInALayerWhoseEndTheBudgetDoesNotFix) {
  const Frame f = MakeFrame(64, 64, 3, Shape::kPhoto, 25);
  const DecodeResult r = Decode(Encode(f, 6, 500, Layers({30, 30, 40}, {20, 30, 50})), WithBudget(500));
  EXPECT_TRUE(Contains(r.note, "stopped in layer 0 of 3")) << r.note;
  // The note appears although 20 is already whole: the header keeps whole percentages, so the
  // decoder cannot tell 20 from 20.5.
  EXPECT_TRUE(Contains(r.note, "whole percentage 20 %")) << r.note;
  ExpectSignsAgree(f, *r.frame);
}

TEST(Kind6Layers, WithoutTheBudgetNothingPastTheHeader) {
  const Frame f = MakeFrame(32, 32, 2, Shape::kPhoto, 26);
  // One layer is enough to need the budget in kind 6, unlike kind 7.
  const DecodeResult r = Decode(Encode(f, 6, 300, Layers({100}, {100})));
  EXPECT_TRUE(Contains(r.note, "depends on the budget")) << r.note;
  EXPECT_EQ(r.planesCompleted, 0);
}

}  // namespace
}  // namespace quarlo
