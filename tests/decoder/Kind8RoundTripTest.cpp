// Kind 8 through the real encoder and decoder on generated frames: exact
// values at full budget, and at every budget of a sweep and every prefix,
// each value inside the interval its own decisions up to the stop imply, with
// the stop mirrored exactly from a longer stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>
#include <string>

#include "DecodeFixture.h"
#include "base/FloorLog2.h"
#include "base/QuarloError.h"
#include "decoder/DecodeMemory.h"
#include "geometry/CKind8Geometry.h"
#include "geometry/TKind8Coder.h"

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

// The traversal's side of the true values: it answers every decision from
// M (leaving the models alone, which no decision depends on), stops after a
// given number, and records per coefficient the exponent of the last plane
// that coded it (-1 while none did). What those decisions imply: M lies in
// [q w, (q + 1) w) for w = 2^exponent (found at T: T; each refinement halves
// it); nothing is known of the others.
class TruthSide final {
 public:
  TruthSide(const Frame& frameIn, const CKind8Geometry& g, uint64_t decisions)
      : frame(frameIn), geometry(g), left(decisions), below(g.Size()), last(g.Size(), -1) {
    // Offspring lie further along in raster order than their parent.
    std::vector<int> tree(g.Size());
    for (size_t i = g.Size(); i-- > 0;) {
      const int x = static_cast<int>(i % g.Width());
      const int y = static_cast<int>(i / g.Width());
      tree[i] = static_cast<int>(std::bit_width(M(frame.values[i])));
      if (!g.HasOffspring(x, y)) continue;
      for (int k = 0; k < 4; ++k) below[i] = std::max(below[i], tree[g.Index(2 * x + (k & 1), 2 * y + (k >> 1))]);
      tree[i] = std::max(tree[i], below[i]);
    }
  }

  bool Stop() { return left-- == 0; }
  template <class Model>
  int Significance(Model&, int x, int y, int tLog2) {
    return std::bit_width(M(frame.values[geometry.Index(x, y)])) > static_cast<unsigned>(tLog2);
  }
  template <class Model>
  int Sign(Model&, int x, int y) {
    return frame.values[geometry.Index(x, y)] < 0;
  }
  template <class Model>
  int SetA(Model&, int x, int y, int tLog2) {
    return below[geometry.Index(x, y)] > tLog2;
  }
  template <class Model>
  int SetB(Model&, int x, int y, int tLog2) {
    int widest = 0;
    for (int k = 0; k < 4; ++k) widest = std::max(widest, below[geometry.Index(2 * x + (k & 1), 2 * y + (k >> 1))]);
    return widest > tLog2;
  }
  template <class Model>
  int Refinement(Model&, Kind8Sig& s, int tLog2) {
    const size_t i = geometry.Index(s.x, s.y);
    last[i] = static_cast<int8_t>(tLog2);
    return (M(frame.values[i]) >> tLog2) & 1u;
  }
  uint32_t FoundMagnitude(int x, int y, int tLog2) {
    last[geometry.Index(x, y)] = static_cast<int8_t>(tLog2);
    return 0;
  }
  void PrefetchPoint(int, int) const {}
  void PrefetchSet(const Kind8Set&) const {}
  void PrefetchRefinement(const Kind8Sig&) const {}

  const std::vector<int8_t>& LastCodedPlanes() const { return last; }

 private:
  const Frame& frame;
  const CKind8Geometry& geometry;
  uint64_t left;
  std::vector<int> below;  // bit width of the largest M among the descendants
  std::vector<int8_t> last;
};

// Each value inside the interval that the decisions the decoder read imply
// for its coefficient, with its sign; 0 where they say nothing.
void ExpectInsideIntervals(const Frame& f, const DecodeResult& r, const std::string& what) {
  const CKind8Geometry geometry(f.width, f.height, f.levels);
  TruthSide side(f, geometry, r.decisions);
  TKind8Coder<TruthSide> truth(geometry, r.header.exponent, side, TKind8Coder<TruthSide>::kAnyDecisions);
  truth.Run();
  int wrong = 0;
  for (size_t i = 0; i < f.values.size(); ++i) {
    const int plane = side.LastCodedPlanes()[i];
    const double got = (*r.frame)[i];
    bool inside = got == 0;
    if (plane >= 0) {
      const uint64_t w = uint64_t{1} << plane;
      const double low = static_cast<double>(M(f.values[i]) / w * w) - 0.5;
      inside = (got < 0) == (f.values[i] < 0) && low <= std::fabs(got) && std::fabs(got) < low + static_cast<double>(w);
    }
    if (!inside && ++wrong <= 3) {
      ADD_FAILURE() << what << " index " << i << ": v " << f.values[i] << " last coded at 2^" << plane << ", decoded "
                    << got;
    }
  }
  EXPECT_EQ(wrong, 0) << what << " after " << r.decisions << " decisions";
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
      ExpectInsideIntervals(f, r, what);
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
    ExpectInsideIntervals(f, r, Label(c) + " bytes " + std::to_string(n));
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
    ExpectInsideIntervals(f, without, what);
    EXPECT_TRUE(SameValues(*past.frame, *without.frame)) << what;
    EXPECT_TRUE(withBudget.note.empty()) << what;
    EXPECT_NE(past.note.find("ends before budget"), std::string::npos) << what << ": " << past.note;
    exact += SameValues(*without.frame, *withBudget.frame) ? 1 : 0;
    ++cases;
  }
  EXPECT_GE(exact, cases * 9 / 10) << "the chunk's end found the exact stop in " << exact << " of " << cases;
}

// The cheapest decisions there are: a frame of zeros but for one value, its
// coarsest band of 2^20 coefficients listed whole. The coded stream stays
// inside the decisions its bits can reach, and its shortest prefixes, which
// reach fewer entries than that band holds, still decode inside the
// intervals (the lists then keep only what can be reached).
TEST(Kind8Reach, CheapestDecisionsStayWithinWhatTheirBitsReach) {
  const int side = 2048;
  Frame f{side, side, 1, std::vector<float>(size_t{side} * side, 0.0f)};
  f.values[1] = 1000.0f;
  const ChunkPayload p = Encode(f, kKind, kFullBudget);
  const DecodeResult whole = Decode(p);
  const uint64_t codedBits = 8 * p.bytes.size() - kHeaderBits;
  EXPECT_LE(whole.decisions, ReachableDecisions(codedBits))
      << whole.decisions << " decisions from " << codedBits << " bits";
  EXPECT_EQ((*whole.frame)[1], 1000.0f);

  const uint64_t coarsest = f.values.size() / 4;
  for (uint64_t n = (kHeaderBits + 7) / 8; ReachableDecisions(8 * n - kHeaderBits) < coarsest; ++n) {
    DecodeOptions o;
    o.bytes = n;
    ExpectInsideIntervals(f, Decode(p, o), "bytes " + std::to_string(n));
  }
}

INSTANTIATE_TEST_SUITE_P(Frames, Kind8RoundTrip, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) {
                           std::string name = Label(param.param);
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

}  // namespace
}  // namespace quarlo
