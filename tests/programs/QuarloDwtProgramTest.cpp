// The quarlo-dwt program: usage errors, a forward and inverse run in a
// scratch folder with exact output, and failures reported in one line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/FileHandle.h"
#include "imageio/ImageDifference.h"
#include "imageio/ImageFile.h"
#include "support/FileBytes.h"
#include "support/ProgramRun.h"
#include "support/ScratchFolder.h"
#include "transform/PyramidFile.h"

namespace quarlo {
namespace {

using test::ProgramRun;
using test::ReadFile;
using test::RunProgram;
using test::ScratchFolder;

// Runs quarlo-dwt in scratch folders and compares its messages and files, mostly to the byte.
// forward reads an image and writes inp.dat, the coefficients as floats, and param.asc with padded
// width, height, levels and budget; inverse turns such a coefficient file back into an image.
// inverse is told the size and levels again, so a round trip must repeat those of its forward run.
// One test also runs quarlo on the pair to measure the comp.dat it makes.
ProgramRun RunDwt(const ScratchFolder& dir, const std::string& arguments) {
  return RunProgram("quarlo-dwt", test::Words(arguments), dir.Path());
}

// Starts with a semicolon because it is appended to the problem: message and usage together form
// the one line that a usage error prints.
const std::string kUsage =
    "; usage: quarlo-dwt forward IMAGE [-o DIR] [--levels L] [--kind K] (--bpp R | --bytes N) | "
    "inverse COEFFS --size WxH [--levels L] -o OUT.png|OUT.pgm\n";

// A 100 x 37 gradient with some texture, written as PGM.
GrayImage WriteTestImage(const std::string& path) {
  // The samples are whole numbers in 0..255, so storing them in 8 bits loses nothing and the
  // returned image can be compared with a round trip. At x = 99, y = 36 the sum is 198 + 108 + 11
  // = 317, which wraps to 61.
  GrayImage image;
  image.width = 100;
  image.height = 37;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      image.samples.push_back(static_cast<float>((2 * x + 3 * y + (x * y) % 17) % 256));
    }
  }
  WriteImage8(path, image);
  return image;
}

TEST(QuarloDwtProgramTest, UsageErrorsExitTwoWithTheUsage) {
  struct Case {
    const char* arguments;
    const char* problem;
  };
  // The folder holds none of these files, so the arguments are judged before a file is opened. A
  // bad argument is reported ahead of a missing one: 'forward a.png --quality 9' names the unknown
  // option, not the absent --bpp or --bytes.
  const std::vector<Case> cases = {
      {"", "no command given (forward or inverse)"},
      {"sideways a.png", "unknown command 'sideways'"},
      {"forward --bpp 1", "forward needs an IMAGE"},
      {"forward a.png", "forward needs exactly one of --bpp and --bytes"},
      {"forward a.png --bpp 1 --bytes 100", "forward needs exactly one of --bpp and --bytes"},
      {"forward a.png --bpp fast", "--bpp 'fast' is not a positive number"},
      {"forward a.png --bpp=-1", "--bpp '-1' is not a positive number"},
      {"forward a.png --levels 0 --bpp 1", "--levels '0' is not a level count in 1..15"},
      {"forward a.png --levels 2.5 --bpp 1", "--levels '2.5' is not a level count in 1..15"},
      {"forward a.png --bpp", "option '--bpp' needs a value"},
      {"forward a.png b.png --bpp 1", "unexpected argument 'b.png'"},
      {"forward a.png --quality 9", "unknown option '--quality'"},
      {"inverse dec.dat -o out.png", "inverse needs --size WxH"},
      {"inverse dec.dat --size 8x8", "inverse needs -o OUT.png or OUT.pgm"},
      {"inverse --size 8x8 -o out.png", "inverse needs a coefficient file"},
      {"inverse dec.dat --size 8by8 -o out.png", "--size '8by8' is not WxH"},
      {"inverse dec.dat --size 8x -o out.png", "--size '8x' is not WxH with sides in 1..8191"},
  };
  const ScratchFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const auto result = RunDwt(dir, c.arguments);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, std::string("quarlo-dwt: ") + c.problem + kUsage);
  }
  for (const char* option : {"--help", "-h", "forward --help"}) {
    const auto help = RunDwt(dir, option);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: quarlo-dwt forward IMAGE", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("(default 5)"), std::string::npos) << help.out;
  }
}

TEST(QuarloDwtProgramTest, ForwardThenInverseRestoresTheImage) {
  const ScratchFolder dir;
  const GrayImage original = WriteTestImage(dir.File("in.pgm"));
  // 0.5 bpp of 100 x 37 is 231 bytes; padded to multiples of 2^(3+1).
  const auto forward = RunDwt(dir, "forward in.pgm -o run --levels 3 --bpp 0.5");
  EXPECT_EQ(forward.status, 0) << forward.err;
  // The next multiples of 16 are 112 for 100 and 48 for 37. The budget lies 20 below the file
  // limit: 231 - 20 = 211.
  EXPECT_EQ(forward.out,
            "100x37 8-bit image, 3 levels, padded to 112x48 (+12 columns, +11 rows, mirrored); "
            "comp.dat at most 231 bytes: budget 211\n");
  EXPECT_EQ(forward.err, "");
  EXPECT_EQ(ReadFile(dir.File("run/param.asc")), "112 48 3 211\n");
  EXPECT_EQ(std::filesystem::file_size(dir.File("run/inp.dat")), 112u * 48u * 4u);

  const auto inverse = RunDwt(dir, "inverse run/inp.dat --size 100x37 --levels 3 -o back.png");
  EXPECT_EQ(inverse.status, 0) << inverse.err;
  EXPECT_EQ(inverse.out, "100x37 image from 112x48 coefficients, 3 levels\n");
  // No coder stands between the two runs. inp.dat holds the coefficients as floats, so after
  // rounding to 8 bits the image must come back without a difference.
  const ImageDifference d = CompareImages(original, ReadImage(dir.File("back.png")));
  EXPECT_EQ(d.maxError, 0.0);
}

TEST(QuarloDwtProgramTest, BytesOptionAndDefaultLevels) {
  const ScratchFolder dir;
  WriteTestImage(dir.File("in.png"));
  // Without -o the files go to the working folder. The default of 5 levels pads to multiples of
  // 2^(5+1) = 64, so 100 becomes 128 and 37 becomes 64.
  const auto forward = RunDwt(dir, "forward in.png --bytes 500");
  EXPECT_EQ(forward.status, 0) << forward.err;
  EXPECT_EQ(forward.out,
            "100x37 8-bit image, 5 levels, padded to 128x64 (+28 columns, +27 rows, mirrored); "
            "comp.dat at most 500 bytes: budget 480\n");
  EXPECT_EQ(ReadFile(dir.File("param.asc")), "128 64 5 480\n");
}

TEST(QuarloDwtProgramTest, DeepImagesAreCodedOnTheByteScale) {
  const ScratchFolder dir;
  // 16-bit samples v x 257 are v on the 8-bit scale: the round trip gives v.
  std::string pgm = "P5 3 2 65535\n";
  const int bytes[6] = {0, 10, 100, 128, 200, 255};
  for (const int v : bytes) {
    // High byte first, as PGM stores 16-bit samples. For v = 10 the product is 2570 = 0x0A0A.
    pgm.push_back(static_cast<char>((v * 257) >> 8));
    pgm.push_back(static_cast<char>((v * 257) & 0xff));
  }
  dir.Write("deep.pgm", pgm);
  // 18 bytes is the smallest limit accepted and gives budget 0. The exact round trip below shows
  // that the budget takes nothing away from inp.dat; it is recorded in param.asc for the encoder.
  const auto forward = RunDwt(dir, "forward deep.pgm --levels 1 --bytes 18");
  EXPECT_EQ(forward.status, 0) << forward.err;
  EXPECT_EQ(forward.out,
            "3x2 16-bit image, 1 levels, padded to 4x4 (+1 columns, +2 rows, mirrored); "
            "comp.dat at most 18 bytes: budget 0\n");
  ASSERT_EQ(RunDwt(dir, "inverse inp.dat --size 3x2 --levels 1 -o back.pgm").status, 0);
  EXPECT_EQ(ReadImage(dir.File("back.pgm")).samples, (std::vector<float>{0, 10, 100, 128, 200, 255}));
}

TEST(QuarloDwtProgramTest, FailuresExitOneWithOneLine) {
  const ScratchFolder dir;
  WriteTestImage(dir.File("in.pgm"));
  // Leaves an inp.dat of 128 x 64 floats, 32768 bytes, which two cases below read with a size or
  // level count that does not fit.
  ASSERT_EQ(RunDwt(dir, "forward in.pgm --bytes 1000").status, 0);
  std::vector<float> withNan(16, 0.0f);
  // Index 6 in a 4 x 4 field is row 1, column 2, since 6 = 1 * 4 + 2; the message must name that
  // place.
  withNan[6] = std::nanf("");
  {
    // The inner block ends the handle's life before the program runs, so that buffered floats have
    // reached the file by then.
    const FileHandle file(std::fopen(dir.File("nan.dat").c_str(), "wb"));
    ASSERT_TRUE(file);
    WritePyramidFile(file.get(), "nan.dat", withNan);
  }
  struct Case {
    const char* arguments;
    const char* message;
  };
  // The expected length follows from the padded size: 200x37 at 5 levels is 256 x 64 = 16384
  // floats or 65536 bytes, and 100x37 at 3 levels is 112 x 48 = 5376 floats or 21504 bytes.
  const std::vector<Case> cases = {
      {"forward none.png --bpp 1", "none.png: cannot open the image: No such file or directory"},
      {"forward in.pgm --bytes 10", "a file of 10 bytes is below the 18 bytes of the smallest stream"},
      {"inverse inp.dat --size 200x37 -o out.png", "inp.dat: holds 32768 bytes, expected 65536 for 16384 floats"},
      {"inverse inp.dat --size 100x37 --levels 3 -o out.png",
       "inp.dat: holds 32768 bytes, expected 21504 for 5376 floats"},
      {"inverse nan.dat --size 4x4 --levels 1 -o out.png",
       "nan.dat: coefficient at column 2, row 1 is not a finite number"},
      {"inverse inp.dat --size 100x37 -o out.tiff", "out.tiff: unknown image type, use a .png or .pgm file name"},
      {"inverse none.dat --size 100x37 -o out.png", "none.dat: cannot open the coefficient file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const auto result = RunDwt(dir, c.arguments);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, std::string("quarlo-dwt: ") + c.message + "\n");
  }
}

// The budget written for a rate keeps the encoder's whole comp.dat within
// floor(rate x W x H / 8) bytes, and close to it; told the kind, it leaves
// the layered coders their margin, with eight layers too.
TEST(QuarloDwtProgramTest, EncoderFilesFitTheRequestedRate) {
  // This test also needs the encoder, so a build without it skips instead of failing.
  if (!std::filesystem::exists(QUARLO_BIN_DIR "/quarlo")) GTEST_SKIP() << "quarlo is not built";
  const std::string sample = QUARLO_TEST_DATA "/../../examples/astronaut.png";
  struct Case {
    const char* kind;
    const char* answers;
  };
  // The answers given to quarlo are a layer count and two lines with one number per layer. Each
  // line adds up to 100, as in 7 x 10 + 30 and 7 x 5 + 65. Kind 1 gets no answers.
  const Case cases[] = {
      {"1", ""},
      {"7", "8\n10 10 10 10 10 10 10 30\n5 5 5 5 5 5 5 65\n"},
      {"6", "3\n30 30 40\n20 30 50\n"},
  };
  const ScratchFolder dir;
  for (const Case& c : cases) {
    for (const double rate : {0.125, 0.25, 0.5, 1.0, 2.0}) {
      SCOPED_TRACE(std::string("kind ") + c.kind + ", rate " + std::to_string(rate));
      const auto forward =
          RunProgram("quarlo-dwt", {"forward", sample, "--kind", c.kind, "--bpp", std::to_string(rate)}, dir.Path());
      ASSERT_EQ(forward.status, 0) << forward.err;
      const auto encode = RunProgram("quarlo", {"--kind", c.kind}, dir.Path(), c.answers);
      ASSERT_EQ(encode.status, 0) << encode.err;
      // The sample counts as 512 x 512, so rate 0.125 allows 0.125 * 262144 / 8 = 4096 bytes.
      const auto limit = static_cast<std::uintmax_t>(rate * 512 * 512 / 8);
      const std::uintmax_t size = std::filesystem::file_size(dir.File("comp.dat"));
      EXPECT_LE(size, limit);
      // For kind 1 the size must also come within 4 bytes of the limit, 4092 to 4096 at the lowest
      // rate. The layered kinds keep a margin and are held just to the upper bound.
      if (std::string(c.kind) == "1") {
        EXPECT_GE(size + 4, limit);
      }
    }
  }
}

}  // namespace
}  // namespace quarlo

namespace quarlo {
namespace {

// Its outputs follow the rules of every program: a link named param.asc
// stays and the file it names is replaced whole; on a full disk the earlier
// inp.dat and param.asc stay as they were and no temporary is left.
TEST(QuarloDwtProgramTest, OutputsAreLinkSafeAndAtomic) {
  const ScratchFolder dir;
  WriteTestImage(dir.File("in.pgm"));
  ASSERT_EQ(RunDwt(dir, "forward in.pgm -o run --bytes 900").status, 0);
  const std::string coefficients = dir.Read("run/inp.dat");
  const std::string parameters = dir.Read("run/param.asc");

  std::filesystem::rename(dir.Path() / "run" / "param.asc", dir.Path() / "kept.asc");
  // A relative link target counts from the link's own folder, so ../kept.asc leads from run to the
  // file just moved.
  std::filesystem::create_symlink("../kept.asc", dir.Path() / "run" / "param.asc");
  ASSERT_EQ(RunDwt(dir, "forward in.pgm -o run --bytes 700").status, 0);
  EXPECT_EQ(std::filesystem::read_symlink(dir.Path() / "run" / "param.asc"), "../kept.asc");
  EXPECT_EQ(dir.Read("kept.asc"), "128 64 5 680\n");

  // Repeats the first run, so that kept.asc again holds the text saved in parameters, which the
  // last check relies on.
  ASSERT_EQ(RunDwt(dir, "forward in.pgm -o run --bytes 900").status, 0);
  const auto before = dir.Entries();
  // Half the size of inp.dat cannot hold the coefficients, so writing them fails as on a full
  // disk. The budget for 800 bytes differs from the one for 900, so a replaced param.asc would not
  // equal parameters.
  const ProgramRun full = RunProgram("quarlo-dwt", test::Words("forward in.pgm -o run --bytes 800"), dir.Path(), "",
                                     {.fileSizeLimit = coefficients.size() / 2});
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "quarlo-dwt: run/inp.dat: cannot write the coefficient file\n");
  EXPECT_EQ(dir.Entries(), before) << "an earlier output changed, or a temporary was left";
  EXPECT_EQ(dir.Read("run/inp.dat"), coefficients);
  EXPECT_EQ(dir.Read("kept.asc"), parameters);
}

// The pair moves only when both are written and both can be replaced: a
// failure at either leaves the earlier pair as it was, with no temporary.
TEST(QuarloDwtProgramTest, AFailureAtEitherOutputKeepsTheEarlierPair) {
  struct Case {
    const char* name;
    const char* replacement;  // a folder, or what a link names
    const char* message;
  };
  // A folder in an output's place blocks the replacement, while /dev/full can be opened but fails
  // on writing. The param.asc rows matter for order: inp.dat itself can be written there, yet must
  // not be moved on its own.
  const Case cases[] = {
      {"inp.dat", nullptr, "run/inp.dat: is a directory, cannot replace it with the output"},
      {"param.asc", nullptr, "run/param.asc: is a directory, cannot replace it with the output"},
      {"param.asc", "/dev/full", "run/param.asc: cannot write the parameter file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + (c.replacement != nullptr ? c.replacement : "folder"));
    if (c.replacement != nullptr && !std::filesystem::exists(c.replacement)) continue;
    const ScratchFolder dir;
    WriteTestImage(dir.File("in.pgm"));
    ASSERT_EQ(RunDwt(dir, "forward in.pgm -o run --bytes 900").status, 0);
    const std::filesystem::path output = dir.Path() / "run" / c.name;
    std::filesystem::remove(output);
    if (c.replacement != nullptr) {
      std::filesystem::create_symlink(c.replacement, output);
    } else {
      std::filesystem::create_directory(output);
    }
    // Taken once the obstacle is in place, so that the obstacle too must be unchanged after the
    // failed run.
    const auto before = dir.Entries();
    const ProgramRun r = RunDwt(dir, "forward in.pgm -o run --bytes 700");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string("quarlo-dwt: ") + c.message + "\n");
    EXPECT_EQ(dir.Entries(), before) << "an earlier output changed, or a temporary was left";
  }
}

// "-o -" writes the PNG on standard output and the result line beside the
// errors.
TEST(QuarloDwtProgramTest, DashIsStandardOutput) {
  const ScratchFolder dir;
  WriteTestImage(dir.File("in.pgm"));
  ASSERT_EQ(RunDwt(dir, "forward in.pgm -o . --bytes 900").status, 0);
  const std::string inverse = "inverse inp.dat --size 100x37 -o ";
  ASSERT_EQ(RunDwt(dir, inverse + "out.png").status, 0);
  const ProgramRun r = RunDwt(dir, inverse + "-");
  EXPECT_EQ(r.status, 0) << r.err;
  // Equality with the file leaves no room for the result line on standard output, where it would
  // spoil the image.
  EXPECT_EQ(r.out, dir.Read("out.png"));
  EXPECT_EQ(r.err, "100x37 image from 128x64 coefficients, 5 levels\n");
}

}  // namespace
}  // namespace quarlo
