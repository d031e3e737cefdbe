// Kind 8 through the real encoder and decoder on generated frames: exact
// values at full budget, and at every budget of a sweep and every prefix,
// values inside the intervals the decisions up to the stop imply, with the
// stop mirrored exactly from a longer stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "DecodeFixture.h"
#include "base/FloorLog2.h"
#include "base/QuarloError.h"

namespace quarlo {
namespace {

using decode_testing::Decode;
using decode_testing::Encode;
using decode_testing::Frame;
using decode_testing::SameValues;

constexpr int kKind = 8;
constexpr int kFullBudget = 1 << 24;
constexpr uint64_t kHeaderBits = 78;
// The largest float below 2^31, the largest magnitude a frame may hold.
constexpr float kLargestMagnitude = 2147483520.0f;
constexpr Kind8Reconstruction kRules[] = {Kind8Reconstruction::kFixed, Kind8Reconstruction::kAdaptive,
                                          Kind8Reconstruction::kMiddle};

enum class Values { kZero, kSpike, kLargest, kPhoto, kHalves };

const char* Name(Values v) {
  switch (v) {
    case Values::kZero:
      return "zero";
    case Values::kSpike:
      return "spike";
    case Values::kLargest:
      return "largest";
    case Values::kPhoto:
      return "photo";
    case Values::kHalves:
      return "halves";
  }
  return "?";
}

struct Case {
  int width, height, levels;
  Values values;
};

// Level (0 finest, levels the approximation) of layout position (x, y).
int FrameLevel(int x, int y, int width, int height, int levels) {
  for (int l = 0; l < levels; ++l) {
    if (x >= (width >> (l + 1)) || y >= (height >> (l + 1))) return l;
  }
  return levels;
}

Frame Make(const Case& c, uint32_t seed) {
  Frame f{c.width, c.height, c.levels, std::vector<float>(static_cast<size_t>(c.width) * c.height, 0.0f)};
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      const int level = FrameLevel(x, y, c.width, c.height, c.levels);
      const float sign = unit(rng) < 0.5f ? -1.0f : 1.0f;
      float v = 0;
      switch (c.values) {
        case Values::kZero:
        case Values::kSpike:
          break;
        case Values::kLargest:
          v = sign * std::ldexp(unit(rng), static_cast<int>(unit(rng) * 31));
          break;
        case Values::kPhoto:
          v = level == c.levels ? 100.0f + 800.0f * unit(rng)
                                : sign * -2.0f * static_cast<float>(1 << level) * std::log(1.0f - 0.999f * unit(rng));
          break;
        case Values::kHalves:
          v = sign * std::floor(unit(rng) * 24.0f) / 2.0f;
          break;
      }
      f.values[static_cast<size_t>(y) * c.width + x] = v;
    }
  }
  const size_t somewhere = rng() % f.values.size();
  if (c.values == Values::kSpike) f.values[somewhere] = -77.3f;
  if (c.values == Values::kLargest) f.values[somewhere] = (somewhere & 1) != 0 ? kLargestMagnitude : -kLargestMagnitude;
  // A largest magnitude that rounds up to the next power of two: the first
  // threshold must come from M, not from the truncated magnitude.
  if (c.values == Values::kPhoto) f.values[somewhere] = -1023.6f;
  return f;
}

const Case kCases[] = {
    {8, 8, 1, Values::kPhoto},     {8, 8, 2, Values::kHalves},     {16, 8, 1, Values::kSpike},
    {8, 32, 2, Values::kLargest},  {32, 64, 3, Values::kPhoto},    {64, 32, 4, Values::kHalves},
    {64, 64, 5, Values::kZero},    {64, 64, 5, Values::kLargest},  {128, 128, 6, Values::kPhoto},
    {256, 128, 6, Values::kSpike}, {256, 256, 6, Values::kHalves},
};

uint32_t M(float v) { return static_cast<uint32_t>(std::floor(std::fabs(static_cast<double>(v)) + 0.5)); }

std::string Label(const Case& c) {
  return std::to_string(c.width) + "x" + std::to_string(c.height) + " L" + std::to_string(c.levels) + " " +
         Name(c.values);
}

DecodeOptions WithBudget(int budget) {
  DecodeOptions o;
  o.budget = budget;
  return o;
}

// Whether the decoded frame is one a stop inside the plane of threshold t
// leaves: planes above t all coded, so every coefficient with M >= 2t is
// significant and lies in an interval of its M at least that fine (width 2t
// from plane 2t, or t once refined at t); one found at t lies in
// [t - 1/2, 2t - 1/2); nothing with M < t is significant; signs are right.
bool FitsPlane(const Frame& f, const CDecodedFrame& d, uint64_t t, std::string& why) {
  for (size_t i = 0; i < f.values.size(); ++i) {
    const uint64_t m = M(f.values[i]);
    const double got = d[i];
    if (got == 0) {
      if (m >= 2 * t) {
        why = "index " + std::to_string(i) + " with M = " + std::to_string(m) + " is not significant";
        return false;
      }
      continue;
    }
    const uint64_t w = m >= 2 * t ? 2 * t : t;
    const double low = static_cast<double>(m & ~(w - 1)) - 0.5;
    const bool sign = (got < 0) == (f.values[i] < 0);
    const double a = std::fabs(got);
    if (m < t || !sign || a < low || a >= low + static_cast<double>(w)) {
      why = "index " + std::to_string(i) + ": v = " + std::to_string(f.values[i]) + " decoded " + std::to_string(got);
      return false;
    }
  }
  return true;
}

void ExpectInsideIntervals(const Frame& f, const CDecodedFrame& d, const std::string& what) {
  std::string why;
  std::string first;
  for (uint64_t t = 1; t <= (uint64_t{1} << 31); t *= 2) {
    if (FitsPlane(f, d, t, why)) return;
    if (t == 1) first = why;
  }
  ADD_FAILURE() << what << ": no plane leaves this frame; at plane 1: " << first;
}

class Kind8RoundTrip : public ::testing::TestWithParam<Case> {};

TEST_P(Kind8RoundTrip, FullBudgetGivesBackSignTimesMUnderEveryRule) {
  const Case c = GetParam();
  const Frame f = Make(c, 1);
  const ChunkPayload p = Encode(f, kKind, kFullBudget);
  uint32_t top = 0;
  for (const float v : f.values) top = std::max(top, M(v));
  for (const Kind8Reconstruction rule : kRules) {
    DecodeOptions o = WithBudget(kFullBudget);
    o.reconstruction = rule;
    const DecodeResult r = Decode(p, o);
    EXPECT_EQ(r.header.kind, kKind);
    EXPECT_EQ(r.header.exponent, FloorLog2(top)) << Label(c);
    EXPECT_EQ(r.planesCompleted, FloorLog2(top) + 1) << Label(c);
    int wrong = 0;
    for (size_t i = 0; i < f.values.size(); ++i) {
      const float expected = f.values[i] < 0 ? -static_cast<float>(M(f.values[i])) : static_cast<float>(M(f.values[i]));
      if ((*r.frame)[i] != expected && ++wrong <= 3) {
        ADD_FAILURE() << Label(c) << " index " << i << ": v " << f.values[i] << " decoded " << (*r.frame)[i];
      }
    }
    EXPECT_EQ(wrong, 0) << Label(c);
    // Without the budget, the chunk's end and the final flush agree only
    // where the coding ended.
    EXPECT_TRUE(SameValues(*Decode(p).frame, *r.frame)) << Label(c);
  }
}

// Under every rule: each places its values inside the intervals.
TEST_P(Kind8RoundTrip, EveryBudgetStopsInsideTheIntervalsAndMirrorsTheLongerStream) {
  const Case c = GetParam();
  const Frame f = Make(c, 2);
  const ChunkPayload full = Encode(f, kKind, kFullBudget);
  const int top = static_cast<int>(full.bytes.size());
  for (int budget = 0; budget <= top;) {
    const ChunkPayload own = Encode(f, kKind, budget);
    for (const Kind8Reconstruction rule : kRules) {
      const std::string what =
          Label(c) + " budget " + std::to_string(budget) + " rule " + std::to_string(static_cast<int>(rule));
      DecodeOptions o = WithBudget(budget);
      o.reconstruction = rule;
      const DecodeResult r = Decode(own, o);
      ExpectInsideIntervals(f, *r.frame, what);
      const DecodeResult fromFull = Decode(full, o);
      EXPECT_TRUE(SameValues(*fromFull.frame, *r.frame)) << what;
      EXPECT_EQ(fromFull.planesCompleted, r.planesCompleted) << what;
    }
    budget = std::max(budget + 1, budget * 5 / 4);
  }
}

TEST_P(Kind8RoundTrip, EveryPrefixDecodesInsideTheIntervals) {
  const Case c = GetParam();
  const Frame f = Make(c, 3);
  const int budget = static_cast<int>(f.values.size() / 4);
  const ChunkPayload p = Encode(f, kKind, budget);
  // Every length on the smaller frames, about 150 spread over the larger.
  const uint64_t step = std::max<uint64_t>(1, p.bytes.size() / 150);
  for (uint64_t n = 0; n <= p.bytes.size(); n += step) {
    DecodeOptions o = WithBudget(budget);
    o.bytes = n;
    if (n * 8 < kHeaderBits) {
      EXPECT_THROW(Decode(p, o), QuarloError) << n;
      continue;
    }
    const DecodeResult r = Decode(p, o);
    ExpectInsideIntervals(f, *r.frame, Label(c) + " bytes " + std::to_string(n));
    EXPECT_LE(r.bytesRead, n);
  }
}

// Without its budget the decoder stops where the chunk's end shows the
// encoder may have stopped: never past the exact stop, nearly always at it.
// A budget larger than the stream's ends at the same place, after a second
// pass, and says so.
TEST(Kind8EndOfData, FoundWithoutTheBudgetAndPastALargerOne) {
  const Case c{32, 32, 2, Values::kPhoto};
  const Frame f = Make(c, 5);
  int exact = 0;
  int cases = 0;
  // Budgets that stop the coding before its natural end.
  const int whole = static_cast<int>(Encode(f, kKind, kFullBudget).bytes.size());
  for (int budget = 0; budget + 24 < whole; budget += 23) {
    const ChunkPayload p = Encode(f, kKind, budget);
    const DecodeResult withBudget = Decode(p, WithBudget(budget));
    const DecodeResult without = Decode(p);
    const DecodeResult past = Decode(p, WithBudget(budget + 1000));
    const std::string what = "budget " + std::to_string(budget);
    ExpectInsideIntervals(f, *without.frame, what);
    EXPECT_TRUE(SameValues(*past.frame, *without.frame)) << what;
    EXPECT_TRUE(withBudget.note.empty()) << what;
    EXPECT_NE(past.note.find("ends before budget"), std::string::npos) << what << ": " << past.note;
    exact += SameValues(*without.frame, *withBudget.frame) ? 1 : 0;
    ++cases;
  }
  EXPECT_GE(exact, cases * 9 / 10) << "the chunk's end found the exact stop in " << exact << " of " << cases;
}

INSTANTIATE_TEST_SUITE_P(Frames, Kind8RoundTrip, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) {
                           std::string name = Label(param.param);
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

}  // namespace
}  // namespace quarlo
