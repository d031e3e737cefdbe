// Padded pyramid sizes, their limits, and the symmetric index mirror.
#include "transform/PyramidGeometry.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/QuarloError.h"

namespace quarlo {
namespace {

// Drives the geometry functions from tables of cases: accepted sizes with their padded sides,
// refused sizes with their exact messages, and runs of mirrored indices. Width and height are
// padded independently, each up to the next multiple of 2^(levels+1).
TEST(PyramidGeometryTest, PadsToMultiplesOfTwoToTheLevelsPlusOne) {
  struct Case {
    int width, height, levels, paddedWidth, paddedHeight;
  };
  // With 3 levels the multiple is 16, so 100x37 becomes 112x48. A side that already fits stays, as
  // 8188 does with a multiple of 4, while a single row with 11 levels grows to 4096.
  const std::vector<Case> cases = {
      {512, 512, 5, 512, 512}, {512, 512, 4, 512, 512}, {100, 37, 3, 112, 48},       {1, 1, 1, 4, 4},
      {3, 2, 4, 32, 32},       {513, 64, 5, 576, 64},   {8188, 8188, 1, 8188, 8188}, {4096, 1, 11, 4096, 4096},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " L=" << c.levels);
    const PyramidGeometry g = MakePyramidGeometry(c.width, c.height, c.levels);
    EXPECT_EQ(g.width, c.width);
    EXPECT_EQ(g.height, c.height);
    EXPECT_EQ(g.levels, c.levels);
    EXPECT_EQ(g.paddedWidth, c.paddedWidth);
    EXPECT_EQ(g.paddedHeight, c.paddedHeight);
  }
}

TEST(PyramidGeometryTest, RejectsWhatNoFrameCanHold) {
  struct Case {
    int width, height, levels;
    const char* message;
  };
  // The limit holds for the padded side: 8190 is below 8191, but 5 levels need a multiple of 64
  // and so 8192.
  const std::vector<Case> cases = {
      {0, 5, 3, "image size 0x5 is empty"},
      {5, -1, 3, "image size 5x-1 is empty"},
      {8, 8, 0, "level count 0 is outside 1..15"},
      {8, 8, 16, "level count 16 is outside 1..15"},
      {8190, 8, 5, "image 8190x8 with 5 levels pads to 8192x64, above the largest frame side of 8191"},
      {8, 8, 15, "image 8x8 with 15 levels pads to 65536x65536, above the largest frame side of 8191"},
  };
  for (const Case& c : cases) {
    try {
      MakePyramidGeometry(c.width, c.height, c.levels);
      ADD_FAILURE() << "no error for " << c.message;
    } catch (const QuarloError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
}

TEST(PyramidGeometryTest, MirrorsWholeSamples) {
  struct Case {
    int n;
    long long first;
    std::vector<int> expected;  // MirrorIndex(first), MirrorIndex(first + 1), ...
  };
  // The edge sample is not repeated, so indices recur with period 2n - 2. For n = 5 that is 8:
  // index 5 reads 3, and 8 reads 0 again. For n = 1 the period would be 0, and every index reads
  // 0.
  const std::vector<Case> cases = {
      {5, -4, {4, 3, 2, 1, 0, 1, 2, 3, 4, 3, 2, 1, 0, 1, 2}},
      {2, -2, {0, 1, 0, 1, 0, 1}},
      {1, -3, {0, 0, 0, 0, 0, 0, 0}},
      {3, 7, {1, 0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(MirrorIndex(c.first + static_cast<long long>(i), c.n), c.expected[i]) << i;
    }
  }
}

}  // namespace
}  // namespace quarlo
