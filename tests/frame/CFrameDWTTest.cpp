// Coefficient frame: level geometry, accepted geometries, empty start, the
// largest magnitude, the raw copy and the coefficient order list.
#include "frame/CFrameDWT.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/QuarloError.h"
#include "frame/LevelGeometry.h"

namespace quarlo {
namespace {

// Each level halves the one before and rounds up to an even number: 100 gives 50, then 25 becomes
// 26, 13 becomes 14 and 7 becomes 8. Small sides therefore settle at 2, while a side of 0 gives 1
// throughout.
TEST(CFrameDWTTest, LevelBandSizesFollowTheHalvingRule) {
  struct Case {
    uint32_t side;
    std::array<uint32_t, 4> expected;
  };
  const Case cases[] = {
      {512, {256, 128, 64, 32}}, {100, {50, 26, 14, 8}}, {1000, {500, 250, 126, 64}}, {3, {2, 2, 2, 2}},
      {2, {2, 2, 2, 2}},         {1, {2, 2, 2, 2}},      {0, {1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    for (unsigned level = 0; level < 4; ++level) {
      EXPECT_EQ(LevelBandSize(c.side, level), c.expected[level]) << c.side << " level " << level;
    }
  }
}

TEST(CFrameDWTTest, RejectsGeometriesTheCodersCannotTake) {
  struct Case {
    int width, height;
    unsigned levels;
    // A piece of the expected message, so a case fails if the frame is refused for another reason.
    const char* rule;
  };
  // Sides of 65536 with 16 levels break two rules, and the level count must be the one reported.
  // The side 8192 is the first above the range, and 8 is too small for three levels, which need
  // multiples of 16.
  const Case cases[] = {
      {8, 8, 0, "level count must be 1 to 15"},
      {65536, 65536, 16, "level count must be 1 to 15"},
      {0, 8, 2, "1 to 8191"},
      {8, -8, 2, "1 to 8191"},
      {8192, 8, 1, "1 to 8191"},
      {100, 64, 3, "multiples of 2^(L+1) = 16"},
      {64, 100, 3, "multiples of 2^(L+1) = 16"},
      {8, 8, 3, "multiples of 2^(L+1) = 16"},
  };
  for (const Case& c : cases) {
    try {
      const CFrameDWT frame(c.width, c.height, c.levels, 0.0f, 18);
      // Reached only when the constructor did not throw.
      ADD_FAILURE() << c.width << " x " << c.height << " L=" << c.levels << " accepted";
    } catch (const QuarloError& error) {
      EXPECT_NE(std::string(error.what()).find(c.rule), std::string::npos) << error.what();
    }
  }
}

TEST(CFrameDWTTest, BuildsZeroBandsOfTheHalvedSizes) {
  const CFrameDWT frame(32, 16, 3, 1.5f, 18);
  EXPECT_EQ(frame.GetLevelCount(), 3u);
  EXPECT_EQ(frame.GetMean(), 1.5f);
  EXPECT_EQ(frame.headerTag, 18);
  EXPECT_EQ(frame.width, 32);
  EXPECT_EQ(frame.height, 16);
  // Level 0 is the finest here: 32 x 16 gives bands of 16 x 8, then 8 x 4 and 4 x 2. Each level
  // has all four bands, band 0 included.
  const uint32_t widths[] = {16, 8, 4};
  const uint32_t heights[] = {8, 4, 2};
  for (unsigned i = 0; i < 3; ++i) {
    const CDWTLevel& level = frame.Level(i);
    EXPECT_EQ(level.width, widths[i]);
    EXPECT_EQ(level.height, heights[i]);
    for (int b = 0; b < 4; ++b) {
      const BandMatrix& band = frame.Band(static_cast<int>(i), b);
      EXPECT_EQ(band.width, widths[i]);
      EXPECT_EQ(band.height, heights[i]);
      for (size_t k = 0; k < band.ElementCount(); ++k) ASSERT_EQ(band.data[k], 0.0f);
    }
  }
  EXPECT_EQ(frame.MaxMagnitude(), 0.0f);
}

// Resident set in bytes, from /proc.
size_t ResidentBytes() {
  std::FILE* const statm = std::fopen("/proc/self/statm", "r");
  // Zero stands for a failed reading, and the caller then skips its test.
  if (statm == nullptr) return 0;
  unsigned long pages = 0;
  unsigned long resident = 0;
  // The second field of statm is the resident part, counted in pages.
  const int read = std::fscanf(statm, "%lu %lu", &pages, &resident);
  std::fclose(statm);
  return read == 2 ? resident * 4096 : 0;
}

TEST(CFrameDWTTest, LargeFrameHoldsNoMemoryUntilWritten) {
  const size_t before = ResidentBytes();
  if (before == 0) GTEST_SKIP() << "no /proc/self/statm";
  // Bands, image and work matrices: about 880 MB of floats.
  const CFrameDWT frame(8160, 8160, 4, 0.0f, 18);
  const size_t after = ResidentBytes();
  // The allowance is 32 MiB, far below the size of the matrices, so clearing them by hand in the
  // constructor would fail here.
  EXPECT_LT(after - before, size_t{32} << 20) << "before " << before << ", after " << after;
  // Read after the measurement, since touching the matrix may bring pages in. This is the last
  // element of a 4080 x 4080 band.
  EXPECT_EQ(frame.Band(0, 3).At(4079, 4079), 0.0f);
}

// A frame whose band b of level i holds, at (x, y), the value 1000 i + 100 b + 10 y + x.
void FillByPosition(CFrameDWT& frame) {
  // In the small frames used here each element gets a value of its own: level 1, band 2, x = 1, y
  // = 0 holds 1201. A band or row copied to the wrong place therefore shows.
  for (unsigned i = 0; i < frame.levelCount; ++i) {
    for (int b = 0; b < 4; ++b) {
      BandMatrix& band = frame.Band(i, b);
      for (uint32_t y = 0; y < band.height; ++y) {
        for (uint32_t x = 0; x < band.width; ++x) {
          band.Row(y)[x] = static_cast<float>(1000 * i + 100 * static_cast<unsigned>(b) + 10 * y + x);
        }
      }
    }
  }
}

TEST(CFrameDWTTest, MaxMagnitudeCountsTheBandsTheCodersRead) {
  struct Case {
    const char* name;
    unsigned level;
    int band;
    int x, y;
    float expected;
  };
  const Case cases[] = {
      {"level 0 detail", 0, 3, 3, 1, 7.25f},
      {"level 1 detail", 1, 1, 1, 0, 7.25f},
      {"coarsest approximation", 1, 0, 1, 1, 7.25f},
      {"first approximation element", 1, 0, 0, 0, 7.25f},
      {"band 0 of a finer level, which holds no coefficients", 0, 0, 2, 2, 0.0f},
  };
  for (const Case& c : cases) {
    CFrameDWT frame(8, 8, 2, 0.0f, 18);
    // The value is negative, so a scan that forgets the sign would return 0.
    frame.Band(c.level, c.band).At(c.x, c.y) = -7.25f;
    EXPECT_EQ(frame.MaxMagnitude(), c.expected) << c.name;
  }
  CFrameDWT mixed(8, 8, 2, 0.0f, 18);
  mixed.Band(0, 2).At(0, 3) = 3.0f;
  mixed.Band(1, 3).At(1, 1) = -7.5f;
  mixed.Band(0, 1).At(2, 0) = 7.25f;
  // -7.5 wins over 7.25 by magnitude, across bands and levels.
  EXPECT_EQ(mixed.MaxMagnitude(), 7.5f);
}

// The bit-pattern scans against plain float loops on random frames with
// NaN, infinities, huge values and signed zeros here and there: the largest
// magnitude, and the check naming the lowest file offset.
TEST(CFrameDWTTest, FastScansEqualThePlainLoops) {
  std::mt19937 engine(13);
  // 2147483648 is 2^31, the first magnitude refused, and 2147483520 is the largest float below it,
  // which must pass with either sign. 1e-40 is a subnormal.
  const float specials[] = {std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            2147483648.0f,
                            -2147483520.0f,
                            2147483520.0f,
                            -0.0f,
                            1e-40f};
  for (int trial = 0; trial < 200; ++trial) {
    const int side = 32;
    std::vector<float> values(static_cast<size_t>(side) * side);
    for (float& v : values) v = static_cast<float>(static_cast<int>(engine() % 20001) - 10000) / 7.0f;
    // Zero to three special values go in, so some trials have none and must pass the check.
    const int bad = static_cast<int>(engine() % 4);
    for (int i = 0; i < bad; ++i) values[engine() % values.size()] = specials[engine() % std::size(specials)];
    CFrameDWT frame(side, side, 3, 0.0f, 18);
    frame.LoadCoefficients(reinterpret_cast<const uint8_t*>(values.data()), values.size() * sizeof(float));

    // Plain: the largest magnitude over the bands the coders read, in their order.
    float plain = std::fabs(frame.Band(2, 0).data[0]);
    const auto visit = [&plain](const BandMatrix& band) {
      for (size_t k = 0; k < band.ElementCount(); ++k) {
        if (std::fabs(band.data[k]) > plain) plain = std::fabs(band.data[k]);
      }
    };
    visit(frame.Band(2, 0));
    for (int level = 0; level < 3; ++level) {
      for (int band = 1; band < 4; ++band) visit(frame.Band(level, band));
    }
    const float fast = frame.MaxMagnitude();
    // NaN is not equal to itself, so that case is compared with isnan.
    ASSERT_TRUE(std::isnan(plain) ? std::isnan(fast) : fast == plain) << "trial " << trial;

    size_t firstBad = values.size();
    for (size_t k = 0; k < values.size() && firstBad == values.size(); ++k) {
      // Written as a negated less-than so that NaN, for which the comparison is false, counts as
      // bad along with the infinities.
      if (!(std::fabs(values[k]) < 2147483648.0f)) firstBad = k;
    }
    if (firstBad == values.size()) {
      EXPECT_NO_THROW(frame.CheckCoefficients()) << "trial " << trial;
      continue;
    }
    try {
      frame.CheckCoefficients();
      ADD_FAILURE() << "trial " << trial << ": no error for the value at " << firstBad;
    } catch (const QuarloError& e) {
      // The offset is in bytes, four to a value. The closing bracket is part of the search so that
      // offset 40 is not found inside 400.
      EXPECT_NE(std::string(e.what()).find("byte offset " + std::to_string(4 * firstBad) + ")"), std::string::npos)
          << e.what();
    }
  }
}

TEST(CFrameDWTTest, CopyToTakesWholeBandsWhileTheyFit) {
  CFrameDWT frame(8, 8, 2, 0.0f, 18);
  FillByPosition(frame);
  // Level 0: four 4 x 4 bands (64 bytes each); level 1: four 2 x 2 bands
  // (16 bytes each). A band that does not fit is skipped and the next tried.
  struct Case {
    int32_t capacity;
    int32_t expected;
  };
  // With 271 bytes the four large bands leave 15, too few for a small one. With 63 no large band
  // fits, but three small ones do, giving 48. A negative capacity copies nothing.
  const Case cases[] = {{256, 256}, {271, 256}, {272, 272}, {320, 320}, {1000, 320},
                        {63, 48},   {15, 0},    {0, 0},     {-5, 0}};
  for (const Case& c : cases) {
    // FillByPosition writes no negative values, so an element still at -1 was not written;
    // comparing whole buffers also catches writes past the end.
    std::vector<float> buffer(300, -1.0f);
    EXPECT_EQ(frame.CopyTo(buffer.data(), c.capacity), c.expected) << c.capacity;
    std::vector<float> expected(300, -1.0f);
    size_t k = 0;
    int32_t remaining = c.capacity;
    for (unsigned i = 0; i < 2; ++i) {
      for (int b = 0; b < 4; ++b) {
        const BandMatrix& band = frame.Band(i, b);
        if (static_cast<int32_t>(band.ByteSize()) > remaining) continue;
        for (size_t e = 0; e < band.ElementCount(); ++e) expected[k++] = band.data[e];
        remaining -= static_cast<int32_t>(band.ByteSize());
      }
    }
    EXPECT_EQ(buffer, expected) << c.capacity;
  }
}

using Positions = std::vector<std::array<int, 2>>;  // (x, y)

TEST(CFrameDWTTest, OrderListRunsFromTheCoarsestBandsInQuadScanOrder) {
  const CFrameDWT frame(8, 8, 2, 0.0f, 18);
  const Positions z2 = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  // The 4 x 4 order visits the four 2 x 2 quads in the same order as the cells within one: left to
  // right, then down.
  const Positions z4 = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 0}, {3, 0}, {2, 1}, {3, 1},
                        {0, 2}, {1, 2}, {0, 3}, {1, 3}, {2, 2}, {3, 2}, {2, 3}, {3, 3}};
  struct Block {
    int level, band;
    const Positions* cells;
  };
  // Band 0 appears at the coarsest level alone. Four bands of 4 and three of 16 make the 64
  // entries.
  const Block blocks[] = {{1, 0, &z2}, {1, 1, &z2}, {1, 2, &z2}, {1, 3, &z2}, {0, 1, &z4}, {0, 2, &z4}, {0, 3, &z4}};
  const std::vector<FrameletOrderEntry>& list = frame.OrderList();
  ASSERT_EQ(list.size(), 64u);
  size_t k = 0;
  for (const Block& block : blocks) {
    for (const auto& [x, y] : *block.cells) {
      const FrameletOrderEntry& entry = list[k];
      EXPECT_EQ(entry.pos.x, x) << k;
      EXPECT_EQ(entry.pos.y, y) << k;
      EXPECT_EQ(entry.pos.level, block.level) << k;
      EXPECT_EQ(entry.pos.band, block.band) << k;
      // The order numbers start at 1, not 0.
      EXPECT_EQ(entry.order, k + 1);
      ++k;
    }
  }
  // A second call must hand back the same list, neither rebuilt elsewhere nor extended by another
  // 64 entries.
  EXPECT_EQ(&frame.OrderList(), &list);
  EXPECT_EQ(frame.OrderList().size(), 64u);
}

TEST(CFrameDWTTest, OrderListCoversEveryCoefficientOnce) {
  // Here the bands are twice as wide as high, down to 8 x 4, so the scan can't rely on square
  // bands.
  const CFrameDWT frame(64, 32, 3, 0.0f, 18);
  const std::vector<FrameletOrderEntry>& list = frame.OrderList();
  ASSERT_EQ(list.size(), 64u * 32u);
  std::vector<int> seen(64 * 32, 0);
  for (const FrameletOrderEntry& entry : list) {
    const CDWTLevel& level = frame.Level(entry.pos.level);
    ASSERT_TRUE(entry.pos.x >= 0 && entry.pos.x < static_cast<int>(level.width));
    ASSERT_TRUE(entry.pos.y >= 0 && entry.pos.y < static_cast<int>(level.height));
    ASSERT_TRUE(entry.pos.band != 0 || entry.pos.level == 2);
    // The coefficient's place in the file.
    const int column = entry.pos.x + ((entry.pos.band & 1) != 0 ? static_cast<int>(level.width) : 0);
    const int row = entry.pos.y + ((entry.pos.band & 2) != 0 ? static_cast<int>(level.height) : 0);
    ++seen[row * 64 + column];
  }
  // Each place seen exactly once rules out both gaps and repeats, which the list size alone would
  // not.
  for (size_t k = 0; k < seen.size(); ++k) ASSERT_EQ(seen[k], 1) << k;
  EXPECT_EQ(list.back().order, 64u * 32u);
}

}  // namespace
}  // namespace quarlo
