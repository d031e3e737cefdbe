// The image-to-pyramid transform: exact round trips after rounding, energy,
// band layout and orientation, and padding by symmetric extension.
#include "transform/PyramidTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace quarlo {
namespace {

// Sends images through ForwardPyramid and InversePyramid and checks the round trip, the energy,
// the place of each band and the padding. Band gives a band's rectangle in the padded pyramid and
// LargestIn measures what is in it, with rows paddedWidth apart. RandomBytes takes a seed, so a
// failing image comes back on the next run.
std::vector<float> RandomBytes(int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<float> image(static_cast<size_t>(width) * height);
  for (float& v : image) v = static_cast<float>(byte(random));
  return image;
}

double Energy(const std::vector<float>& values) {
  double sum = 0.0;
  // Summed in double, since a float total would lose the small terms of a large image.
  for (const float v : values) sum += static_cast<double>(v) * v;
  return sum;
}

// Band b of level i as a rectangle of the padded pyramid.
struct BandRect {
  int x0, y0, width, height;
};

BandRect Band(const PyramidGeometry& g, int level, int band) {
  // Level 0 is the finest, with bands half as wide and high as the padded pyramid. Each further
  // level halves them again, inside the top left quarter left by the one before.
  const int w = g.paddedWidth >> (level + 1);
  const int h = g.paddedHeight >> (level + 1);
  // The low bit of band selects the right half and the next bit the lower half. In a 128x128
  // pyramid, band 3 of level 1 is 32x32 and starts at (32, 32).
  return {band % 2 == 1 ? w : 0, band >= 2 ? h : 0, w, h};
}

float LargestIn(const std::vector<float>& pyramid, const PyramidGeometry& g, BandRect r) {
  float largest = 0.0f;
  for (int y = r.y0; y < r.y0 + r.height; ++y) {
    for (int x = r.x0; x < r.x0 + r.width; ++x) {
      largest = std::max(largest, std::fabs(pyramid[static_cast<size_t>(y) * g.paddedWidth + x]));
    }
  }
  return largest;
}

TEST(PyramidTransformTest, RoundTripIsExactAfterRounding) {
  struct Case {
    int width, height, levels;
  };
  // Odd sides and sides shorter than the padding are included: 3x2 with 4 levels pads to 32x32, so
  // nearly all of its samples are mirrored ones.
  const std::vector<Case> cases = {{64, 64, 5}, {512, 512, 5}, {100, 37, 3}, {37, 100, 4}, {1, 1, 1},
                                   {3, 2, 4},   {257, 129, 5}, {17, 200, 2}, {128, 64, 6}};
  unsigned seed = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " L=" << c.levels);
    const PyramidGeometry g = MakePyramidGeometry(c.width, c.height, c.levels);
    const std::vector<float> image = RandomBytes(c.width, c.height, seed++);
    std::vector<float> pyramid = ForwardPyramid(image, g, 128.0f);
    ASSERT_EQ(pyramid.size(), static_cast<size_t>(g.paddedWidth) * g.paddedHeight);
    const std::vector<float> back = InversePyramid(std::move(pyramid), g, 128.0f);
    // The inverse cuts the padding off again, so the result has the size of the image and not of
    // the pyramid.
    ASSERT_EQ(back.size(), image.size());
    int wrong = 0;
    float worst = 0.0f;
    for (size_t i = 0; i < image.size(); ++i) {
      // Differences are counted, so that a broken transform gives one failure per image and not
      // one per pixel.
      if (std::nearbyint(back[i]) != image[i]) ++wrong;
      worst = std::max(worst, std::fabs(back[i] - image[i]));
    }
    EXPECT_EQ(wrong, 0);
    // Much tighter than the 0.5 that rounding would forgive, so a loss of precision shows before
    // pixels change.
    EXPECT_LT(worst, 0.01f);
  }
}

TEST(PyramidTransformTest, EnergyIsNearlyKeptOnRandomInput) {
  for (const int levels : {1, 3, 5}) {
    SCOPED_TRACE(levels);
    // Both sides are multiples of 64, enough for 5 levels, so there is no padding to add energy
    // that the image lacks.
    const PyramidGeometry g = MakePyramidGeometry(256, 128, levels);
    const std::vector<float> image = RandomBytes(256, 128, 40u + static_cast<unsigned>(levels));
    // With the shift of 127.5 the samples are zero-mean like the details.
    const std::vector<float> pyramid = ForwardPyramid(image, g, 127.5f);
    double shifted = 0.0;
    for (const float v : image) shifted += (v - 127.5) * (v - 127.5);
    EXPECT_NEAR(Energy(pyramid) / shifted, 1.0, 0.05);
  }
}

TEST(PyramidTransformTest, ConstantImageHasOnlyTheApproximation) {
  // Pads to 128x64. Mirroring a constant gives the same constant, so the padding must not show up
  // in the details either.
  const PyramidGeometry g = MakePyramidGeometry(100, 60, 4);
  const std::vector<float> image(100 * 60, 200.0f);
  const std::vector<float> pyramid = ForwardPyramid(image, g, 128.0f);
  for (int level = 0; level < g.levels; ++level) {
    // Band 0 is left out because its area holds the bands of the next level, or the approximation
    // at the last one.
    for (int band = 1; band <= 3; ++band) {
      EXPECT_LT(LargestIn(pyramid, g, Band(g, level, band)), 1e-3f) << "level " << level << " band " << band;
    }
  }
  // Each level scales DC by sqrt(2) twice: 72 x 2^4.
  const BandRect approx = Band(g, g.levels - 1, 0);
  // The approximation is 8x4 here, and each value should be 1152, from 200 - 128 = 72 times 16.
  for (int y = 0; y < approx.height; ++y) {
    for (int x = 0; x < approx.width; ++x) {
      EXPECT_NEAR(pyramid[static_cast<size_t>(y) * g.paddedWidth + x], 72.0f * 16.0f, 1e-2f);
    }
  }
}

TEST(PyramidTransformTest, BandOneHoldsChangesAlongRowsAndBandTwoDownColumns) {
  const PyramidGeometry g = MakePyramidGeometry(64, 64, 3);
  std::vector<float> stripes(64 * 64);  // varies with x only
  std::vector<float> bars(64 * 64);     // varies with y only
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      // Columns run 0, 0, 255, 255 and repeat; the bars do the same down the rows.
      stripes[y * 64 + x] = x % 4 < 2 ? 0.0f : 255.0f;
      bars[y * 64 + x] = y % 4 < 2 ? 0.0f : 255.0f;
    }
  }
  const std::vector<float> fromStripes = ForwardPyramid(stripes, g, 128.0f);
  const std::vector<float> fromBars = ForwardPyramid(bars, g, 128.0f);
  for (int level = 0; level < g.levels; ++level) {
    SCOPED_TRACE(level);
    // Stripes do not change down a column, so the two bands that are high-pass in that direction,
    // 2 and 3, must be empty. For the bars the same holds along rows, for bands 1 and 3.
    EXPECT_LT(LargestIn(fromStripes, g, Band(g, level, 2)), 1e-3f);
    EXPECT_LT(LargestIn(fromStripes, g, Band(g, level, 3)), 1e-3f);
    EXPECT_LT(LargestIn(fromBars, g, Band(g, level, 1)), 1e-3f);
    EXPECT_LT(LargestIn(fromBars, g, Band(g, level, 3)), 1e-3f);
  }
  // Without a lower bound, a transform that returned all zeros would pass the checks above.
  EXPECT_GT(LargestIn(fromStripes, g, Band(g, 0, 1)), 50.0f);
  EXPECT_GT(LargestIn(fromBars, g, Band(g, 0, 2)), 50.0f);
}

TEST(PyramidTransformTest, SingleCoefficientSynthesisesAtItsPlace) {
  struct Case {
    int level, band, x, y;  // position inside the band
  };
  // Band 0 exists at the coarsest level (3) only.
  const std::vector<Case> cases = {{3, 0, 0, 0},   {3, 0, 5, 3},  {0, 1, 20, 9}, {0, 2, 7, 30},
                                   {0, 3, 16, 16}, {1, 1, 10, 4}, {2, 3, 3, 5},  {3, 2, 6, 1}};
  const PyramidGeometry g = MakePyramidGeometry(128, 128, 4);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << " band " << c.band << " at " << c.x << "," << c.y);
    std::vector<float> pyramid(128 * 128, 0.0f);
    const BandRect band = Band(g, c.level, c.band);
    // Position (3, 5) in band 3 of level 2 lies at column 16 + 3 = 19 and row 16 + 5 = 21. The row
    // length is 128 because that side needs no padding with 4 levels.
    pyramid[static_cast<size_t>(band.y0 + c.y) * 128 + band.x0 + c.x] = 100.0f;
    // The shift of 0 keeps the background at zero, which the exact comparison below relies on.
    const std::vector<float> image = InversePyramid(std::move(pyramid), g, 0.0f);
    // The basis function is centred on the coefficient's cell of the image,
    // 2^(level+1) samples wide, and dies out a few cells away.
    const int cell = 2 << c.level;
    // The half moves to the middle of the cell: x = 10 at level 1 has cells of 4 samples and its
    // centre at 42.
    const double cx = (c.x + 0.5) * cell;
    const double cy = (c.y + 0.5) * cell;
    size_t peak = 0;
    for (size_t i = 0; i < image.size(); ++i) {
      // Magnitudes are compared because the largest swing of a detail function may be negative.
      if (std::fabs(image[i]) > std::fabs(image[peak])) peak = i;
    }
    EXPECT_LE(std::fabs(static_cast<double>(peak % 128) - cx), cell);
    EXPECT_LE(std::fabs(static_cast<double>(peak / 128) - cy), cell);
    for (size_t i = 0; i < image.size(); ++i) {
      const double dx = std::fabs(static_cast<double>(i % 128) - cx);
      const double dy = std::fabs(static_cast<double>(i / 128) - cy);
      // Being far away along one axis is enough, since rows and columns are filtered separately
      // and each filter has a finite reach.
      if (dx > 5.0 * cell || dy > 5.0 * cell) {
        // Exactly zero, not merely small, because no filter step carries the coefficient this far.
        // The fatal assertion stops at the first stray sample.
        ASSERT_EQ(image[i], 0.0f) << i % 128 << "," << i / 128;
      }
    }
  }
}

TEST(PyramidTransformTest, PaddingEqualsTransformingTheMirroredImage) {
  const PyramidGeometry g = MakePyramidGeometry(5, 3, 2);
  // Two levels need multiples of 8. The expected index tables below are written for exactly this
  // size.
  ASSERT_EQ(g.paddedWidth, 8);
  ASSERT_EQ(g.paddedHeight, 8);
  const std::vector<float> image = {1,  2,  3,  4,  5,   //
                                    6,  7,  8,  9,  10,  //
                                    11, 12, 13, 14, 15};
  // Columns 0..7 read 0 1 2 3 4 3 2 1; rows 0..7 read 0 1 2 1 0 1 2 1.
  const int columns[8] = {0, 1, 2, 3, 4, 3, 2, 1};
  // Three rows mirror with period 4, so they repeat within the padding, while five columns have
  // period 8 and fill the width just once.
  const int rows[8] = {0, 1, 2, 1, 0, 1, 2, 1};
  std::vector<float> mirrored(64);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) mirrored[y * 8 + x] = image[rows[y] * 5 + columns[x]];
  }
  // An 8x8 image needs no padding, so this transform sees the mirrored samples as ordinary pixels.
  const PyramidGeometry full = MakePyramidGeometry(8, 8, 2);
  // Compared without tolerance: equal samples put through the same steps must give equal floats.
  EXPECT_EQ(ForwardPyramid(image, g, 128.0f), ForwardPyramid(mirrored, full, 128.0f));
}

}  // namespace
}  // namespace quarlo
