// The built quarlo-image: the stream in its file is the one quarlo-decode
// decodes, every cut decodes, damage is caught, '-' works both ways, and the
// lines on standard error say what happened.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TestImages.h"
#include "container/QrlFile.h"
#include "imageio/ImageFile.h"
#include "support/FileBytes.h"
#include "support/ProgramRun.h"
#include "support/ScratchFolder.h"
#include "transform/PyramidFile.h"
#include "transform/PyramidTransform.h"

namespace quarlo {
namespace {

using test::ProgramRun;
using test::ScratchFolder;

// Runs the built quarlo-image in a scratch folder of its own and checks exit status, output files
// and the exact text on standard error. Input images come from MakeTestImage or the astronaut
// sample; most tests encode one to in.qrl and then decode, cut, damage or trim that file.
// ExpectTheStreamQuarloDecodeDecodes repeats the decoding by a second route, through quarlo-decode
// and InversePyramid, and compares samples. Expected byte counts depend on the coder and on the
// generated pixels, so a change to either changes them.
ProgramRun Image(const ScratchFolder& dir, const std::string& args, const std::string& input = "") {
  return test::RunProgram("quarlo-image", test::Words(args), dir.Path(), input);
}

// Counts line ends, so a last line without a newline is not counted.
size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

struct Shape {
  int width;
  int height;
};

// The stream of dir/in.qrl as a comp.dat, decoded by quarlo-decode at the
// file's budget and transformed back, gives the samples of dir/out.pgm.
void ExpectTheStreamQuarloDecodeDecodes(const ScratchFolder& dir, int depth) {
  const std::vector<uint8_t> file = test::ReadFileBytes(dir.File("in.qrl"));
  const QrlFileView view = ParseQrlFile(file, "in.qrl");
  std::string chunk;
  // Puts the stream length in front as four bytes, lowest first: 3952 = 0x0F70 becomes 70 0F 00
  // 00.
  for (int i = 0; i < 4; ++i) chunk.push_back(static_cast<char>(view.stream.size() >> (8 * i)));
  chunk.append(view.stream.begin(), view.stream.end());
  dir.Write("comp.dat", chunk);
  const ProgramRun raw =
      test::RunProgram("quarlo-decode", {"--budget", std::to_string(view.header.budget), "-o", "dec.dat"}, dir.Path());
  // A failed ASSERT leaves only this helper, not the calling test, so the caller's loop goes on
  // with its next case.
  ASSERT_EQ(raw.status, 0) << raw.err;
  // Even a successful run must be silent here: a warning would mean that quarlo-decode did not
  // take the chunk as complete.
  ASSERT_EQ(raw.err, "");
  const PyramidGeometry g = MakePyramidGeometry(view.header.width, view.header.height, view.header.levels);
  // The decoded file holds the padded plane, while the inverse transform returns just the image's
  // own samples, as the size check below requires. One factor is widened to size_t before
  // multiplying, so the product cannot overflow int.
  const std::vector<float> plane =
      InversePyramid(ReadPyramidFile(dir.File("dec.dat"), size_t(g.paddedWidth) * g.paddedHeight), g,
                     static_cast<float>(view.header.levelShift));
  // Qualified because the function Image above hides the type of the same name.
  const quarlo::Image decoded = test::ReadTestImage(dir.File("out.pgm"));
  ASSERT_EQ(decoded.bitDepth, depth);
  ASSERT_EQ(decoded.samples.size(), plane.size());
  const float top = static_cast<float>((1 << depth) - 1);
  for (size_t i = 0; i < plane.size(); ++i) {
    // Repeats the program's last step: clamp to the depth's range, then round halves up, so 127.5
    // gives 128 and 300 gives 255 at 8 bits. The match is exact, with no tolerance for a
    // differently rounded sample.
    ASSERT_EQ(decoded.samples[i], std::floor(std::clamp(plane[i], 0.0f, top) + 0.5f)) << i;
  }
}

TEST(QuarloImageProgram, TheFileHoldsTheStreamQuarloDecodeDecodes) {
  // The shapes include a single pixel, sides shorter than 8, odd sides that need padding, and
  // 2049, one more than a power of two.
  for (const Shape s : {Shape{1, 1}, Shape{7, 3}, Shape{300, 201}, Shape{8, 8}, Shape{2049, 17}}) {
    for (const int depth : {8, 16}) {
      SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height) + ", " + std::to_string(depth) + " bits");
      // A new folder for each case, so an out.pgm left by an earlier one cannot be compared by
      // mistake.
      const ScratchFolder dir;
      test::WriteTestPgm(dir.File("in.pgm"), test::MakeTestImage(s.width, s.height, depth, 5));
      ASSERT_EQ(Image(dir, "encode in.pgm -o in.qrl").status, 0);
      ASSERT_EQ(Image(dir, "decode in.qrl -o out.pgm").status, 0);
      ExpectTheStreamQuarloDecodeDecodes(dir, depth);
    }
  }
  for (const char* kind : {"1", "8"}) {
    SCOPED_TRACE(std::string("the sample, kind ") + kind);
    const ScratchFolder dir;
    const std::string sample = std::string(QUARLO_TEST_DATA) + "/../../examples/astronaut.png";
    ASSERT_EQ(Image(dir, "encode " + sample + " -o in.qrl --bpp 1 --kind " + kind).status, 0);
    ASSERT_EQ(Image(dir, "decode in.qrl -o out.pgm").status, 0);
    ExpectTheStreamQuarloDecodeDecodes(dir, 8);
  }
}

TEST(QuarloImageProgram, EveryCutDecodesWithOneWarning) {
  const ScratchFolder dir;
  test::WriteTestPgm(dir.File("in.pgm"), test::MakeTestImage(8, 8, 8, 2));
  ASSERT_EQ(Image(dir, "encode in.pgm -o in.qrl").status, 0);
  const std::string whole = dir.Read("in.qrl");
  // One program run per byte of the file, which is why the image is just 8 x 8. The full length is
  // left out, as it is not a cut.
  for (size_t length = 0; length < whole.size(); ++length) {
    SCOPED_TRACE(std::to_string(length) + " bytes");
    dir.Write("cut.qrl", whole.substr(0, length));
    const ProgramRun r = Image(dir, "decode cut.qrl -o cut.png");
    // Without a full header there is no size to decode to, so these lengths are errors with status
    // 3 instead of warnings.
    if (length < QrlHeader::kSize) {
      ASSERT_EQ(r.status, 3);
      ASSERT_EQ(r.err, "quarlo-image: cut.qrl: " + std::to_string(length) +
                           " bytes, shorter than the 28-byte header of an image file\n");
      continue;
    }
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.err.substr(0, r.err.find('\n')), "quarlo-image: cut.qrl: cut at " + std::to_string(length) + " of " +
                                                     std::to_string(whole.size()) + " bytes");
    ASSERT_EQ(Lines(r.err), 2u) << r.err;  // the warning and the summary
    // All 8 * 8 = 64 samples are written even at length 28, where no stream byte is left.
    ASSERT_EQ(test::ReadTestImage(dir.File("cut.png")).samples.size(), 64u);
  }
}

TEST(QuarloImageProgram, AFlippedBitIsReportedAndForceDecodesAnyway) {
  const ScratchFolder dir;
  test::WriteTestPgm(dir.File("in.pgm"), test::MakeTestImage(300, 201, 8));
  ASSERT_EQ(Image(dir, "encode in.pgm -o in.qrl --bytes 3000").status, 0);
  std::string file = dir.Read("in.qrl");
  // Byte 1500 lies well behind the 28-byte header, so the header stays valid and only the stream's
  // CRC fails.
  file[1500] = static_cast<char>(file[1500] ^ 4);
  dir.Write("bad.qrl", file);
  const ProgramRun refused = Image(dir, "decode bad.qrl -o bad.png");
  EXPECT_EQ(refused.status, 3);
  EXPECT_EQ(refused.err,
            "quarlo-image: bad.qrl: damaged: the stream's CRC-32 does not match (force decodes it anyway)\n");
  // The refusal must come before the output is created, or a caller would find a file from a
  // failed run.
  EXPECT_FALSE(dir.Exists("bad.png"));
  const ProgramRun forced = Image(dir, "decode bad.qrl -o bad.png --force");
  EXPECT_EQ(forced.status, 0) << forced.err;
  // With --force the same finding is a warning without the hint, and the summary line may follow
  // it, hence the prefix match.
  EXPECT_EQ(forced.err.rfind("quarlo-image: bad.qrl: damaged: the stream's CRC-32 does not match\n", 0), 0u);
  const ProgramRun info = Image(dir, "info bad.qrl");
  EXPECT_EQ(info.status, 0);
  EXPECT_NE(info.out.find("state damaged: the stream's CRC-32 does not match\n"), std::string::npos) << info.out;
  // Byte 3 is the L of the signature. --force gets past a bad stream CRC but not past a header
  // that cannot be read.
  file[3] = 'X';
  dir.Write("header.qrl", file);
  EXPECT_EQ(Image(dir, "decode header.qrl -o h.png --force").err,
            "quarlo-image: header.qrl: not an image file of quarlo-image (no 0x89 QRL signature)\n");
}

TEST(QuarloImageProgram, TrimThenDecodeEqualsDecodeAtThatSize) {
  const ScratchFolder dir;
  test::WriteTestPgm(dir.File("in.pgm"), test::MakeTestImage(300, 201, 16));
  ASSERT_EQ(Image(dir, "encode in.pgm -o in.qrl --bpp 2").status, 0);
  // The order matters: small.qrl from the last size, 4000 bytes, is what the info check after the
  // loop reads.
  for (const char* size : {"--bytes 777", "--bpp 0.25", "--bytes=4000"}) {
    SCOPED_TRACE(size);
    ASSERT_EQ(Image(dir, std::string("trim in.qrl -o small.qrl ") + size).status, 0);
    ASSERT_EQ(Image(dir, "decode small.qrl -o a.png").status, 0);
    ASSERT_EQ(Image(dir, std::string("decode in.qrl -o b.png ") + size).status, 0);
    // Compares whole PNG files, so a difference in any sample or in the depth would show.
    EXPECT_EQ(dir.Read("a.png"), dir.Read("b.png"));
    EXPECT_EQ(test::ReadTestImage(dir.File("a.png")).bitDepth, 16);
  }
  const ProgramRun info = Image(dir, "info small.qrl");
  // The rate counts the whole file, header included: 4000 * 8 / (300 * 201) = 0.5307 bpp.
  EXPECT_EQ(info.out,
            "size 300 x 201\nbit depth 16\nlevels 5\nkind 8\nbytes 4000 (0.5307 bpp)\nbudget 3952\nstate whole\n"
            "trimmed from a longer stream\n");
}

// Standard input and output give the bytes that files give.
TEST(QuarloImageProgram, DashIsStandardInputAndOutput) {
  const ScratchFolder dir;
  test::WriteTestPgm(dir.File("in.pgm"), test::MakeTestImage(30, 20, 8));
  ASSERT_EQ(Image(dir, "encode in.pgm -o in.qrl --bpp 3").status, 0);
  const ProgramRun encoded = Image(dir, "encode - -o - --bpp 3", dir.Read("in.pgm"));
  ASSERT_EQ(encoded.status, 0) << encoded.err;
  EXPECT_EQ(encoded.out, dir.Read("in.qrl"));
  // Messages go to standard error, so the image file on standard output stays unmixed. The limit
  // of 3 bpp allows 30 * 20 * 3 / 8 = 225 bytes; the 223 written give 223 * 8 / 600 = 2.9733 bpp.
  EXPECT_EQ(encoded.err,
            "quarlo-image: standard input: 30 x 20 is too small for 5 levels: 4 levels\n"
            "quarlo-image: standard output: 30 x 20, 8 bits, 4 levels, kind 8: 223 bytes, 2.9733 bpp\n");
  ASSERT_EQ(Image(dir, "decode in.qrl -o out.png").status, 0);
  const ProgramRun decoded = Image(dir, "decode - -o -", dir.Read("in.qrl"));
  ASSERT_EQ(decoded.status, 0) << decoded.err;
  // Standard output has no extension to choose a type by; equality with out.png shows that PNG is
  // written there.
  EXPECT_EQ(decoded.out, dir.Read("out.png"));
  const ProgramRun trimmed = Image(dir, "trim - -o - --bytes 100", dir.Read("in.qrl"));
  EXPECT_EQ(trimmed.out.size(), 100u);
  EXPECT_EQ(Image(dir, "info -", trimmed.out).out.substr(0, 15), "size 30 x 20\nbi");
}

TEST(QuarloImageProgram, ColourAndAlphaAreDroppedWithOneLine) {
  const ScratchFolder dir;
  const std::string sample = std::string(QUARLO_TEST_DATA) + "/../../examples/astronaut.png";
  const ProgramRun r = Image(dir, "encode " + sample + " -o a.qrl --bytes 2000");
  ASSERT_EQ(r.status, 0);
  // The size asked for is a ceiling: 1998 bytes come out of 2000, and 1998 * 8 / (512 * 512) =
  // 0.0610 bpp.
  EXPECT_EQ(r.err, "quarlo-image: " + sample +
                       ": colour dropped: coding the luma\n"
                       "quarlo-image: a.qrl: 512 x 512, 8 bits, 5 levels, kind 8: 1998 bytes, 0.0610 bpp\n");
  const ProgramRun back = Image(dir, "decode a.qrl -o a.pgm --reference " + sample);
  ASSERT_EQ(back.status, 0);
  // The text stops after the first digit of the PSNR, so small changes in quality between 20 and
  // 30 dB do not fail the test.
  EXPECT_EQ(back.err.rfind("quarlo-image: a.pgm: 512 x 512, 8 bits, from 1998 of 1998 bytes, 0.0610 bpp, PSNR 2", 0),
            0u)
      << back.err;
}

}  // namespace
}  // namespace quarlo
