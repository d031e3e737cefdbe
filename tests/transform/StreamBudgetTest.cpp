// The budget for a whole-file size: the rate arithmetic, the limits, and the
// margin checked against the real arithmetic coder and output buffer.
#include "transform/StreamBudget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/QuarloError.h"
#include "bitio/COutBitBuffer.h"
#include "entropy/ArithEncoder.h"

namespace quarlo {
namespace {

TEST(StreamBudgetTest, FileBytesForRate) {
  struct Case {
    double bitsPerPixel;
    int width, height;
    int64_t bytes;
  };
  const std::vector<Case> cases = {{0.5, 512, 512, 16384},
                                   {0.125, 512, 512, 4096},
                                   {2.0, 100, 37, 925},
                                   {0.3, 33, 7, 8},
                                   {8.0, 8191, 8191, 67092481}};
  for (const Case& c : cases) {
    EXPECT_EQ(FileBytesForRate(c.bitsPerPixel, c.width, c.height), c.bytes) << c.bitsPerPixel;
  }
  for (const double bad : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    EXPECT_THROW(FileBytesForRate(bad, 8, 8), QuarloError) << bad;
  }
}

TEST(StreamBudgetTest, BudgetLeavesTheOverheadOut) {
  struct Case {
    int64_t fileBytes;
    int32_t budget;
  };
  const std::vector<Case> cases = {{16384, 16364}, {21, 1}, {20, 0}, {18, 0}, {2147483667LL, 2147483647}};
  for (const Case& c : cases) EXPECT_EQ(BudgetForFileBytes(c.fileBytes), c.budget) << c.fileBytes;
  try {
    BudgetForFileBytes(17);
    ADD_FAILURE() << "no error";
  } catch (const QuarloError& error) {
    EXPECT_STREQ(error.what(), "a file of 17 bytes is below the 18 bytes of the smallest stream");
  }
  EXPECT_THROW(BudgetForFileBytes(2147483668LL), QuarloError);
}

TEST(StreamBudgetTest, LayeredKindsLeaveTheirMargin) {
  for (const int kind : {0, 1}) EXPECT_EQ(BudgetForFileBytes(16384, kind), 16364) << kind;
  for (const int kind : {6, 7}) {
    EXPECT_EQ(BudgetForFileBytes(16384, kind), 16364 - kLayeredStreamMargin) << kind;
    EXPECT_EQ(BudgetForFileBytes(30, kind), 0) << kind;
  }
}

TEST(StreamBudgetTest, RatesAreShownAsWritten) {
  try {
    FileBytesForRate(1e308, 512, 512);
    ADD_FAILURE() << "no error";
  } catch (const QuarloError& error) {
    EXPECT_STREQ(error.what(), "rate 1e+308 bits per pixel is too large");
  }
}

struct Symbol {
  const char* name;
  int cumBelow, cumThrough, total;
};

// Bytes of comp.dat when a coder following the zero-tree budget rule codes
// leadIn plain bits and then the same symbol until the budget stops it: the
// 78 header bits, a check of floor(BitsUsed / 8) >= start + budget before
// each step, the final flush, the padded last byte, two zero bytes and the
// 4-byte length.
int64_t FileBytesWhenCodingUntilSpent(int32_t budget, int leadIn, const Symbol& s) {
  COutBitBuffer buffer;
  ArithEncoder encoder(buffer);
  for (int i = 0; i < 78; ++i) encoder.EncodeBit(i % 3 == 0);
  const uint32_t startBytes = encoder.BitsUsed() / 8;
  for (int step = 0; encoder.BitsUsed() / 8 < startBytes + static_cast<uint32_t>(budget); ++step) {
    if (step < leadIn) {
      encoder.EncodeBit(1);
    } else {
      encoder.UpdateRange();
      encoder.EncodeSymbol(s.cumBelow, s.cumThrough, s.total);
    }
  }
  encoder.Flush();
  return static_cast<int64_t>(buffer.FinishPayload().size()) + 4;
}

TEST(StreamBudgetTest, FilesNeverExceedTheSizeAndComeClose) {
  // From a likely symbol (under a bit each) to an empty share (16 bits).
  const std::vector<Symbol> symbols = {
      {"likely", 0, 250, 256}, {"half", 0, 1, 2}, {"rare", 255, 256, 256}, {"empty share", 3, 3, 256}};
  for (const Symbol& s : symbols) {
    SCOPED_TRACE(s.name);
    int64_t largestShortfall = 0;
    bool filled = false;
    // The lead-in bits shift where the symbols fall against byte boundaries.
    for (int leadIn = 0; leadIn < 8; ++leadIn) {
      for (int64_t fileBytes = kStreamOverhead; fileBytes < 200; ++fileBytes) {
        const int64_t written = FileBytesWhenCodingUntilSpent(BudgetForFileBytes(fileBytes), leadIn, s);
        ASSERT_LE(written, fileBytes) << "lead-in " << leadIn;
        largestShortfall = std::max(largestShortfall, fileBytes - written);
        filled = filled || written == fileBytes;
      }
    }
    EXPECT_LE(largestShortfall, 3);
    // Only the longest symbol spends the whole margin, but it does.
    EXPECT_EQ(filled, std::string(s.name) == "empty share");
  }
  // Budget 0 codes nothing: 80 + 16 bits, two zero bytes, the length.
  EXPECT_EQ(FileBytesWhenCodingUntilSpent(0, 0, symbols[1]), kSmallestStreamFile);
}

}  // namespace
}  // namespace quarlo
