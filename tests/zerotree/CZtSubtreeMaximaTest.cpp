// The subtree maxima against the recursive set tests they replace, on
// random pyramids of even and odd sizes.
#include "zerotree/CZtSubtreeMaxima.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "base/RoundedMagnitude.h"

namespace quarlo {
namespace {

// Sparse values, more of them on the finer levels, with exact halves and a
// NaN now and then.
void FillSparse(CZeroTree& tree, std::mt19937& engine) {
  // Draws from 0 to n - 1; n must not be 0, which holds for 1u << k as that is at least 1.
  const auto random = [&engine](uint32_t n) { return static_cast<uint32_t>(engine()) % n; };
  for (int l = 0; l < tree.pyramid.levelCount; ++l) {
    CZtLevel& level = tree.pyramid.Level(l);
    for (int r = 0; r < level.Rows(); ++r) {
      for (int c = 0; c < level.Cols(); ++c) {
        if (random(4) != 0) continue;
        const uint32_t pick = random(64);
        // The exponent is drawn first, so small values are common: exponent 0 gives whole part 0,
        // exponent 9 gives at most 511, and the quarters bring the largest magnitude to 511.75.
        float v = static_cast<float>(random(1u << random(10))) + static_cast<float>(random(4)) / 4.0f;
        // One pick in 64 among the quarter of cells that get a value, so about one cell in 256 is
        // a NaN.
        if (pick == 0) v = std::numeric_limits<float>::quiet_NaN();
        level.At(c, r).value = random(2) == 0 ? v : -v;
      }
    }
  }
}

// Both sides answer for every cell of every level. Mismatches are counted, not reported one by
// one, so a broken build gives one failure per trial.
TEST(CZtSubtreeMaxima, AgreesWithTheRecursiveTests) {
  const int geometries[][3] = {{16, 16, 1}, {32, 16, 3}, {13, 11, 3}, {7, 5, 2}, {64, 64, 5}, {9, 24, 2}};
  std::mt19937 engine(2024);
  for (const auto& g : geometries) {
    for (int trial = 0; trial < 4; ++trial) {
      SCOPED_TRACE(testing::Message() << g[0] << " x " << g[1] << " L=" << g[2] << " trial " << trial);
      CZeroTree tree(g[0], g[1], g[2]);
      FillSparse(tree, engine);
      // The maxima are built from the values the tree holds now, so the tree has to be filled
      // before Build.
      CZtSubtreeMaxima maxima(tree.pyramid);
      maxima.Build(tree);
      int disagreements = 0;
      int significantSets = 0;
      for (int l = 0; l < tree.pyramid.levelCount; ++l) {
        const CZtLevel& level = tree.pyramid.Level(l);
        for (int r = 0; r < level.Rows(); ++r) {
          for (int c = 0; c < level.Cols(); ++c) {
            // Finite values stop at 511.75, so the thresholds run from ones that many sets reach
            // to 1024, which no finite value reaches.
            for (int32_t T = 1; T <= 1024; T *= 2) {
              const bool d = tree.DescendantsSignificant(T, c, r, l, false);
              const bool gd = tree.GrandDescendantsSignificant(T, c, r, l);
              significantSets += d ? 1 : 0;
              if (maxima.DescendantsSignificant(T, c, r, l) != d) ++disagreements;
              if (maxima.GrandDescendantsSignificant(T, c, r, l) != gd) ++disagreements;
            }
          }
        }
      }
      EXPECT_EQ(disagreements, 0);
      // Without a significant set, two tests that both answer no everywhere would agree and prove
      // nothing.
      EXPECT_GT(significantSets, 0);
    }
  }
}

// The row-by-row build of four-offspring pyramids against the cell-by-cell one.
TEST(CZtSubtreeMaxima, RowBuildEqualsTheCellBuild) {
  // Each side is a multiple of 2^L, for example 48 = 3 * 16 and 96 = 6 * 16 with L = 4; sizes such
  // as 13 x 11 appear only in the test above.
  const int geometries[][3] = {{16, 16, 1}, {32, 16, 3}, {64, 64, 5}, {48, 96, 4}};
  std::mt19937 engine(77);
  for (const auto& g : geometries) {
    SCOPED_TRACE(testing::Message() << g[0] << " x " << g[1] << " L=" << g[2]);
    CZeroTree tree(g[0], g[1], g[2]);
    FillSparse(tree, engine);
    CZtSubtreeMaxima cells(tree.pyramid);
    cells.Build(tree);
    CZtSubtreeMaxima rows(tree.pyramid);
    // The callback fills one byte per column with the rounded width of the value, not the value
    // itself.
    rows.BuildFromRows(tree, [&tree](int l, int row, uint8_t* out) {
      const CZtLevel& level = tree.pyramid.Level(l);
      for (int c = 0; c < level.Cols(); ++c) out[c] = RoundedWidth(level.At(c, row).value);
    });
    int disagreements = 0;
    int nonZero = 0;
    for (int l = 0; l < tree.pyramid.levelCount; ++l) {
      const CZtLevel& level = tree.pyramid.Level(l);
      for (int r = 0; r < level.Rows(); ++r) {
        for (int c = 0; c < level.Cols(); ++c) {
          // Counting one build is enough, since the next lines compare the other with it.
          nonZero += cells.DescendantsWidth(c, r, l) != 0 ? 1 : 0;
          if (rows.DescendantsWidth(c, r, l) != cells.DescendantsWidth(c, r, l)) ++disagreements;
          if (rows.GrandDescendantsWidth(c, r, l) != cells.GrandDescendantsWidth(c, r, l)) ++disagreements;
        }
      }
    }
    EXPECT_EQ(disagreements, 0);
    EXPECT_GT(nonZero, 0);
  }
}

}  // namespace
}  // namespace quarlo
