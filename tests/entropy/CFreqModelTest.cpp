// The Fenwick frequency model against its reference vectors and a plain array.
#include "model/CFreqModel.h"

#include <gtest/gtest.h>

#include <numeric>
#include <random>
#include <vector>

namespace quarlo {
namespace {

// Rebuilds the plain counts through Frequency, so the tests compare what the model says and not
// how its tree is laid out.
std::vector<int> Counts(const CFreqModel& m) {
  std::vector<int> f;
  for (int i = 0; i < m.size; ++i) f.push_back(m.Frequency(i));
  return f;
}

// Size 256 lies above the limit of 100, and Init must still leave each count at one: the limit
// acts on later updates, not on the start.
TEST(CFreqModel, InitGivesEveryCountOne) {
  for (const int n : {1, 2, 3, 4, 7, 8, 9, 256}) {
    SCOPED_TRACE(n);
    CFreqModel m;
    m.Init(n, 100);
    EXPECT_EQ(m.size, n);
    EXPECT_EQ(m.total, n);
    EXPECT_EQ(m.limit, 100);
    // Cumulative(i) includes symbol i, so the empty prefix below symbol 0 is asked for as -1.
    EXPECT_EQ(m.Cumulative(-1), 0);
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(m.Cumulative(i), i + 1);
      EXPECT_EQ(m.Frequency(i), 1);
      EXPECT_EQ(m.FindSymbol(i), i);
    }
  }
}

TEST(CFreqModel, ReinitKeepsTheCountsWhenTheSizeIsUnchanged) {
  CFreqModel m;
  m.Init(5, 10);
  // The address is kept to show that a second Init of the same size refills the array it has.
  const int* const first = m.counts.get();
  m.Add(7, 3);
  m.Add(2, 0);
  m.Init(5, 20);
  EXPECT_EQ(m.counts.get(), first);
  EXPECT_EQ(Counts(m), (std::vector<int>{1, 1, 1, 1, 1}));
  EXPECT_EQ(m.total, 5);
  EXPECT_EQ(m.limit, 20);
  m.Init(3, 20);  // a new size gets its own counts
  EXPECT_EQ(Counts(m), (std::vector<int>{1, 1, 1}));
}

TEST(CFreqModel, RescaleHalvesOnlyOnceTotalPassesTheLimit) {
  CFreqModel m;
  m.Init(2, 256);
  // The total starts at 2 and the last of these calls sees 256, which is not above the limit, so
  // nothing is halved yet.
  for (int i = 0; i < 255; ++i) m.AddWithRescale(1, 1);
  EXPECT_EQ(Counts(m), (std::vector<int>{1, 256}));
  EXPECT_EQ(m.total, 257);
  m.AddWithRescale(1, 1);  // 257 > 256: halve to (1, 128), then add
  EXPECT_EQ(Counts(m), (std::vector<int>{1, 129}));
  EXPECT_EQ(m.total, 130);
}

TEST(CFreqModel, HalveRoundsUpAndKeepsZero) {
  CFreqModel m;
  m.Init(4, 100);
  m.Add(1, 1);
  m.Add(2, 2);
  // The negative delta takes symbol 3 from one to zero.
  m.Add(-1, 3);
  ASSERT_EQ(Counts(m), (std::vector<int>{1, 2, 3, 0}));
  // Each count drops by half of itself rounded down: 3 - 1 = 2, 1 - 0 = 1, and 0 stays 0.
  m.Halve();
  EXPECT_EQ(Counts(m), (std::vector<int>{1, 1, 2, 0}));
  EXPECT_EQ(m.total, 4);
  EXPECT_EQ(m.FindSymbol(3), 2);  // a count of 0 is never found
}

// Random Add, AddWithRescale and Halve sequences against a plain count array.
TEST(CFreqModel, MatchesAPlainPrefixSum) {
  std::mt19937 rng(20240611);
  for (const int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 31, 256}) {
    SCOPED_TRACE(n);
    CFreqModel m;
    // The limit starts 40 above the total, so halving comes up again and again within the 3000
    // steps.
    m.Init(n, 40 + n);
    std::vector<int> ref(static_cast<size_t>(n), 1);
    std::uniform_int_distribution<int> pick(0, n - 1);
    for (int step = 0; step < 3000; ++step) {
      const int op = static_cast<int>(rng() % 20);
      const int i = pick(rng);
      if (op == 0) {
        m.Halve();
        for (int& f : ref) f -= f / 2;
      } else if (op < 4) {
        const int delta = static_cast<int>(rng() % 5);
        m.Add(delta, i);
        ref[i] += delta;
      } else {
        // The limit is tested before the increment, as in AddWithRescale; Add does not rescale at
        // all.
        if (std::accumulate(ref.begin(), ref.end(), 0) > m.limit) {
          for (int& f : ref) f -= f / 2;
        }
        m.AddWithRescale(1, i);
        ref[i] += 1;
      }
      ASSERT_EQ(m.total, std::accumulate(ref.begin(), ref.end(), 0));
      int sum = 0;
      for (int s = 0; s < n; ++s) {
        ASSERT_EQ(m.Frequency(s), ref[s]) << "symbol " << s << " step " << step;
        // Tries each target in the symbol's range, both ends included; a count of zero gives an
        // empty range.
        for (int t = sum; t < sum + ref[s]; ++t) ASSERT_EQ(m.FindSymbol(t), s) << "target " << t;
        sum += ref[s];
        ASSERT_EQ(m.Cumulative(s), sum);
      }
    }
  }
}

}  // namespace
}  // namespace quarlo
