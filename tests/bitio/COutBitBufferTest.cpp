// The in-memory payload: padding, the two trailing zero bytes and the cut.
#include "bitio/COutBitBuffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace quarlo {
namespace {

TEST(COutBitBuffer, FinishPadsAndAppendsTwoZeroBytes) {
  struct Case {
    std::vector<int> bits;
    std::vector<uint8_t> payload;
  };
  const std::vector<Case> cases = {
      {{}, {0x00, 0x00}},
      {{1, 0, 1}, {0xA0, 0x00, 0x00}},
      {{1, 1, 0, 0, 1, 0, 1, 0}, {0xCA, 0x00, 0x00}},
      {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {0xFF, 0xF8, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits.size() << " bits");
    COutBitBuffer buffer;
    for (const int b : c.bits) buffer.PutBit(b);
    EXPECT_EQ(buffer.FinishPayload(), c.payload);
    EXPECT_EQ(buffer.FinishPayload(), c.payload);  // a second call adds nothing
    EXPECT_FALSE(buffer.Truncated());
  }
}

TEST(COutBitBuffer, CutsThePayloadAtTheLimit) {
  struct Case {
    int bits;        // ones put
    uint32_t limit;  // payload bytes
    size_t size;     // payload bytes after FinishPayload
    bool truncated;
  };
  const std::vector<Case> cases = {
      {8, 3, 3, false},  // data byte and both zero bytes fit exactly
      {8, 2, 2, true},   // the second zero byte is refused
      {8, 1, 1, true},   // neither zero byte fits
      {5, 1, 1, true},   // the padded byte fits, the zeros do not
      {12, 1, 1, true},  // the padded second byte is refused
      {24, 2, 2, true},  // the third full word is refused
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, limit " << c.limit);
    COutBitBuffer buffer(c.limit);
    for (int i = 0; i < c.bits; ++i) buffer.PutBit(1);
    EXPECT_EQ(buffer.GetBitCount(), static_cast<uint32_t>(c.bits));
    const std::vector<uint8_t>& payload = buffer.FinishPayload();
    EXPECT_EQ(payload.size(), c.size);
    EXPECT_EQ(buffer.Truncated(), c.truncated);
    for (size_t i = 0; i < payload.size() && i < static_cast<size_t>(c.bits / 8); ++i) EXPECT_EQ(payload[i], 0xFF);
  }
}

TEST(COutBitBuffer, RefusesEveryWordOnceFullButKeepsCounting) {
  COutBitBuffer buffer(2);
  EXPECT_EQ(buffer.PutBits(0xABCD, 16), 16);
  EXPECT_FALSE(buffer.Truncated());
  for (int i = 0; i < 7; ++i) EXPECT_EQ(buffer.PutBit(1), 1);
  EXPECT_EQ(buffer.PutBit(1), 0);
  EXPECT_TRUE(buffer.Truncated());
  for (int i = 0; i < 20; ++i) EXPECT_EQ(buffer.PutBit(0), 0);
  EXPECT_EQ(buffer.GetBitCount(), 44u);
  EXPECT_EQ(buffer.FinishPayload(), (std::vector<uint8_t>{0xAB, 0xCD}));
}

TEST(COutBitBuffer, DefaultLimitIsTheChunkLimit) {
  // The limit only caps growth: a fresh buffer holds nothing up front.
  const COutBitBuffer buffer;
  EXPECT_EQ(COutBitBuffer::kChunkLimit, 134217728u);
  EXPECT_TRUE(buffer.Payload().empty());
  EXPECT_LT(buffer.Payload().capacity(), 4096u);
}

}  // namespace
}  // namespace quarlo
