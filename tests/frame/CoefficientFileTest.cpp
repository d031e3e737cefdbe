// Loading the coefficient file into the bands, its errors, and the check of
// the loaded values.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "base/QuarloError.h"
#include "frame/CFrameDWT.h"
#include "support/FileBytes.h"
#include "support/PyramidImage.h"
#include "support/ScratchFolder.h"

namespace quarlo {
namespace {

// File values 1000 + 100 row + column: each tells where it was read from.
std::vector<float> PositionValues(int width, int height) {
  // Row-major order: the value for column x of row y lands at index y * width + x, the layout the
  // file tests below rely on when they turn an index into a column and row.
  std::vector<float> values;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) values.push_back(static_cast<float>(1000 + 100 * y + x));
  }
  return values;
}

// Must follow the same formula as PositionValues, because the band checks compare loaded cells
// with this result. Column 5 of row 6 gives 1605.
float FileValue(int column, int row) { return static_cast<float>(1000 + 100 * row + column); }

// Compares a whole band with the file rectangle whose top left corner is (column, row). A failed
// ASSERT in a void helper returns only from the helper, so the calling test goes on with its next
// band.
void ExpectBandFrom(const CFrameDWT& frame, unsigned level, int band, int column, int row) {
  const CDWTLevel& lv = frame.Level(level);
  for (uint32_t y = 0; y < lv.height; ++y) {
    for (uint32_t x = 0; x < lv.width; ++x) {
      ASSERT_EQ(frame.Band(static_cast<int>(level), band).Row(y)[x],
                FileValue(column + static_cast<int>(x), row + static_cast<int>(y)))
          << "level " << level << " band " << band << " at " << x << "," << y;
    }
  }
}

// Catches any cell the loader wrote into a band that has no source in the file; it stops at the
// first one and prints its storage index.
void ExpectBandZero(const CFrameDWT& frame, unsigned level, int band) {
  const BandMatrix& matrix = frame.Band(level, band);
  for (size_t k = 0; k < matrix.ElementCount(); ++k) ASSERT_EQ(matrix.data[k], 0.0f) << k;
}

TEST(CoefficientFileTest, EightByEightBandsComeFromTheirQuadrants) {
  const test::ScratchFolder dir;
  test::WriteFile(dir.File("inp.dat"), test::FloatBytes(PositionValues(8, 8)));
  CFrameDWT frame(8, 8, 2, 0.0f, 18);
  frame.LoadCoefficients(dir.File("inp.dat"));
  struct Source {
    unsigned level;
    int band, column, row;
  };
  // On 8 x 8 with two levels, level 0 has 4 x 4 bands and level 1 has 2 x 2 bands. The entry {0,
  // 3, 4, 4} therefore expects cell (0, 0) of level 0, band 3 to hold 1404.
  const Source sources[] = {{0, 1, 4, 0}, {0, 2, 0, 4}, {0, 3, 4, 4}, {1, 1, 2, 0},
                            {1, 2, 0, 2}, {1, 3, 2, 2}, {1, 0, 0, 0}};
  for (const Source& s : sources) ExpectBandFrom(frame, s.level, s.band, s.column, s.row);
  // The top left 4 x 4 quadrant of the file is taken up by the four level 1 bands, so level 0,
  // band 0 has no values of its own and keeps its zeros.
  ExpectBandZero(frame, 0, 0);
}

// The layout table with O(i) = (W >> L) << (L - 1 - i) and P(i) likewise,
// on a frame that is not square and has three levels.
TEST(CoefficientFileTest, EveryBandFollowsThePyramidOffsets) {
  constexpr int kWidth = 64;
  constexpr int kHeight = 32;
  constexpr unsigned kLevels = 3;
  CFrameDWT frame(kWidth, kHeight, kLevels, 0.0f, 18);
  const std::vector<uint8_t> bytes = test::FloatBytes(PositionValues(kWidth, kHeight));
  frame.LoadCoefficients(bytes.data(), bytes.size());
  for (unsigned i = 0; i < kLevels; ++i) {
    // For W = 64 and L = 3 the coarsest band is 64 >> 3 = 8 wide, so o is 32, 16 and 8 for levels
    // 0, 1 and 2. The height 32 gives p = 16, 8 and 4, so swapped offsets cannot pass unnoticed.
    const int o = (kWidth >> kLevels) << (kLevels - 1 - i);
    const int p = (kHeight >> kLevels) << (kLevels - 1 - i);
    ExpectBandFrom(frame, i, 1, o, 0);
    ExpectBandFrom(frame, i, 2, 0, p);
    ExpectBandFrom(frame, i, 3, o, p);
  }
  ExpectBandFrom(frame, kLevels - 1, 0, 0, 0);
  // Band 0 is loaded for the coarsest level alone; the finer levels must leave theirs at zero.
  ExpectBandZero(frame, 0, 0);
  ExpectBandZero(frame, 1, 0);
}

// A width whose rows do not divide the read block evenly, and bytes past the
// last value, which are ignored.
TEST(CoefficientFileTest, FileAndMemoryLoadsAgreeOnALargeFrame) {
  // One row is 1008 * 4 = 4032 bytes, and the whole frame needs 322560 bytes.
  constexpr int kWidth = 1008;
  constexpr int kHeight = 80;
  std::vector<uint8_t> bytes = test::FloatBytes(PositionValues(kWidth, kHeight));
  // Twelve bytes are room for three more floats. All bits set is a NaN pattern, so reading them as
  // coefficients would leave visible damage.
  for (int k = 0; k < 12; ++k) bytes.push_back(0xFF);
  const test::ScratchFolder dir;
  test::WriteFile(dir.File("inp.dat"), bytes);
  CFrameDWT fromFile(kWidth, kHeight, 3, 0.0f, 18);
  CFrameDWT fromMemory(kWidth, kHeight, 3, 0.0f, 18);
  fromFile.LoadCoefficients(dir.File("inp.dat"));
  fromMemory.LoadCoefficients(bytes.data(), bytes.size());
  // Both buffers start as zeros, so a tail that CopyTo leaves unwritten compares equal.
  std::vector<uint8_t> a(bytes.size());
  std::vector<uint8_t> b(bytes.size());
  const int32_t capacity = static_cast<int32_t>(bytes.size());
  ASSERT_EQ(fromFile.CopyTo(a.data(), capacity), fromMemory.CopyTo(b.data(), capacity));
  EXPECT_EQ(a, b);
  // Two loads that go wrong in the same way would still agree, so two bands are also held against
  // the file layout. This one starts at column 504, row 40, where the value is 5504.
  ExpectBandFrom(fromFile, 0, 3, kWidth / 2, kHeight / 2);
  ExpectBandFrom(fromFile, 2, 0, 0, 0);
}

TEST(CoefficientFileTest, RejectsFilesThatCannotGiveEveryValue) {
  const test::ScratchFolder dir;
  // One byte less than the 64 floats of an 8 x 8 frame need.
  test::WriteFile(dir.File("short.dat"), std::vector<uint8_t>(255, 0));
  std::filesystem::create_directory(dir.File("folder.dat"));
  // Nothing ever writes to this pipe, so a loader that opened it with a blocking read would wait
  // forever instead of failing.
  ASSERT_EQ(mkfifo(dir.File("pipe.dat").c_str(), 0600), 0);
  struct Case {
    std::string name;
    std::string message;
  };
  const Case cases[] = {
      {dir.File("missing.dat"), dir.File("missing.dat") + ": cannot open: No such file or directory"},
      {dir.File("folder.dat"), dir.File("folder.dat") + ": is not a regular file"},
      {dir.File("pipe.dat"), dir.File("pipe.dat") + ": is not a regular file"},
      {dir.File("short.dat"), dir.File("short.dat") + ": 255 bytes, 8 x 8 floats need 256 bytes"},
  };
  for (const Case& c : cases) {
    // A new frame for each case keeps a failed load from influencing the next one.
    CFrameDWT frame(8, 8, 2, 0.0f, 18);
    try {
      frame.LoadCoefficients(c.name);
      // ADD_FAILURE records the error without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << c.name << " accepted";
    } catch (const QuarloError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
  // The memory form has no file name to report, so only the exception type is checked here.
  CFrameDWT frame(8, 8, 2, 0.0f, 18);
  const std::vector<uint8_t> bytes(255, 0);
  EXPECT_THROW(frame.LoadCoefficients(bytes.data(), bytes.size()), QuarloError);
}

TEST(CoefficientFileTest, CheckNamesTheFirstValueTheThresholdsCannotCarry) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    // The index is row * 8 + column, and the byte offset in the message is four times the index.
    std::vector<std::pair<int, float>> values;  // (file index, value) on an 8 x 8 frame
    std::string expected;                       // empty: accepted
  };
  const std::string rule = ": coefficients must be finite and below 2^31 in magnitude";
  // In the first case index 53 is column 5, row 6. Both are at least 4, which puts it in level 0,
  // band 3 at column 1, row 2, and the offset is 53 * 4 = 212.
  const Case cases[] = {
      {{{6 * 8 + 5, nan}},
       "coefficient nan at level 0, band 3, column 1, row 2 (file column 5, row 6, byte offset 212)" + rule},
      {{{1 * 8 + 3, inf}},
       "coefficient inf at level 1, band 1, column 1, row 1 (file column 3, row 1, byte offset 44)" + rule},
      {{{0, -inf}},
       "coefficient -inf at level 1, band 0, column 0, row 0 (file column 0, row 0, byte offset 0)" + rule},
      {{{5 * 8 + 2, 2147483648.0f}},
       "coefficient 2147483648 at level 0, band 2, column 2, row 1 (file column 2, row 5, byte offset 168)" + rule},
      {{{7, -2147483648.0f}},
       "coefficient -2147483648 at level 0, band 1, column 3, row 0 (file column 7, row 0, byte offset 28)" + rule},
      // Level 0 is scanned first, but the level-1 value lies earlier in the file.
      {{{5, inf}, {2, nan}},
       "coefficient nan at level 1, band 1, column 0, row 0 (file column 2, row 0, byte offset 8)" + rule},
      {{{9, 2147483520.0f}, {10, -2147483520.0f}, {63, -1e9f}}, ""},
  };
  for (const Case& c : cases) {
    // Every other coefficient is 1, which the check accepts, so a message can only come from the
    // values of the case.
    std::vector<float> values(64, 1.0f);
    for (const auto& [index, value] : c.values) values[static_cast<size_t>(index)] = value;
    const std::vector<uint8_t> bytes = test::FloatBytes(values);
    CFrameDWT frame(8, 8, 2, 0.0f, 18);
    // Loading runs outside the try block: it has to take NaN and infinity without throwing, since
    // judging the values is left to CheckCoefficients.
    frame.LoadCoefficients(bytes.data(), bytes.size());
    // The accepted case sits right at the limit: floats just below 2^31 are 128 apart, so
    // 2147483520 is the largest one that passes.
    if (c.expected.empty()) {
      EXPECT_NO_THROW(frame.CheckCoefficients());
      continue;
    }
    try {
      frame.CheckCoefficients();
      ADD_FAILURE() << "accepted: " << c.expected;
    } catch (const QuarloError& error) {
      EXPECT_EQ(std::string(error.what()), c.expected);
    }
  }
}

}  // namespace
}  // namespace quarlo
