// Reading and writing PNG and PGM images: colour types, depths, luma,
// clipping and rounding, and the ways a file can be broken.
#include "imageio/ImageFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "base/QuarloError.h"
#include "imageio/PngFixture.h"
#include "support/FileBytes.h"
#include "support/ScratchFolder.h"

namespace quarlo {
namespace {

using test::ReadFile;
using test::ScratchFolder;
using test::WriteFile;
using testing::PngLayout;

// Writes small PNG and PGM files into a scratch folder, reads them with ReadImage and compares
// size, depth and samples; the writers are checked by reading their output back. PgmBytes makes a
// PGM from a header and sample values, with two bytes per sample when wide is set, and checks
// nothing, so it can also build truncated or invalid files. WritePngFixture does the same job for
// PNG from a PngLayout. Broken files must end in a QuarloError that starts with the path.
std::string PgmBytes(const std::string& header, const std::vector<int>& samples, bool wide) {
  std::string bytes = header;
  for (const int v : samples) {
    // High byte first, as PGM requires: 258 becomes 01 02.
    if (wide) bytes.push_back(static_cast<char>(v >> 8));
    bytes.push_back(static_cast<char>(v & 0xff));
  }
  return bytes;
}

// The layout's rows are raw file bytes, not pixels: at one bit per pixel 0xa0 is 1010 0000, so a
// width of 3 reads 1, 0, 1 and gives 255, 0, 255. bitDepth is the depth after reading, which is 8
// for that case.
struct PngCase {
  const char* name;
  PngLayout layout;
  int bitDepth;
  std::vector<float> gray;
};

// Colour turns into 0.299 R + 0.587 G + 0.114 B, so pure 8-bit red gives 0.299 * 255 = 76.245.
// Palette indices 2, 0, 1 pick gray 10, blue and red, hence 10, 29.07, 76.245. Alpha is dropped,
// not blended: green with alpha 0 keeps its full luma.
TEST(ImageFileTest, ReadsEveryPngColourTypeAsGray) {
  const std::vector<PngCase> cases = {
      {"gray8", {PNG_COLOR_TYPE_GRAY, 8, 3, 1, {0, 7, 255}, {}, {}}, 8, {0, 7, 255}},
      {"gray16", {PNG_COLOR_TYPE_GRAY, 16, 2, 1, {0x01, 0x02, 0xff, 0xff}, {}, {}}, 16, {258, 65535}},
      {"gray1", {PNG_COLOR_TYPE_GRAY, 1, 3, 1, {0xa0}, {}, {}}, 8, {255, 0, 255}},
      {"rgb8 red green blue white",
       {PNG_COLOR_TYPE_RGB, 8, 4, 1, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}, {}, {}},
       8,
       {76.245f, 149.685f, 29.07f, 255}},
      {"rgb16 red", {PNG_COLOR_TYPE_RGB, 16, 1, 1, {0xff, 0xff, 0, 0, 0, 0}, {}, {}}, 16, {0.299f * 65535}},
      {"rgba8 alpha dropped", {PNG_COLOR_TYPE_RGB_ALPHA, 8, 1, 1, {0, 255, 0, 0}, {}, {}}, 8, {149.685f}},
      {"gray+alpha8", {PNG_COLOR_TYPE_GRAY_ALPHA, 8, 2, 1, {9, 0, 200, 128}, {}, {}}, 8, {9, 200}},
      {"palette with transparency",
       {PNG_COLOR_TYPE_PALETTE, 8, 3, 1, {2, 0, 1}, {{0, 0, 255}, {255, 0, 0}, {10, 10, 10}}, {0}},
       8,
       {10, 29.07f, 76.245f}},
      {"two rows", {PNG_COLOR_TYPE_GRAY, 8, 2, 2, {1, 2, 3, 4}, {}, {}}, 8, {1, 2, 3, 4}},
  };
  const ScratchFolder dir;
  for (const PngCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File("case.png");
    ASSERT_TRUE(testing::WritePngFixture(path, c.layout));
    const GrayImage image = ReadImage(path);
    EXPECT_EQ(image.width, c.layout.width);
    EXPECT_EQ(image.height, c.layout.height);
    EXPECT_EQ(image.bitDepth, c.bitDepth);
    EXPECT_EQ(image.maxValue, (1 << c.bitDepth) - 1);
    ASSERT_EQ(image.samples.size(), c.gray.size());
    // Luma is not a whole number, so equality would be too strict: near 0.299 * 65535 = 19595,
    // neighbouring floats are already about 0.002 apart.
    for (size_t i = 0; i < c.gray.size(); ++i) EXPECT_NEAR(image.samples[i], c.gray[i], 2e-3) << i;
  }
}

// The depth is the number of bits the maxval needs, 10 for 1000, and above 255 each sample takes
// two bytes. Just one whitespace byte ends the header; skipping more would swallow a first sample
// of 10, which is also a newline.
TEST(ImageFileTest, ReadsPgmOfAnyMaxval) {
  struct PgmCase {
    const char* name;
    std::string bytes;
    int width, height, bitDepth, maxValue;
    std::vector<float> samples;
  };
  const std::vector<PgmCase> cases = {
      {"8-bit", PgmBytes("P5\n3 1\n255\n", {0, 128, 255}, false), 3, 1, 8, 255, {0, 128, 255}},
      {"16-bit big-endian", PgmBytes("P5 2 1 65535\n", {0x0102, 65535}, true), 2, 1, 16, 65535, {258, 65535}},
      {"maxval 1000 with comments",
       PgmBytes("P5\n# made by hand\n1 2 # size\n1000\n", {1000, 3}, true),
       1,
       2,
       10,
       1000,
       {1000, 3}},
      {"sample byte equal to a newline", PgmBytes("P5\n2 1\n255\n", {10, 13}, false), 2, 1, 8, 255, {10, 13}},
  };
  const ScratchFolder dir;
  for (const PgmCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(dir.File("case.pgm"), c.bytes);
    const GrayImage image = ReadImage(dir.File("case.pgm"));
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    EXPECT_EQ(image.bitDepth, c.bitDepth);
    EXPECT_EQ(image.maxValue, c.maxValue);
    EXPECT_EQ(image.samples, c.samples);
  }
}

TEST(ImageFileTest, EightBitWritersClipRoundAndReadBack) {
  GrayImage image;
  image.width = 5;
  image.height = 2;
  // Halves round up: 0.5 gives 1, 1.5 gives 2 and 254.5 gives 255, where rounding to even would
  // give 0, 2 and 254. Values outside 0..255 are clipped, and NaN becomes 0.
  image.samples = {-3.0f, 0.49f, 0.5f, 254.5f, 300.0f, 17.0f, 127.5f, 1e9f, std::nanf(""), 1.5f};
  const std::vector<float> expected = {0, 0, 1, 255, 255, 17, 128, 255, 0, 2};
  const ScratchFolder dir;
  // The upper-case name shows that the extension is matched without regard to case.
  for (const char* name : {"out.png", "out.pgm", "OUT.PNG"}) {
    SCOPED_TRACE(name);
    WriteImage8(dir.File(name), image);
    const GrayImage back = ReadImage(dir.File(name));
    EXPECT_EQ(back.width, 5);
    EXPECT_EQ(back.height, 2);
    EXPECT_EQ(back.bitDepth, 8);
    EXPECT_EQ(back.samples, expected);
  }
  const std::string pgm = ReadFile(dir.File("out.pgm"));
  EXPECT_EQ(pgm.substr(0, 11), "P5\n5 2\n255\n");
  // 11 header bytes and one byte for each of the 5 * 2 samples, with nothing after them.
  EXPECT_EQ(pgm.size(), 11u + 10u);
}

TEST(ImageFileTest, ScalesDeepSamplesToTheByteRange) {
  GrayImage image;
  image.width = 3;
  image.height = 1;
  image.bitDepth = 16;
  image.maxValue = 65535;
  image.samples = {0, 257, 65535};
  // Works in place and has to update maxValue and bitDepth along with the samples: 257 * 255 /
  // 65535 = 1.
  ScaleToByteRange(image);
  EXPECT_EQ(image.samples, (std::vector<float>{0, 1, 255}));
  EXPECT_EQ(image.maxValue, 255);
  EXPECT_EQ(image.bitDepth, 8);
  EXPECT_EQ(BitsForMaxValue(1), 1);
  EXPECT_EQ(BitsForMaxValue(255), 8);
  EXPECT_EQ(BitsForMaxValue(256), 9);
  EXPECT_EQ(BitsForMaxValue(65535), 16);
}

TEST(ImageFileTest, RejectsBrokenFilesNamingThem) {
  const ScratchFolder dir;
  // This intact PNG is the source of the cut ones. Its first 20 bytes keep the 8-byte PNG
  // signature but end inside the header chunk, so the file is recognised as PNG and then fails as
  // unreadable.
  ASSERT_TRUE(testing::WritePngFixture(dir.File("good.png"),
                                       {PNG_COLOR_TYPE_GRAY, 8, 64, 64, std::vector<png_byte>(64 * 64, 7), {}, {}}));
  const std::string png = ReadFile(dir.File("good.png"));
  struct BrokenCase {
    const char* file;
    std::optional<std::string> bytes;  // none: the file does not exist
    const char* reason;
  };
  // The huge case has no sample data, so the pixel limit must be checked before any is read; 65536
  // * 65536 = 2^32 would also wrap to 0 in 32 bits. In the truncation cases the message counts
  // bytes, not samples: one wide sample is 2 of 4.
  const std::vector<BrokenCase> cases = {
      {"missing.png", std::nullopt, "cannot open"},
      {"text.png", "hello, world\n", "not an image"},
      {"empty.pgm", "", "not an image"},
      {"cut.png", png.substr(0, png.size() / 2), "not a readable PNG"},
      {"header.png", png.substr(0, 20), "not a readable PNG"},
      {"cut.pgm", PgmBytes("P5\n4 4\n255\n", {1, 2, 3}, false), "truncated PGM data (3 of 16"},
      {"wide-cut.pgm", PgmBytes("P5\n2 1\n65535\n", {1}, true), "truncated PGM data (2 of 4"},
      {"nosize.pgm", "P5\n\n", "lacks the width"},
      {"zero.pgm", "P5 0 4 255\n", "width is 0"},
      {"maxval.pgm", "P5 1 1 65536\n", "maxval is above 65535"},
      {"above.pgm", PgmBytes("P5 1 1 100\n", {101}, false), "sample 101 is above maxval 100"},
      {"huge.pgm", "P5 65536 65536 255\n", "more than the 67108864 pixels"},
      {"ascii.pgm", "P2 1 1 255\n0\n", "not an image"},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = dir.File(c.file);
    // An absent value leaves the file uncreated, while an empty string creates an empty file; the
    // two fail for different reasons.
    if (c.bytes) WriteFile(path, *c.bytes);
    try {
      ReadImage(path);
      ADD_FAILURE() << "no error";
    } catch (const QuarloError& error) {
      const std::string message = error.what();
      EXPECT_EQ(message.rfind(path + ": ", 0), 0u) << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    }
  }
}

TEST(ImageFileTest, RejectsUnknownOutputTypes) {
  GrayImage image;
  image.width = 1;
  image.height = 1;
  image.samples = {0};
  const ScratchFolder dir;
  // In the last name the only dot belongs to the folder, so it is no extension of the file.
  for (const char* name : {"out.jpg", "out", "dir.png/out"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(WriteImage8(dir.File(name), image), QuarloError);
  }
  // The type is valid here and opening the file fails; both the PNG and the PGM path must report
  // that.
  EXPECT_THROW(WriteImage8(dir.File("no/such/folder/out.png"), image), QuarloError);
  EXPECT_THROW(WriteImage8(dir.File("no/such/folder/out.pgm"), image), QuarloError);
}

}  // namespace
}  // namespace quarlo
