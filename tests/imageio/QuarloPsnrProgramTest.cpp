// The quarlo-psnr program: its usage errors, a normal run and a size
// mismatch, with exit codes and exact output.
#include <gtest/gtest.h>

#include <string>

#include "imageio/ImageFile.h"
#include "imageio/ScratchFiles.h"

namespace quarlo {
namespace {

using testing::RunProgram;
using testing::ScratchDir;

// Checks quarlo-psnr from the outside: images of a few samples go into a scratch folder, the built
// program runs there, and its exit code and text are compared. WriteGray passes its samples on row
// by row, so their number must be width times height. Relative names in the arguments work because
// RunProgram changes into the folder first. A failed comparison gives exit code 1, a usage error
// 2.
void WriteGray(const std::string& path, int width, int height, std::vector<float> samples) {
  GrayImage image;
  image.width = width;
  image.height = height;
  image.samples = std::move(samples);
  WriteImage8(path, image);
}

TEST(QuarloPsnrProgramTest, UsageErrorsExitTwo) {
  ScratchDir dir;
  for (const char* arguments : {"", "a.png", "a.png b.png c.png", "-x a.png"}) {
    SCOPED_TRACE(arguments);
    const auto result = RunProgram(dir, "quarlo-psnr", arguments);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err,
              "quarlo-psnr: expected two image files\n"
              "usage: quarlo-psnr A B  (PNG or binary PGM images of one size)\n");
  }
  const auto help = RunProgram(dir, "quarlo-psnr", "--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out, "usage: quarlo-psnr A B  (PNG or binary PGM images of one size)\n");
}

TEST(QuarloPsnrProgramTest, ComparesPngWithPgm) {
  ScratchDir dir;
  // One of four samples differs by 10, so the mean squared error is 100 / 4 = 25 and the PSNR is
  // 10 log10(255^2 / 25) = 34.1514 dB.
  WriteGray(dir.File("a.png"), 2, 2, {0, 0, 0, 0});
  WriteGray(dir.File("b.pgm"), 2, 2, {0, 0, 0, 10});
  const auto result = RunProgram(dir, "quarlo-psnr", "a.png b.pgm");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "PSNR 34.1514 dB, MSE 25.0000, max error 10\n");
  EXPECT_EQ(result.err, "");
  const auto same = RunProgram(dir, "quarlo-psnr", "a.png a.png");
  EXPECT_EQ(same.out, "PSNR inf dB, MSE 0.0000, max error 0\n");
}

TEST(QuarloPsnrProgramTest, FailuresExitOneWithOneLine) {
  ScratchDir dir;
  WriteGray(dir.File("a.png"), 2, 2, {0, 0, 0, 0});
  // 4x1 holds four samples just as 2x2 does, so comparing sample counts would miss this mismatch.
  WriteGray(dir.File("wide.png"), 4, 1, {0, 0, 0, 0});
  const auto mismatch = RunProgram(dir, "quarlo-psnr", "a.png wide.png");
  EXPECT_EQ(mismatch.exitCode, 1);
  EXPECT_EQ(mismatch.out, "");
  EXPECT_EQ(mismatch.err, "quarlo-psnr: images differ in size: 2x2 and 4x1\n");
  const auto missing = RunProgram(dir, "quarlo-psnr", "a.png none.png");
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.err, "quarlo-psnr: none.png: cannot open the image\n");
}

}  // namespace
}  // namespace quarlo
