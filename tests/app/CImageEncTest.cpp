// The stream header as coded by the image encoder: frame fields, layer
// fields, dispatch and the returned byte count.
#include "app/CImageEnc.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/HeaderFields.h"
#include "base/FloorLog2.h"
#include "base/QuarloError.h"
#include "bitio/COutBitBuffer.h"
#include "frame/CFrameRawY.h"
#include "support/BitRecorder.h"
#include "support/ScratchFile.h"

namespace quarlo {
namespace {

using test::BitString;
using test::HeaderFields;
using test::ReadHeaderFields;
using test::ScratchFile;

// One coded run into memory; payload holds the finished chunk payload.
struct Coded {
  int returned;
  std::string payload;
  std::string console;
};

Coded EncodeFrame(CFrameDWT& frame, int kind, int budget, const std::string& answers = "") {
  COutBitBuffer sink;
  CFrameRawY raw(static_cast<uint32_t>(frame.width), static_cast<uint32_t>(frame.height));
  ScratchFile input(answers);
  ScratchFile console;
  CImageEnc encoder(sink, raw, input.get(), console.get());
  const int returned = encoder.Encode(budget, frame, kind);
  return {returned, BitString(sink.FinishPayload()), console.Text()};
}

// The frame of the worked example: 512 x 512, four levels, tag 18, mean 0
// and a largest magnitude of 1000.7.
std::unique_ptr<CFrameDWT> ExampleFrame() {
  auto frame = std::make_unique<CFrameDWT>(512, 512, 4u, 0.0f, 18);
  frame->Band(1, 2).At(3, 5) = -1000.7f;
  frame->Band(0, 1).At(0, 0) = 999.0f;
  return frame;
}

// The worked example's bytes 10 00 80 10 90 00 00 00 02: every frame field
// up to the top three bits of the exponent.
const std::string kExamplePrefix =
    BitString(std::vector<uint8_t>{0x10, 0x00, 0x80, 0x10, 0x90, 0x00, 0x00, 0x00, 0x02});

// The end of every stream here: the two bits of Flush, sixteen zeros, zero
// padding of the last byte and the chunk's two zero bytes.
std::string FlushTail(size_t bitsSoFar) {
  std::string tail = "01" + std::string(16, '0');
  while ((bitsSoFar + tail.size()) % 8 != 0) tail += '0';
  return tail + std::string(16, '0');
}

TEST(CImageEncTest, CodesTheHeaderFieldsInOrderAndWidth) {
  struct Case {
    int kind;
    std::string answers;
    std::string afterPrefix;  // the bits after the first 72, up to Flush
    int returned;
  };
  const Case cases[] = {
      // clang-format off
      // The last exponent bits 01, then kind 1: nothing else at budget 0.
      {1, "", "01" "0001", 10},
      {0, "", "01" "0000", 10},
      // Three layers: count - 1 = 2, then the bit shares 20 and 10; the last
      // layer's 70 is not coded.
      {2, "3\n30 10 60\n20 10 70\n", "01" "0010" "010" "0010100" "0001010", 12},
      // A single layer codes no percentage.
      {2, "1 100 100", "01" "0010" "000", 10},
      // Shares are truncated toward zero before coding.
      {5, "2 50 50 99.9 0.1", "01" "0101" "001" "1100011", 11},
      {15, "8 1 1 1 1 1 1 1 93 0 100 0 0 0 0 0 0", "01" "1111" "111" "0000000" "1100100" + std::string(35, '0'), 16},
      // clang-format on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    auto frame = ExampleFrame();
    const Coded coded = EncodeFrame(*frame, c.kind, 0, c.answers);
    const size_t codedBits = kExamplePrefix.size() + c.afterPrefix.size();
    EXPECT_EQ(coded.payload, kExamplePrefix + c.afterPrefix + FlushTail(codedBits));
    EXPECT_EQ(coded.returned, c.returned);
    EXPECT_EQ(coded.console.empty(), !HasLayerFields(c.kind)) << coded.console;
  }
}

TEST(CImageEncTest, FrameFieldsFollowTheFrame) {
  struct Case {
    int width, height;
    unsigned levels;
    float mean;
    int tag;
    float value;  // the one non-zero coefficient, in the coarsest approximation
    HeaderFields expected;
  };
  const Case cases[] = {
      {16, 8, 2u, 0.0f, 18, 0.0f, {16, 8, 2, 18, 0, 0, 1}},
      {16, 8, 2u, -1.5f, 18, 1.99f, {16, 8, 2, 18, 0xBFC00000u, 0, 1}},
      {32, 64, 3u, 0.25f, 127, -2.0f, {32, 64, 3, 127, 0x3E800000u, 1, 1}},
      // Only the low seven bits of the tag fit.
      {32, 32, 1u, 0.0f, 200, 1023.99f, {32, 32, 1, 72, 0, 9, 1}},
      // The largest float below 2^31 still truncates to an exponent of 30.
      {8160, 16, 3u, 0.0f, 18, -2147483520.0f, {8160, 16, 3, 18, 0, 30, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    CFrameDWT frame(c.width, c.height, c.levels, c.mean, c.tag);
    frame.Band(c.levels - 1, 0).At(0, 0) = c.value;
    const Coded coded = EncodeFrame(frame, kKindSetPartition, 0);
    EXPECT_EQ(ReadHeaderFields(coded.payload), c.expected);
  }
}

TEST(CImageEncTest, RefusesKindsOutsideTheKindField) {
  // Answers are at hand, so only the kind can be refused.
  for (const int kind : {-1, 16}) {
    auto frame = ExampleFrame();
    try {
      EncodeFrame(*frame, kind, 0, "1 100 100");
      ADD_FAILURE() << kind << " accepted";
    } catch (const QuarloError& e) {
      EXPECT_NE(std::string(e.what()).find("4-bit kind field"), std::string::npos) << e.what();
    }
  }
}

TEST(FloorLog2Test, GivesTheThresholdExponent) {
  struct Case {
    uint32_t value;
    int expected;
  };
  const Case cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {1000, 9}, {1023, 9}, {1024, 10}, {0xFFFFFFFFu, 31}};
  for (const Case& c : cases) EXPECT_EQ(FloorLog2(c.value), c.expected) << c.value;
}

}  // namespace
}  // namespace quarlo
