// The image file's header and framing: fields survive a round trip, every
// field outside its range and every damaged byte of the header is refused,
// and a file tells whole, cut and damaged apart.
#include "container/QrlFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/QuarloError.h"

namespace quarlo {
namespace {

// Builds image files in memory with AssembleQrlFile and reads them back through ParseQrlFile,
// intact or with something changed. SampleHeader is the valid starting point whose copies the
// tests spoil. A bad header makes the parser throw, which ErrorOf turns into text; a bad stream
// still gives a view, whose state and problem tell what happened. The sizes expected here rest on
// a 28-byte header, then the stream, then a 4-byte CRC-32.
QrlHeader SampleHeader() {
  QrlHeader h;
  h.width = 300;
  h.height = 201;
  h.bitDepth = 16;
  h.levels = 4;
  h.levelShift = 32768;
  h.kind = 7;
  h.prefix = true;
  h.budget = 123456;
  return h;
}

// An accepted file gives "", which equals none of the expected messages, so a missing refusal
// fails the comparison. An exception of another type passes through and fails the test.
std::string ErrorOf(const std::vector<uint8_t>& file) {
  try {
    ParseQrlFile(file, "f.qrl");
  } catch (const QuarloError& e) {
    return e.what();
  }
  return "";
}

TEST(QrlFile, FieldsAndStreamSurviveTheRoundTrip) {
  const std::vector<uint8_t> stream = {1, 2, 3, 4, 5, 0, 0};
  const std::vector<uint8_t> file = AssembleQrlFile(SampleHeader(), stream);
  ASSERT_EQ(file.size(), QrlHeader::kOverhead + stream.size());
  const QrlFileView view = ParseQrlFile(file, "f.qrl");
  const QrlHeader& h = view.header;
  EXPECT_EQ(h.width, 300);
  EXPECT_EQ(h.height, 201);
  EXPECT_EQ(h.bitDepth, 16);
  EXPECT_EQ(h.levels, 4);
  EXPECT_EQ(h.levelShift, 32768);
  EXPECT_EQ(h.kind, 7);
  EXPECT_TRUE(h.prefix);
  EXPECT_EQ(h.budget, 123456u);
  // SampleHeader leaves streamLength alone, so this value was filled in from the stream during
  // assembly.
  EXPECT_EQ(h.streamLength, stream.size());
  EXPECT_EQ(view.state, QrlFileView::State::kWhole);
  EXPECT_EQ(std::vector<uint8_t>(view.stream.begin(), view.stream.end()), stream);
  EXPECT_EQ(view.problem, "");
}

TEST(QrlFile, EveryFlippedHeaderBitIsRefused) {
  const std::vector<uint8_t> file = AssembleQrlFile(SampleHeader(), std::vector<uint8_t>{9, 9});
  for (size_t bit = 0; bit < 8 * QrlHeader::kSize; ++bit) {
    std::vector<uint8_t> bad = file;
    bad[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
    const std::string error = ErrorOf(bad);
    // Only the file name prefix is compared, because the reason may differ with the bit. For an
    // accepted file the text is empty, rfind gives npos and the check fails.
    EXPECT_EQ(error.rfind("f.qrl: ", 0), 0u) << "bit " << bit << ": " << error;
  }
}

// Fields the CRC vouches for but the decoder cannot take.
TEST(QrlFile, FieldsOutsideTheirRangeAreRefused) {
  struct Case {
    const char* what;
    void (*change)(QrlHeader&);
    const char* message;
  };
  const Case cases[] = {
      {"width 0", [](QrlHeader& h) { h.width = 0; }, "f.qrl: header: width 0 is outside 1..65535"},
      {"depth 17", [](QrlHeader& h) { h.bitDepth = 17; }, "f.qrl: header: bit depth 17 is outside 1..16"},
      {"no levels", [](QrlHeader& h) { h.levels = 0; }, "f.qrl: header: level count 0 is outside 1..15"},
      {"transform 2", [](QrlHeader& h) { h.transform = 2; }, "f.qrl: header: transform 2 is outside 1..1"},
      {"kind 16", [](QrlHeader& h) { h.kind = 16; }, "f.qrl: header: coder kind 16 is outside 0..15"},
      {"shift above the range",
       [](QrlHeader& h) {
         // The upper limit follows the bit depth, here 2^8 - 1 = 255. At the sample's 16 bits a
         // shift of 32768 is accepted, so the depth has to come down first.
         h.bitDepth = 8;
         h.levelShift = 256;
       },
       "f.qrl: header: level shift 256 is outside 0..255"},
      {"budget above 2^31 - 1", [](QrlHeader& h) { h.budget = 1u << 31; },
       "f.qrl: header: budget 2147483648 is outside 0..2147483647"},
  };
  for (const Case& c : cases) {
    QrlHeader h = SampleHeader();
    c.change(h);
    EXPECT_EQ(ErrorOf(AssembleQrlFile(h, std::vector<uint8_t>{1})), c.message) << c.what;
  }
  std::vector<uint8_t> notOurs = AssembleQrlFile(SampleHeader(), std::vector<uint8_t>{1});
  // Byte 1 is the Q of the signature. The header's CRC is not renewed, yet the signature is what
  // gets reported, so it must be checked before the CRC.
  notOurs[1] = 'X';
  EXPECT_EQ(ErrorOf(notOurs), "f.qrl: not an image file of quarlo-image (no 0x89 QRL signature)");
  EXPECT_EQ(ErrorOf(std::vector<uint8_t>(27, 0)), "f.qrl: 27 bytes, shorter than the 28-byte header of an image file");
}

TEST(QrlFile, TellsWholeCutAndDamagedApart) {
  const std::vector<uint8_t> stream(40, 0x5a);
  const std::vector<uint8_t> file = AssembleQrlFile(SampleHeader(), stream);
  for (size_t length = QrlHeader::kSize; length < file.size(); ++length) {
    const QrlFileView view = ParseQrlFile(std::span(file).first(length), "f.qrl");
    EXPECT_EQ(view.state, QrlFileView::State::kCut) << length;
    // From length 68 on only the trailing CRC is incomplete: at 70 bytes, min(70 - 28, 40) = 40,
    // so the whole stream is there and the file still counts as cut.
    EXPECT_EQ(view.stream.size(), std::min(length - QrlHeader::kSize, stream.size()));
    EXPECT_EQ(view.problem, "cut at " + std::to_string(length) + " of 72 bytes");
  }
  // Covers the 40 stream bytes and the 4 bytes of the stored CRC, bits 224 to 575. A flip on
  // either side of the comparison gives the same message.
  for (size_t bit = 8 * QrlHeader::kSize; bit < 8 * file.size(); ++bit) {
    std::vector<uint8_t> bad = file;
    bad[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
    const QrlFileView view = ParseQrlFile(bad, "f.qrl");
    EXPECT_EQ(view.state, QrlFileView::State::kDamaged) << bit;
    EXPECT_EQ(view.problem, "damaged: the stream's CRC-32 does not match");
  }
  std::vector<uint8_t> longer = file;
  longer.push_back(0);
  EXPECT_EQ(ParseQrlFile(longer, "f.qrl").problem, "damaged: 1 bytes follow the stream's CRC-32");
}

}  // namespace
}  // namespace quarlo
