// Both zero-tree coders on random frames, checked pass by pass against what
// the coefficients alone say: which are significant after the pass at T, and
// what is left to refine of each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

#include "zerotree/CZeroTreeEnc.h"
#include "zerotree/ZtTestSupport.h"

namespace quarlo {
namespace {

using test::LoadedCoder;
using test::MakeFrame;
using test::PyramidValues;
using test::RandomImage;
using test::ZtCoder;

using Position = std::tuple<int, int, int>;  // level, col, row

// Significance as each coder defines it: the SPIHT coder rounds the
// magnitude, the embedded zero-tree coder compares it as it is.
bool Significant(ZtCoder kind, float v, int32_t T) {
  const double a = std::fabs(static_cast<double>(v));
  return (kind == ZtCoder::kSpiht ? std::floor(a + 0.5) : a) >= T;
}

// What is left to refine of |v| after the passes down to T: the refinement at
// each T' >= 2 sends the bit of weight T'/2 of M = floor(|v| + 1/2) and takes
// off what it sent, so after the pass at T >= 2 the remainder is
// |v| - (M without its bits below T/2) + T/2. At T = 1 nothing is refined.
double LeftToRefine(double a, int32_t significantAt, int32_t T) {
  if (T == 1 && significantAt == 1) return a;
  const int32_t t = std::max(T, 2);
  const int64_t M = static_cast<int64_t>(std::floor(a + 0.5));
  return a - static_cast<double>(M & ~static_cast<int64_t>(t / 2 - 1)) + t / 2;
}

struct Geometry {
  int width, height, levels;
};

void CheckCoder(ZtCoder kind, const Geometry& g, uint32_t seed) {
  SCOPED_TRACE(testing::Message() << (kind == ZtCoder::kSpiht ? "SPIHT " : "zero-tree ") << g.width << " x " << g.height
                                  << " L=" << g.levels << " seed " << seed);
  const auto frame = MakeFrame(RandomImage(g.width, g.height, g.levels, seed, 8));
  const std::unique_ptr<CZeroTreeEnc> coder = LoadedCoder(kind, *frame);
  // The values every coder codes: the pyramid a plain tree loads (the SPIHT
  // coder reads the frame in place, and its pyramid holds no cells).
  CZeroTree plain(g.width, g.height, g.levels);
  plain.LoadFrame(*frame);
  const std::vector<std::vector<float>> original = PyramidValues(plain);
  ASSERT_EQ(coder->pyramid.HoldsCells(), kind == ZtCoder::kZeroTree);
  if (kind == ZtCoder::kZeroTree) {
    EXPECT_TRUE(PyramidValues(*coder) == original);
  }
  const auto valueAt = [&](int l, int col, int row) {
    return original[l][static_cast<size_t>(row) * coder->pyramid.Level(l).width + col];
  };
  const auto significantAt = [&](float v) {
    int32_t T = coder->threshold;
    while (T > 1 && !Significant(kind, v, T)) T >>= 1;
    return T;
  };

  std::vector<int32_t> thresholds;
  const auto checkPass = [&](int32_t T) {
    thresholds.push_back(T);
    std::vector<Position> coded;
    int wrongMagnitudes = 0;
    for (uint32_t i = 0; i < coder->lsp.Count(); ++i) {
      const ZtSigEntry& e = coder->lsp[i];
      coded.emplace_back(e.level, e.col, e.row);
      const float v = valueAt(e.level, e.col, e.row);
      if (static_cast<double>(e.magnitude) != LeftToRefine(std::fabs(v), significantAt(v), T)) ++wrongMagnitudes;
    }
    std::vector<Position> expected;
    for (int l = 0; l < coder->pyramid.levelCount; ++l) {
      const CZtLevel& level = coder->pyramid.Level(l);
      for (int row = 0; row < level.Rows(); ++row) {
        for (int col = 0; col < level.Cols(); ++col) {
          if (Significant(kind, valueAt(l, col, row), T)) expected.emplace_back(l, col, row);
        }
      }
    }
    std::sort(coded.begin(), coded.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_TRUE(std::adjacent_find(coded.begin(), coded.end()) == coded.end()) << "a coefficient coded twice";
    EXPECT_EQ(coded, expected) << "significant set after T = " << T;
    EXPECT_EQ(wrongMagnitudes, 0) << "after T = " << T;
  };

  test::RunCoder(*coder, 1 << 30, 7, checkPass);

  std::vector<int32_t> expectedThresholds;
  for (int32_t T = coder->threshold; T != 0; T >>= 1) expectedThresholds.push_back(T);
  EXPECT_EQ(thresholds, expectedThresholds);
  ASSERT_GT(coder->threshold, 64) << "the frame should span several bit planes";

  // The zero-tree coder clears exactly the coefficients it coded as
  // significant.
  if (kind == ZtCoder::kZeroTree) {
    std::vector<std::vector<float>> expectedValues = original;
    for (uint32_t i = 0; i < coder->lsp.Count(); ++i) {
      const ZtSigEntry& e = coder->lsp[i];
      expectedValues[e.level][static_cast<size_t>(e.row) * coder->pyramid.Level(e.level).width + e.col] = 0.0f;
    }
    EXPECT_TRUE(PyramidValues(*coder) == expectedValues);
  }
}

TEST(ZtCrossCheck, SignificanceAndRefinementPassByPass) {
  const Geometry geometries[] = {{16, 16, 1}, {32, 32, 3}, {64, 32, 2}, {32, 64, 4}};
  for (const Geometry& g : geometries) {
    for (uint32_t seed = 1; seed <= 3; ++seed) {
      CheckCoder(ZtCoder::kSpiht, g, seed);
      CheckCoder(ZtCoder::kZeroTree, g, seed);
    }
  }
}

}  // namespace
}  // namespace quarlo
