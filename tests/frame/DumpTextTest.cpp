// The coefficient text dump: golden files written by C's printf, a printf
// reference on random frames for every flag combination, and write errors.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/QuarloError.h"
#include "frame/CFrameDWT.h"
#include "support/FileBytes.h"
#include "support/ScratchFolder.h"

namespace quarlo {
namespace {

const std::string kData = std::string(QUARLO_TEST_DATA) + "/frame/";

std::string Dump(const CFrameDWT& frame, bool rounded, bool allBands) {
  const test::ScratchFolder dir;
  // The dump goes through a real file. The scratch folder lives until the function returns, so the
  // text is read before the folder is removed.
  frame.DumpText(dir.File("dump.txt"), rounded, allBands);
  return test::ReadFile(dir.File("dump.txt"));
}

// The dump as the frame's layout defines it, one snprintf per field.
std::string ReferenceDump(const CFrameDWT& frame, bool rounded, bool allBands) {
  char field[96];
  std::string text;
  // snprintf returns the length the text would need, not what fitted. Each field must therefore
  // stay below 96 characters, or append would read past the buffer.
  const auto put = [&](int length) { text.append(field, static_cast<size_t>(length)); };
  const int levels = static_cast<int>(frame.levelCount);
  put(std::snprintf(field, sizeof field, "L=%d W=%d H=%d Mean=%f\n", levels, frame.width, frame.height,
                    static_cast<double>(frame.mean)));
  for (int i = levels - 1; i >= 0; --i) {
    const CDWTLevel& level = frame.Level(i);
    // Band 0 appears for the coarsest level in every dump; for finer levels it appears only when
    // allBands is set.
    for (int c = (i == levels - 1 || allBands) ? 0 : 1; c <= 3; ++c) {
      put(std::snprintf(field, sizeof field, "\nBand %d\n", c));
      for (int y = 0; y < static_cast<int>(level.height); ++y) {
        for (int x = 0; x < static_cast<int>(level.width); ++x) {
          const float v = frame.Band(i, c).At(x, y);
          if (rounded) {
            // Adding one half and taking the floor sends halves upward: 2.5 prints as 3.00 and
            // -2.5 as -2.00, where std::round would give -3. The sum is formed in double because
            // in float the largest value below 0.5 would round up to 1.
            put(std::snprintf(field, sizeof field, "%9.2f ", std::floor(static_cast<double>(v) + 0.5)));
          } else {
            // The label holds level, band, column and row in that order. In this form the closing
            // bracket ends the field with no space after it, unlike the rounded form.
            put(std::snprintf(field, sizeof field, "%9.2f (%d,%d,%d.%d)", static_cast<double>(v), i, c, x, y));
          }
        }
        text += '\n';
      }
    }
  }
  return text;
}

// golden_16x8.dat and its dumps come from tests/data/frame/make_golden_dump.c,
// a C program that prints with printf (the command is at its top).
TEST(DumpTextTest, MatchesTheGoldenDumpsByteForByte) {
  struct Case {
    bool rounded, allBands;
    const char* golden;
  };
  const Case cases[] = {{false, false, "golden_16x8_dump.txt"}, {true, true, "golden_16x8_rounded_all.txt"}};
  // Size, level count and mean all go into the header line, so they have to agree with what the
  // golden files were made with.
  CFrameDWT frame(16, 8, 2, 127.5f, 18);
  frame.LoadCoefficients(kData + "golden_16x8.dat");
  // One loaded frame serves both dumps, since Dump takes it by const reference.
  for (const Case& c : cases) {
    const std::string golden = test::ReadFile(kData + c.golden);
    ASSERT_FALSE(golden.empty()) << c.golden;
    EXPECT_EQ(Dump(frame, c.rounded, c.allBands), golden) << c.golden;
  }
}

TEST(DumpTextTest, MatchesPrintfOnRandomFramesForEveryFlag) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> wide(-3000.0f, 3000.0f);
  // The mean of -0.1 puts a negative fraction into the header, which prints it with six decimals.
  CFrameDWT frame(64, 32, 3, -0.1f, 18);
  for (unsigned i = 0; i < frame.levelCount; ++i) {
    for (int b = 0; b < 4; ++b) {
      // Writing straight into the bands also fills band 0 of the finer levels, which a loaded file
      // leaves at zero. That gives the allBands dumps something to show there.
      BandMatrix* const band = &frame.Band(static_cast<int>(i), b);
      for (size_t k = 0; k < band->ElementCount(); ++k) {
        // Halves and quarters test the rounding, raw bit patterns everything else.
        const uint32_t kind = random() % 4;
        // A quarter of the cells take a second draw as raw bits, a quarter are multiples of 0.25
        // from -250 to 250, and the rest are spread over the wide range.
        band->data[k] = kind == 0   ? std::bit_cast<float>(static_cast<uint32_t>(random()))
                        : kind == 1 ? static_cast<float>(static_cast<int>(random() % 2001) - 1000) / 4.0f
                                    : wide(random);
      }
    }
  }
  for (const bool rounded : {false, true}) {
    for (const bool allBands : {false, true}) {
      EXPECT_EQ(Dump(frame, rounded, allBands), ReferenceDump(frame, rounded, allBands))
          << "rounded " << rounded << ", all bands " << allBands;
    }
  }
}

TEST(DumpTextTest, FreshFramePrintsTheCoarsestLevelFirst) {
  CFrameDWT frame(8, 8, 2, 0.0f, 18);
  frame.Band(1, 0).At(1, 0) = 3.5f;
  const std::string text = Dump(frame, false, false);
  std::vector<std::string> lines;
  for (size_t start = 0; start < text.size();) {
    const size_t end = text.find('\n', start);
    // Without this stop a missing final newline would make end + 1 wrap round to 0, and the loop
    // would start over without end.
    ASSERT_NE(end, std::string::npos) << "last line unterminated";
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  // Header, then per band: empty line, "Band c", one line per row.
  ASSERT_EQ(lines.size(), 1u + 4 * (2 + 2) + 3 * (2 + 4));
  EXPECT_EQ(lines[0], "L=2 W=8 H=8 Mean=0.000000");
  EXPECT_EQ(lines[3], "     0.00 (1,0,0.0)     3.50 (1,0,1.0)");
  const int bands[] = {0, 1, 2, 3, 1, 2, 3};
  size_t line = 1;
  for (int b = 0; b < 7; ++b) {
    // The first four blocks are level 1 with 2 x 2 bands, the last three are level 0 with 4 x 4
    // bands.
    const size_t rows = b < 4 ? 2 : 4;
    EXPECT_EQ(lines[line], "");
    EXPECT_EQ(lines[line + 1], "Band " + std::to_string(bands[b]));
    // A field is nine characters of number, a space and a nine character label such as (1,0,0.0),
    // 19 in all. The bands are square, so rows is also the number of fields in a line.
    for (size_t r = 0; r < rows; ++r) EXPECT_EQ(lines[line + 2 + r].size(), rows * 19) << line + 2 + r;
    line += 2 + rows;
  }
  // The cells of a fresh frame must be positive zeros, or the dump would show a minus sign.
  EXPECT_EQ(text.find("-0.00"), std::string::npos);
}

TEST(DumpTextTest, ReportsFilesThatCannotBeCreatedOrWritten) {
  const CFrameDWT frame(8, 8, 2, 0.0f, 18);
  const test::ScratchFolder dir;
  // The parent folder does not exist, so creating the file fails before any text is written.
  const std::string missing = dir.File("missing/dump.txt");
  try {
    frame.DumpText(missing, false, false);
    ADD_FAILURE() << "created " << missing;
  } catch (const QuarloError& error) {
    EXPECT_EQ(std::string(error.what()), missing + ": cannot create: No such file or directory");
  }
  // /dev/full is a Linux device that opens normally and refuses each write with the no space
  // error. Where it is absent, the create check above has already run.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  try {
    // The dump is little more than a kilobyte. If the writer gathers it in a buffer, the error
    // shows only when that buffer is flushed, and it still has to be reported.
    frame.DumpText("/dev/full", false, false);
    ADD_FAILURE() << "/dev/full took the dump";
  } catch (const QuarloError& error) {
    EXPECT_EQ(std::string(error.what()), "/dev/full: write failed: No space left on device");
  }
}

}  // namespace
}  // namespace quarlo
