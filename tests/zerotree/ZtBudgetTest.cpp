// The budget rule of both zero-tree coders: no budget codes nothing, a
// negative one wraps, and over a sweep of budgets the data stops within one
// symbol of the budget and every stream is a prefix of the longer ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "bitio/COutBitBuffer.h"
#include "zerotree/CZeroTreeEnc.h"
#include "zerotree/ZtTestSupport.h"

namespace quarlo {
namespace {

using test::CodeHeader;
using test::LoadedCoder;
using test::MakeFrame;
using test::RandomImage;
using test::RunCoder;
using test::ZtCoder;

const ZtCoder kKinds[] = {ZtCoder::kZeroTree, ZtCoder::kSpiht};

// With 40 header bits the coefficient data starts at byte 5 (42 bits used).
TEST(ZtBudget, NoBudgetCodesNothingAndNegativeBudgetsWrap) {
  const auto frame = MakeFrame(RandomImage(16, 16, 2, 11, 6));
  const struct {
    int32_t budget;
    int headerBits;
    bool nothing;  // else the whole run, as with an ample budget
  } cases[] = {
      {0, 0, true}, {0, 40, true}, {-5, 40, true}, {-6, 40, false}, {-1, 0, false}, {INT32_MIN, 40, false},
  };
  for (const ZtCoder kind : kKinds) {
    const test::CoderRun full = RunCoder(*LoadedCoder(kind, *frame), 1 << 30, 40);
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << (kind == ZtCoder::kSpiht ? "SPIHT" : "zero-tree") << " budget " << c.budget
                                      << " header " << c.headerBits);
      const test::CoderRun run = RunCoder(*LoadedCoder(kind, *frame), c.budget, c.headerBits);
      if (c.nothing) {
        EXPECT_EQ(run.result, 0);
        EXPECT_TRUE(run.passes.empty());
        EXPECT_EQ(run.end, test::ReplayScript(ZtCoder::kSpiht, "", c.headerBits).back());
      } else if (c.headerBits == 40) {
        EXPECT_EQ(run.end, full.end);
        EXPECT_EQ(run.result, full.result);
      } else {
        EXPECT_EQ(run.passes.size(), full.passes.size());
      }
    }
  }
}

struct BudgetRun {
  std::vector<uint8_t> payload;
  uint32_t bitsBeforeFlush;  // bits in the sink before the final flush
  uint32_t bitsUsed;         // the encoder's count when the coder returned
  int32_t result;
};

BudgetRun RunWithBudget(ZtCoder kind, const CFrameDWT& frame, int32_t budget, int headerBits) {
  const auto coder = LoadedCoder(kind, frame);
  COutBitBuffer sink;
  ArithEncoder encoder(sink);
  CodeHeader(encoder, headerBits);
  BudgetRun run;
  run.result = coder->Encode(encoder, budget);
  run.bitsUsed = encoder.BitsUsed();
  run.bitsBeforeFlush = sink.GetBitCount();
  encoder.Flush();
  run.payload = sink.FinishPayload();
  return run;
}

bool Bit(const std::vector<uint8_t>& bytes, uint32_t i) { return ((bytes[i / 8] >> (7 - i % 8)) & 1u) != 0; }

TEST(ZtBudget, SweepStopsWithinOneSymbolAndStreamsNest) {
  const int headerBits = 45;
  const uint32_t startBytes = (headerBits + 2) / 8;
  const auto frame = MakeFrame(RandomImage(32, 32, 3, 5, 9));
  for (const ZtCoder kind : kKinds) {
    SCOPED_TRACE(kind == ZtCoder::kSpiht ? "SPIHT" : "zero-tree");
    const BudgetRun full = RunWithBudget(kind, *frame, 1 << 30, headerBits);
    const int32_t fullBytes = full.result;
    ASSERT_GT(fullBytes, 200);
    uint32_t previousBits = 0;
    for (int32_t budget = 0; budget <= fullBytes + 2; ++budget) {
      SCOPED_TRACE(testing::Message() << "budget " << budget);
      const BudgetRun run = RunWithBudget(kind, *frame, budget, headerBits);
      const uint32_t limitBits = 8 * (startBytes + static_cast<uint32_t>(budget));
      EXPECT_EQ(run.result, static_cast<int32_t>(run.bitsUsed / 8 - startBytes));
      // The last symbol started below the limit; one symbol adds at most 16
      // counted bits.
      EXPECT_LT(run.bitsUsed, std::max(limitBits + 16, static_cast<uint32_t>(headerBits + 3)));
      // A run that ends below the limit has coded everything.
      if (run.bitsUsed < limitBits) {
        EXPECT_EQ(run.payload, full.payload);
      }
      // The bits out before the flush are the start of the full stream.
      ASSERT_LE(run.bitsBeforeFlush, full.bitsBeforeFlush);
      EXPECT_GE(run.bitsBeforeFlush, previousBits);
      previousBits = run.bitsBeforeFlush;
      uint32_t firstDifference = run.bitsBeforeFlush;
      for (uint32_t i = 0; i < run.bitsBeforeFlush; ++i) {
        if (Bit(run.payload, i) != Bit(full.payload, i)) {
          firstDifference = i;
          break;
        }
      }
      EXPECT_EQ(firstDifference, run.bitsBeforeFlush) << "streams differ before the cut";
    }
  }
}

}  // namespace
}  // namespace quarlo
