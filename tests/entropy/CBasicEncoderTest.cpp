// CBasicEncoder: the share each symbol is coded with, plain bits, model resets.
#include "entropy/CBasicEncoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/BitRecorder.h"

namespace quarlo {
namespace {

using test::BitRecorder;

// Encode(symbol) must code exactly the share of the counts as they stood.
TEST(CBasicEncoder, CodesTheShareOfTheCountsBeforeTheUpdate) {
  struct Case {
    int symbol, below, through;
  };
  // Counts (3, 1, 5, 2), total 11.
  const std::vector<Case> cases = {{0, 0, 3}, {1, 3, 4}, {2, 4, 9}, {3, 9, 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    BitRecorder modelSink;
    BitRecorder directSink;
    ArithEncoder viaModel(modelSink);
    ArithEncoder direct(directSink);
    CBasicEncoder coder(viaModel, 4, 256);
    coder.model.Add(2, 0);
    coder.model.Add(4, 2);
    coder.model.Add(1, 3);
    ASSERT_EQ(coder.model.total, 11);
    // Two steps each, so a stale range after the first would show.
    for (int raised = 0; raised < 2; ++raised) {  // the second step sees the symbol's count raised by one
      coder.Encode(c.symbol);
      direct.UpdateRange();
      direct.EncodeSymbol(c.below, c.through + raised, 11 + raised);
    }
    EXPECT_EQ(modelSink.bits, directSink.bits);
    EXPECT_EQ(viaModel.Low(), direct.Low());
    EXPECT_EQ(viaModel.High(), direct.High());
    EXPECT_EQ(viaModel.BitsUsed(), direct.BitsUsed());
    EXPECT_EQ(coder.model.Frequency(c.symbol), c.through - c.below + 2);
    EXPECT_EQ(coder.model.total, 13);
  }
}

TEST(CBasicEncoder, EncodeBitsSendsMostSignificantFirst) {
  struct Case {
    uint32_t value;
    int n;
    std::string bits;
  };
  std::string bit31AndBit0(32, '0');
  bit31AndBit0.front() = '1';
  bit31AndBit0.back() = '1';
  const std::vector<Case> cases = {
      {5, 0, ""},
      {5, 4, "0101"},
      {0xFFFFFFF0u, 3, "000"},
      {0x80000001u, 32, bit31AndBit0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits);
    BitRecorder sink;
    ArithEncoder encoder(sink);
    CBasicEncoder coder(encoder, 4, 4);
    coder.EncodeBits(c.value, c.n);
    // From the full interval each plain bit comes out as itself.
    EXPECT_EQ(sink.bits, c.bits);
    EXPECT_EQ(coder.model.total, 4);  // the model is not touched
  }
}

TEST(CBasicEncoder, ResetModelRestoresCountsAndKeepsTheLimit) {
  BitRecorder sink;
  ArithEncoder encoder(sink);
  CBasicEncoder coder(encoder, 3, 4);
  for (int i = 0; i < 10; ++i) coder.Encode(2);
  EXPECT_NE(coder.model.Frequency(2), 1);
  coder.ResetModel();
  EXPECT_EQ(coder.model.limit, 4);
  EXPECT_EQ(coder.model.total, 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(coder.model.Frequency(i), 1);
  EXPECT_EQ(coder.AlphabetSize(), 3);
}

}  // namespace
}  // namespace quarlo
