// The quarlo-psnr program: its usage errors, a normal run and a size
// mismatch, with exit codes and exact output.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "imageio/ImageFile.h"
#include "support/ProgramRun.h"
#include "support/ScratchFolder.h"

namespace quarlo {
namespace {

using test::ProgramRun;
using test::ScratchFolder;

// What one run of the program must give: exit status and both streams, exact.
struct Expected {
  // The whole command line as one string, split by test::Words before the run and also used to
  // label a failure.
  const char* arguments;
  int status;
  std::string out;
  std::string err;
};

// Runs in a folder that holds a.png, a 2 x 2 black image.
class QuarloPsnrProgramTest : public testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so every test starts with its own a.png.
  // The member dir is ready by then, as members are initialised before the constructor body.
  QuarloPsnrProgramTest() { WriteGray("a.png", 2, 2, {0, 0, 0, 0}); }

  void WriteGray(const std::string& name, int width, int height, std::vector<float> samples) const {
    GrayImage image;
    image.width = width;
    image.height = height;
    image.samples = std::move(samples);
    WriteImage8(dir.File(name), image);
  }

  // Rows run in order in the same folder and may share files the test wrote beforehand.
  void ExpectRuns(const std::vector<Expected>& runs) const {
    for (const Expected& e : runs) {
      SCOPED_TRACE(e.arguments);
      const ProgramRun run = test::RunProgram("quarlo-psnr", test::Words(e.arguments), dir.Path());
      EXPECT_EQ(run.status, e.status);
      EXPECT_EQ(run.out, e.out);
      EXPECT_EQ(run.err, e.err);
    }
  }

  const ScratchFolder dir;
};

// Starts with the separator and ends with the newline, so message plus usage stays a single line.
const std::string kUsage = "; usage: quarlo-psnr A B  (PNG or binary PGM images of one size)\n";

// Status 2 marks a wrong command line; the --version row shows that a lone option is not counted
// as a missing image.
TEST_F(QuarloPsnrProgramTest, UsageErrorsExitTwo) {
  const std::string refused = "quarlo-psnr: expected two image files" + kUsage;
  ExpectRuns({
      {"", 2, "", refused},
      {"a.png", 2, "", refused},
      {"a.png b.png c.png", 2, "", refused},
      {"-x a.png", 2, "", "quarlo-psnr: unknown option '-x'" + kUsage},
      {"--version", 0, "quarlo-psnr " QUARLO_VERSION "\n", ""},
  });
}

TEST_F(QuarloPsnrProgramTest, HelpNamesTheOptions) {
  for (const char* option : {"-h", "--help"}) {
    const ProgramRun run = test::RunProgram("quarlo-psnr", {option}, dir.Path());
    EXPECT_EQ(run.status, 0);
    // Searching backwards from position 0 can match just at the start, so this is a prefix test.
    EXPECT_EQ(run.out.rfind("Usage: quarlo-psnr A B\n", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("  --version "), std::string::npos) << run.out;
  }
}

// One sample of four differs by 10, so the MSE is 100 / 4 = 25 and the PSNR 10 * log10(255^2 / 25)
// = 34.1514 dB. Equal images have an MSE of 0, printed as inf.
TEST_F(QuarloPsnrProgramTest, ComparesPngWithPgm) {
  WriteGray("b.pgm", 2, 2, {0, 0, 0, 10});
  ExpectRuns({
      {"a.png b.pgm", 0, "PSNR 34.1514 dB, MSE 25.0000, max error 10\n", ""},
      {"a.png a.png", 0, "PSNR inf dB, MSE 0.0000, max error 0\n", ""},
  });
}

TEST_F(QuarloPsnrProgramTest, FailuresExitOneWithOneLine) {
  // Four samples, as many as a.png has, so the mismatch lies in the shape and not in the sample
  // count.
  WriteGray("wide.png", 4, 1, {0, 0, 0, 0});
  ExpectRuns({
      {"a.png wide.png", 1, "", "quarlo-psnr: images differ in size: 2x2 and 4x1\n"},
      {"a.png none.png", 1, "", "quarlo-psnr: none.png: cannot open the image: No such file or directory\n"},
  });
}

}  // namespace
}  // namespace quarlo
