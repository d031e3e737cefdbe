// The fast forms of the speed work against their plain references on random
// and edge inputs: the SPIHT coder's cell classes against the significance
// test on the value, the subtree maxima's threshold widths, and the list
// walk with look-ahead against the plain walk.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "geometry/CZeroTree.h"
#include "geometry/CZtList.h"
#include "zerotree/CZtSPIHTEnc.h"
#include "zerotree/CZtSubtreeMaxima.h"

namespace quarlo {
namespace {

// Values around every power of two and half-integer up to 2^31, plus random
// bit patterns of magnitude below 2^31.
std::vector<float> EdgeAndRandomValues() {
  std::vector<float> values = {0.0f, -0.0f, 0.5f, -0.5f, 0.49999997f, 1.5f, 2.5f, 16777216.0f, 16777218.0f,
                               2147483520.0f, -2147483520.0f, std::numeric_limits<float>::quiet_NaN(),
                               std::numeric_limits<float>::denorm_min()};
  for (int e = 0; e <= 30; ++e) {
    const float p = std::ldexp(1.0f, e);
    for (const float base : {p, p - 0.5f, p + 0.5f}) {
      values.push_back(std::nextafter(base, 0.0f));
      values.push_back(base);
      values.push_back(std::nextafter(base, 3e9f));
    }
  }
  std::mt19937 engine(11);
  while (values.size() < 400000) {
    const float v = std::bit_cast<float>(static_cast<uint32_t>(engine()));
    if (std::fabs(v) < 2147483648.0f) values.push_back(v);
  }
  return values;
}

TEST(FastForms, CellClassAnswersTheSignificanceTest) {
  int disagreements = 0;
  for (const float v : EdgeAndRandomValues()) {
    const uint8_t c = CZtSPIHTEnc::CellClass(v);
    if (CZtSPIHTEnc::RoundedWidthFast(v) != CZtSubtreeMaxima::RoundedWidth(v)) ++disagreements;
    if (((c & CZtSPIHTEnc::kPositiveBit) != 0) != (v > 0.0f)) ++disagreements;
    for (int t = 0; t <= 30; ++t) {
      const int32_t T = int32_t{1} << t;
      const bool fast = (c & CZtSPIHTEnc::kWidthBits) >= CZtSubtreeMaxima::WidthOf(T);
      if (fast != IsSignificant(v, T)) ++disagreements;
    }
  }
  EXPECT_EQ(disagreements, 0);
}

// The same n level-1 points, columns 0..n-1, into both lists.
void FillBoth(CZtList<ZtPoint>& a, CZtList<ZtPoint>& b, int n) {
  for (int i = 0; i < n; ++i) {
    a.Append({i, 0, 1});
    b.Append({i, 0, 1});
  }
}

TEST(FastForms, WalkAheadVisitsWhatTheWalkVisits) {
  std::mt19937 engine(5);
  for (int trial = 0; trial < 50; ++trial) {
    // The same script of removals and appends on two lists, one walked plainly.
    CZtList<ZtPoint> plain(4096);
    CZtList<ZtPoint> ahead(4096);
    FillBoth(plain, ahead, static_cast<int>(engine() % 200) + 1);
    const uint32_t seed = static_cast<uint32_t>(engine());
    const auto script = [](CZtList<ZtPoint>& list, std::mt19937& rng, std::vector<int>& seen) {
      return [&list, &rng, &seen](ZtPoint& p) {
        seen.push_back(p.col);
        const uint32_t pick = static_cast<uint32_t>(rng() % 8);
        if (pick < 3) list.Remove(p);
        if (pick == 3 && list.Count() < 4000) list.Append({p.col + 1000 > 8191 ? 0 : p.col + 1000, 1, 2});
        return pick == 7 && seen.size() > 300;
      };
    };
    std::vector<int> seenPlain;
    std::vector<int> seenAhead;
    std::vector<int> looked;
    std::mt19937 rngPlain(seed);
    std::mt19937 rngAhead(seed);
    const bool stopPlain = plain.Walk(script(plain, rngPlain, seenPlain));
    const bool stopAhead = ahead.WalkAhead(
        7, [&looked](const ZtPoint& p) { looked.push_back(p.level); }, 3, [](const ZtPoint&) {},
        script(ahead, rngAhead, seenAhead));
    EXPECT_EQ(stopPlain, stopAhead);
    EXPECT_EQ(seenPlain, seenAhead);
    EXPECT_EQ(plain.Count(), ahead.Count());
    for (const int level : looked) EXPECT_TRUE(level == kZtRemoved || level == 1 || level == 2);
  }
}

// The live entries of a list in order, as a plain walk sees them.
std::vector<int> LiveColumns(CZtList<ZtPoint>& list) {
  std::vector<int> cols;
  list.Walk([&cols](ZtPoint& p) {
    cols.push_back(p.col);
    return false;
  });
  return cols;
}

TEST(FastForms, SweepKeepsWhatTheWalkKeeps) {
  std::mt19937 engine(7);
  using Sweep = CZtList<ZtPoint>::Sweep;
  for (int trial = 0; trial < 100; ++trial) {
    CZtList<ZtPoint> plain(8192);
    CZtList<ZtPoint> swept(8192);
    FillBoth(plain, swept, static_cast<int>(engine() % 200) + 1);
    // Several passes of one random script of drops, appends and stops.
    for (int pass = 0; pass < 3; ++pass) {
      const uint32_t seed = static_cast<uint32_t>(engine());
      std::mt19937 rngPlain(seed);
      std::mt19937 rngSwept(seed);
      std::vector<int> seenPlain;
      std::vector<int> seenSwept;
      const auto decide = [](std::mt19937& rng, size_t seen) {
        const uint32_t pick = static_cast<uint32_t>(rng() % 8);
        return pick < 3 ? Sweep::kDrop : pick == 3 ? Sweep::kKeep : pick == 7 && seen > 300 ? Sweep::kStop : Sweep::kKeep;
      };
      const auto appended = [](int col) { return ZtPoint(col + 1000 > 8191 ? 0 : col + 1000, 1, 2); };
      const bool stopPlain = plain.Walk([&](ZtPoint& p) {
        seenPlain.push_back(p.col);
        const Sweep step = decide(rngPlain, seenPlain.size());
        if (rngPlain() % 4 == 0 && plain.Count() < 8000) plain.Append(appended(p.col));
        if (step == Sweep::kDrop) plain.Remove(p);
        return step == Sweep::kStop;
      });
      const bool stopSwept = swept.SweepAhead(
          5, [](const ZtPoint&) {},
          [&](ZtPoint& p) {
            seenSwept.push_back(p.col);
            const Sweep step = decide(rngSwept, seenSwept.size());
            if (rngSwept() % 4 == 0 && swept.Count() < 8000) swept.Append(appended(p.col));
            return step;
          });
      ASSERT_EQ(stopPlain, stopSwept) << "trial " << trial << " pass " << pass;
      ASSERT_EQ(seenPlain, seenSwept) << "trial " << trial << " pass " << pass;
      ASSERT_EQ(LiveColumns(plain), LiveColumns(swept)) << "trial " << trial << " pass " << pass;
    }
  }
}

TEST(FastForms, ValueReachAnswersTheSignificanceTest) {
  int disagreements = 0;
  for (const float v : EdgeAndRandomValues()) {
    for (int t = 0; t <= 30; ++t) {
      const int32_t T = int32_t{1} << t;
      if (CZtSPIHTEnc::Reaches(v, T - 0.5) != IsSignificant(v, T)) ++disagreements;
    }
  }
  EXPECT_EQ(disagreements, 0);
}

}  // namespace
}  // namespace quarlo
