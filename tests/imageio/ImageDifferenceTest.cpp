// PSNR, MSE and largest error of image pairs, and the line that reports them.
#include "imageio/ImageDifference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/QuarloError.h"

namespace quarlo {
namespace {

// Compares small hand-made images with CompareImages and checks both the numbers and the line
// FormatDifference makes of them. The Image helper fills a GrayImage so that its depth agrees with
// its largest value; it does not check that the sample count fits the size.
GrayImage Image(int width, int height, std::vector<float> samples, int maxValue = 255) {
  GrayImage image;
  image.width = width;
  image.height = height;
  image.maxValue = maxValue;
  image.bitDepth = BitsForMaxValue(maxValue);
  image.samples = std::move(samples);
  return image;
}

TEST(ImageDifferenceTest, KnownPairsAndTheirReportLines) {
  struct Case {
    const char* name;
    GrayImage a, b;
    double mse, psnr, maxError;
    const char* line;
  };
  // MSE 100/4 = 25; PSNR = 10 log10(65025 / 25) = 34.1514 dB.
  // MSE (1 + 4 + 9 + 0) / 4 = 3.5; PSNR = 10 log10(65025 / 3.5) = 42.6901 dB.
  const std::vector<Case> cases = {
      {"one pixel off by 10", Image(2, 2, {0, 0, 0, 0}), Image(2, 2, {0, 0, 0, 10}), 25.0, 34.15140352195873, 10.0,
       "PSNR 34.1514 dB, MSE 25.0000, max error 10"},
      {"signs do not matter", Image(4, 1, {10, 20, 30, 40}), Image(4, 1, {11, 18, 33, 40}), 3.5, 42.690123165176345,
       3.0, "PSNR 42.6901 dB, MSE 3.5000, max error 3"},
      {"16-bit compared on the 8-bit scale", Image(1, 1, {257 * 10}, 65535), Image(1, 1, {0}), 100.0,
       28.130803608679106, 10.0, "PSNR 28.1308 dB, MSE 100.0000, max error 10"},
  };
  // In the 16-bit case 2570 / 257 = 10 on the 8-bit scale, so the MSE is 100 and the PSNR 10
  // log10(65025 / 100) = 28.1308 dB.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ImageDifference d = CompareImages(c.a, c.b);
    EXPECT_NEAR(d.mse, c.mse, 1e-9);
    EXPECT_NEAR(d.psnr, c.psnr, 1e-9);
    EXPECT_NEAR(d.maxError, c.maxError, 1e-9);
    EXPECT_EQ(FormatDifference(d), c.line);
  }
}

TEST(ImageDifferenceTest, IdenticalImagesHaveInfinitePsnr) {
  const GrayImage a = Image(3, 1, {1, 2, 3});
  const ImageDifference d = CompareImages(a, a);
  EXPECT_EQ(d.mse, 0.0);
  // An MSE of 0 makes the ratio infinite; the sign is checked because isinf also accepts minus
  // infinity.
  EXPECT_TRUE(std::isinf(d.psnr) && d.psnr > 0);
  EXPECT_EQ(FormatDifference(d), "PSNR inf dB, MSE 0.0000, max error 0");
}

TEST(ImageDifferenceTest, RejectsDifferentSizes) {
  try {
    // Both images hold two samples, so comparing sample counts alone would miss the difference.
    CompareImages(Image(2, 1, {0, 0}), Image(1, 2, {0, 0}));
    ADD_FAILURE() << "no error";
  } catch (const QuarloError& error) {
    EXPECT_STREQ(error.what(), "images differ in size: 2x1 and 1x2");
  }
}

}  // namespace
}  // namespace quarlo
