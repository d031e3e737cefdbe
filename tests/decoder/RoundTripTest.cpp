// Encode with the real coders, decode, and compare: what each kind gives back
// at full budget, falling error over a budget sweep, exact budget mirroring,
// and prefixes of every length.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "DecodeFixture.h"
#include "base/QuarloError.h"

namespace quarlo {
namespace {

using decode_testing::Decode;
using decode_testing::Encode;
using decode_testing::Frame;
using decode_testing::Layers;
using decode_testing::MakeFrame;
using decode_testing::MeanSquaredError;
using decode_testing::SameValues;
using decode_testing::Shape;
using decode_testing::TopExponent;

constexpr int kFullBudget = 1 << 24;

// What a kind gives back for v at full budget (docs/decoding.md, "What comes back"),
// written from the coders' decision rules, not from the decoder.
double FullBudgetValue(int kind, float v, int topExponent) {
  const double a = std::fabs(static_cast<double>(v));
  const double m = std::floor(a + 0.5);  // rounded magnitude M
  const double t0 = std::ldexp(1.0, topExponent);
  double r = 0;
  switch (kind) {
    case 1:
    case 7:  // rounded significance and refinement: M, saturating at 2 T0 - 1
      r = std::min(m, 2 * t0 - 1);
      break;
    case 0: {  // |v| >= T decides significance, refinement rounds
      if (a < 1) break;
      const double t = std::ldexp(1.0, static_cast<int>(std::floor(std::log2(a))));
      if (t == 1) {
        r = 1.5;
        break;
      }
      const double mm = std::min(m, 2 * t - 1);
      r = mm == t ? t + 0.25 : mm == 2 * t - 1 ? 2 * t - 0.75 : mm;
      break;
    }
    case 8:  // planes from the largest M down to 1: M itself
      r = m;
      break;
    case 6:  // decisions stop before the last plane: M of 1 is never coded
      r = m >= 2 ? m : 0;
      break;
  }
  return v < 0 ? -r : r;
}

ChunkPayload EncodeKind(const Frame& f, int kind, int budget) {
  // The layered kinds with one layer over every coefficient.
  return Encode(f, kind, budget, Layers({100}, {100}));
}

// The budget the stream was coded with, as a param.asc beside it gives it.
DecodeOptions WithBudget(int budget) {
  DecodeOptions o;
  o.budget = budget;
  return o;
}

class FullBudget : public ::testing::TestWithParam<std::tuple<int, Shape>> {};

TEST_P(FullBudget, GivesBackWhatTheReadmeStates) {
  const auto [kind, shape] = GetParam();
  struct Geometry {
    int w, h, l;
  };
  for (const Geometry g : {Geometry{8, 8, 2}, Geometry{32, 16, 2}, Geometry{96, 48, 3}, Geometry{64, 64, 5}}) {
    const Frame f = MakeFrame(g.w, g.h, g.l, shape, static_cast<uint32_t>(g.w * 31 + g.l));
    const DecodeResult r = Decode(EncodeKind(f, kind, kFullBudget), WithBudget(kFullBudget));
    ASSERT_TRUE(r.note.empty()) << r.note;
    EXPECT_EQ(r.reason, CDecodeLimit::Reason::kNone) << "ran to the natural end";
    const int e = TopExponent(f);
    EXPECT_EQ(r.planesCompleted, e + 1);
    int wrong = 0;
    for (size_t i = 0; i < f.values.size(); ++i) {
      const double expected = FullBudgetValue(kind, f.values[i], e);
      if (static_cast<float>(expected) != (*r.frame)[i] && ++wrong <= 3) {
        ADD_FAILURE() << g.w << "x" << g.h << " L=" << g.l << " at " << i << ": v=" << f.values[i] << " expected "
                      << expected << " got " << (*r.frame)[i];
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, FullBudget,
                         ::testing::Combine(::testing::Values(0, 1, 6, 7, 8),
                                            ::testing::Values(Shape::kPhoto, Shape::kUniform, Shape::kSparse,
                                                              Shape::kHalves)));

TEST(FullBudgetKind1, SaturatesAtTwiceTheFirstThreshold) {
  // 1023.6 truncates to 1023, so T0 = 512, and rounds to 1024 = 2 T0.
  Frame f = MakeFrame(16, 16, 2, Shape::kUniform, 7);
  f.values[5] = 1023.6f;
  f.values[6] = -1023.5f;
  const DecodeResult r = Decode(Encode(f, 1, kFullBudget));
  EXPECT_EQ((*r.frame)[5], 1023.0f);
  EXPECT_EQ((*r.frame)[6], -1023.0f);
}

class BudgetSweep : public ::testing::TestWithParam<int> {};

TEST_P(BudgetSweep, ErrorFallsAndBudgetsAreMirroredExactly) {
  const int kind = GetParam();
  const Frame f = MakeFrame(64, 64, 3, Shape::kPhoto, 11);
  const ChunkPayload big = EncodeKind(f, kind, kFullBudget);
  double previous = INFINITY;
  for (double b = 24; b < 1.6 * static_cast<double>(big.bytes.size()); b *= 1.6) {
    const int budget = static_cast<int>(b);
    const ChunkPayload small = EncodeKind(f, kind, budget);
    const DecodeResult own = Decode(small, WithBudget(budget));
    const double mse = MeanSquaredError(f, *own.frame);
    EXPECT_LT(mse, previous) << "budget " << budget;
    previous = mse;
    // The big stream decoded with this budget stops exactly where this
    // budget's own run stopped.
    const DecodeResult fromBig = Decode(big, WithBudget(budget));
    EXPECT_TRUE(SameValues(*fromBig.frame, *own.frame)) << "budget " << budget;
    EXPECT_EQ(fromBig.planesCompleted, own.planesCompleted);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, BudgetSweep, ::testing::Values(0, 1, 6, 7, 8));

// Every decoded value agrees in sign with its coefficient and lies within
// the interval that produced it: what garbage from a wrong symbol breaks.
void ExpectCoarserVersion(const Frame& f, const CDecodedFrame& d, const std::string& what) {
  int bad = 0;
  for (size_t i = 0; i < f.values.size(); ++i) {
    const double got = d[i];
    if (got == 0) continue;
    const double v = f.values[i];
    const bool ok = (got > 0) == (v > 0) && std::fabs(std::fabs(got) - std::fabs(v)) <= std::fabs(got) / 2 + 1e-3;
    if (!ok && ++bad <= 3) ADD_FAILURE() << what << ": at " << i << " v=" << v << " decoded " << got;
  }
  EXPECT_EQ(bad, 0) << what;
}

class Prefixes : public ::testing::TestWithParam<int> {};

TEST_P(Prefixes, EveryLengthDecodesToACoarserFrame) {
  const int kind = GetParam();
  const Frame f = MakeFrame(32, 32, 2, Shape::kPhoto, 3);
  const int budget = 400;
  const ChunkPayload p = EncodeKind(f, kind, budget);
  const DecodeResult whole = Decode(p, WithBudget(budget));
  double shorterMse = INFINITY;
  for (uint64_t n = 0; n <= p.bytes.size(); ++n) {
    DecodeOptions o = WithBudget(budget);
    o.bytes = n;
    if (n * 8 < (kind == 0 || kind == 1 ? 78u : 81u)) {  // the header is not all there
      EXPECT_THROW(Decode(p, o), QuarloError) << n;
      continue;
    }
    const DecodeResult r = Decode(p, o);
    ExpectCoarserVersion(f, *r.frame, "kind " + std::to_string(kind) + " bytes " + std::to_string(n));
    // A longer prefix never has a noticeably larger error than a shorter one:
    // one more refinement bit can move a single value off its coefficient.
    const double mse = MeanSquaredError(f, *r.frame);
    EXPECT_LE(mse, shorterMse * 1.02 + 1e-9) << n;
    shorterMse = std::min(shorterMse, mse);
    EXPECT_LE(r.bytesRead, n);
  }
  DecodeOptions all = WithBudget(budget);
  all.bytes = p.bytes.size();
  EXPECT_TRUE(SameValues(*Decode(p, all).frame, *whole.frame));
}

INSTANTIATE_TEST_SUITE_P(Kinds, Prefixes, ::testing::Values(0, 1, 6, 7));

}  // namespace
}  // namespace quarlo

namespace quarlo {
namespace {

// Without their budget the zero-tree kinds and a one-layer kind 7 stop where
// the chunk's end shows the encoder may have stopped: never past the exact
// stop, so the frame is a coarser version, and nearly always at it. A budget
// larger than the stream's ends at the same place, after a second pass, and
// says so.
TEST(EndOfData, FoundWithoutTheBudgetAndPastALargerOne) {
  const Frame f = MakeFrame(32, 32, 2, Shape::kPhoto, 5);
  int exact = 0;
  int cases = 0;
  for (const int kind : {0, 1, 7}) {
    for (int budget = 0; budget < 600; budget += 37) {
      const ChunkPayload p = EncodeKind(f, kind, budget);
      const DecodeResult withBudget = Decode(p, WithBudget(budget));
      const DecodeResult without = Decode(p);
      const DecodeResult past = Decode(p, WithBudget(budget + 1000));
      const std::string what = "kind " + std::to_string(kind) + " budget " + std::to_string(budget);
      ExpectCoarserVersion(f, *without.frame, what);
      EXPECT_GE(MeanSquaredError(f, *without.frame), MeanSquaredError(f, *withBudget.frame)) << what;
      EXPECT_TRUE(SameValues(*past.frame, *without.frame)) << what;
      EXPECT_TRUE(withBudget.note.empty()) << what;
      EXPECT_NE(past.note.find("ends before budget"), std::string::npos) << what << ": " << past.note;
      exact += SameValues(*without.frame, *withBudget.frame) ? 1 : 0;
      ++cases;
    }
  }
  RecordProperty("exact_stops", std::to_string(exact) + " of " + std::to_string(cases));
  EXPECT_GE(exact, cases * 9 / 10) << "the chunk's end found the exact stop in " << exact << " of " << cases;
}

}  // namespace
}  // namespace quarlo
