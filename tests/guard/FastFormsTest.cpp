// The fast forms of the speed work against their plain references on random
// and edge inputs: the SPIHT coder's cell classes against the significance
// test on the value, the subtree maxima's threshold widths, and the list
// sweep against the plain walk of a linked list.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "base/RoundedMagnitude.h"
#include "geometry/CZeroTree.h"
#include "geometry/CZtList.h"
#include "zerotree/CZtSPIHTEnc.h"
#include "zerotree/CZtSubtreeMaxima.h"

namespace quarlo {
namespace {

// Values around every power of two and half-integer up to 2^31, plus random
// bit patterns of magnitude below 2^31.
std::vector<float> EdgeAndRandomValues() {
  // clang-format off
  std::vector<float> values = {0.0f, -0.0f, 0.5f, -0.5f, 0.49999997f, 1.5f, 2.5f, 16777216.0f, 16777218.0f,
                               2147483520.0f, -2147483520.0f, std::numeric_limits<float>::quiet_NaN(),
                               std::numeric_limits<float>::denorm_min()};
  // clang-format on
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
    if (RoundedWidthFast(v) != RoundedWidth(v)) ++disagreements;
    if (((c & CZtSPIHTEnc::kPositiveBit) != 0) != (v > 0.0f)) ++disagreements;
    for (int t = 0; t <= 30; ++t) {
      const int32_t T = int32_t{1} << t;
      const bool fast = (c & CZtSPIHTEnc::kWidthBits) >= ThresholdWidth(T);
      if (fast != IsSignificant(v, T)) ++disagreements;
    }
  }
  EXPECT_EQ(disagreements, 0);
}

// The columns of a list's entries in order.
std::vector<int> Columns(const CZtList<ZtPoint>& list) {
  std::vector<int> cols;
  for (const ZtPoint& p : list) cols.push_back(p.col);
  return cols;
}

// The sweep against the plain form of the walk it stands for: a list of
// columns with entries erased where they are dropped and appended at the end.
TEST(FastForms, SweepKeepsWhatALinkedWalkKeeps) {
  std::mt19937 engine(7);
  using Sweep = CZtList<ZtPoint>::Sweep;
  for (int trial = 0; trial < 100; ++trial) {
    std::vector<int> plain;
    CZtList<ZtPoint> swept(8192);
    const int n = static_cast<int>(engine() % 200) + 1;
    for (int i = 0; i < n; ++i) {
      plain.push_back(i);
      swept.Append({i, 0, 1});
    }
    // Several passes of one random script of drops, appends and stops.
    for (int pass = 0; pass < 3; ++pass) {
      const uint32_t seed = static_cast<uint32_t>(engine());
      std::mt19937 rngPlain(seed);
      std::mt19937 rngSwept(seed);
      std::vector<int> seenPlain;
      std::vector<int> seenSwept;
      const auto decide = [](std::mt19937& rng, size_t seen) {
        const uint32_t pick = static_cast<uint32_t>(rng() % 8);
        return pick < 3                  ? Sweep::kDrop
               : pick == 3               ? Sweep::kKeep
               : pick == 7 && seen > 300 ? Sweep::kStop
                                         : Sweep::kKeep;
      };
      const auto appended = [](int col) { return col + 1000 > 8191 ? 0 : col + 1000; };
      bool stopPlain = false;
      for (size_t i = 0; i < plain.size();) {
        const int col = plain[i];
        seenPlain.push_back(col);
        const Sweep step = decide(rngPlain, seenPlain.size());
        if (rngPlain() % 4 == 0 && plain.size() < 8000) plain.push_back(appended(col));
        if (step == Sweep::kStop) {
          stopPlain = true;
          break;
        }
        if (step == Sweep::kDrop) {
          plain.erase(plain.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
          ++i;
        }
      }
      const bool stopSwept = swept.SweepAhead(
          5, [](const ZtPoint&) {},
          [&](ZtPoint& p) {
            seenSwept.push_back(p.col);
            const Sweep step = decide(rngSwept, seenSwept.size());
            if (rngSwept() % 4 == 0 && swept.Count() < 8000) swept.Append({appended(p.col), 1, 2});
            return step;
          });
      ASSERT_EQ(stopPlain, stopSwept) << "trial " << trial << " pass " << pass;
      ASSERT_EQ(seenPlain, seenSwept) << "trial " << trial << " pass " << pass;
      ASSERT_EQ(plain, Columns(swept)) << "trial " << trial << " pass " << pass;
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
