// CAcPlusRlcDec against CAcPlusRlcEnc: values, the encoder's bit count before
// every position, and what the decoder claims when the budget stopped the block.
#include "decoder/CAcPlusRlcDec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "bitio/COutBitBuffer.h"
#include "decoder/CInBitStream.h"
#include "entropy/CAcPlusRlcEnc.h"

namespace quarlo {
namespace {

constexpr uint32_t kNoLimit = std::numeric_limits<uint32_t>::max();
constexpr uint32_t kSentinel = 0xA5;

struct Config {
  int a, b, k;
  bool adaptive;
};

// What the encoder did at one position (or at the block's Flush).
struct Record {
  int value;
  bool coded;  // the encoder took the value: it did not refuse the step
  uint32_t bitsBefore;
  uint32_t bitsAfter;
  int runAfter;
  int codedAfter;  // symbol and run model totals: they move whenever a symbol is coded
};

int CodedState(const CBasicCoder& symbols, const CBasicCoder& runs) {
  return symbols.model.total * 65537 + runs.model.total;
}

// Zero-dominated values: runs of mixed lengths around B and B + M, each
// ended by a nonzero value.
std::vector<int> MakeBlock(std::mt19937& rng, const Config& c, int size) {
  const int b = c.b == 0 ? 20 : c.b;
  const int span = b + (1 << c.k) + 4;
  std::vector<int> values;
  while (static_cast<int>(values.size()) < size) {
    const uint32_t kind = static_cast<uint32_t>(rng() % 10);
    const int run = kind < 5   ? static_cast<int>(rng() % static_cast<uint32_t>(b + 2))
                    : kind < 8 ? static_cast<int>(rng() % static_cast<uint32_t>(span))
                               : static_cast<int>(rng() % static_cast<uint32_t>(3 * span));
    values.insert(values.end(), static_cast<size_t>(run), 0);
    values.push_back(1 + static_cast<int>(rng() % static_cast<uint32_t>(c.a - 1)));
  }
  values.resize(static_cast<size_t>(size));
  return values;
}

std::vector<Record> EncodeBlock(CAcPlusRlcEnc& rlc, const ArithEncoder& encoder, const std::vector<int>& values) {
  std::vector<Record> records;
  for (size_t i = 0; i <= values.size(); ++i) {
    const bool flush = i == values.size();
    Record r{flush ? 0 : values[i], false, encoder.BitsUsed(), 0, 0, 0};
    r.coded = !(flush ? rlc.Flush() : rlc.Encode(values[i]));
    r.bitsAfter = encoder.BitsUsed();
    r.runAfter = rlc.RunCounter();
    r.codedAfter = CodedState(rlc.SymbolCoder(), rlc.RunCoder());
    records.push_back(r);
  }
  return records;
}

// Decodes one block and checks every claim the decoder makes. Returns false
// when the decoder stopped, after which the stream is not read further.
bool CheckBlock(CAcPlusRlcDec& dec, const std::vector<Record>& rec, int& stops) {
  const size_t n = rec.size() - 1;  // the last record is the Flush
  auto firstRefusal = [&](size_t from) {
    size_t q = from;
    while (q < rec.size() && rec[q].coded) ++q;
    return q;
  };
  for (size_t p = 0; p < n; ++p) {
    EXPECT_EQ(dec.EncoderBitsUsed(), rec[p].bitsBefore) << "position " << p;
    int value = -1;
    const RlcStatus status = dec.Decode(value);
    if (status == RlcStatus::kDecoded) {
      EXPECT_EQ(value, rec[p].value) << "position " << p;
      EXPECT_EQ(dec.RunCounter(), rec[p].runAfter) << "position " << p;
      continue;
    }
    ++stops;
    // The encoder refused at p or later, and only zeros lie in between.
    const size_t q = firstRefusal(p);
    EXPECT_LT(q, rec.size()) << "stop at " << p << " without any refusal";
    for (size_t i = p; i < q && i < n; ++i) EXPECT_EQ(rec[i].value, 0) << "stopped early at " << p;
    if (status == RlcStatus::kRefused) {
      // The decoder has read all the block holds, and knows the count.
      EXPECT_EQ(CodedState(dec.SymbolCoder(), dec.RunCoder()), rec[n].codedAfter) << "refusal at " << p;
      for (size_t i = p; i < rec.size(); ++i) {
        EXPECT_EQ(rec[i].bitsAfter, dec.EncoderBitsUsed()) << "coded after a refusal at " << p;
      }
      const RlcStatus flush = dec.Flush();
      EXPECT_NE(flush, RlcStatus::kUndecidable);
      EXPECT_EQ(flush == RlcStatus::kDecoded, rec[n].coded);
    } else {
      EXPECT_EQ(dec.Flush(), RlcStatus::kUndecidable);
    }
    return false;
  }
  const RlcStatus flush = dec.Flush();
  if (rec[n].coded) {
    EXPECT_EQ(flush, RlcStatus::kDecoded);
  } else {
    EXPECT_NE(flush, RlcStatus::kDecoded);
    ++stops;
    return false;
  }
  EXPECT_EQ(dec.EncoderBitsUsed(), rec[n].bitsAfter);
  EXPECT_EQ(dec.RunCounter(), rec[n].runAfter);
  return true;
}

const std::vector<Config> kConfigs = {
    {2, 8, 8, true}, {3, 0, 0, false}, {2, 8, 8, false}, {4, 3, 2, false}, {3, 2, 1, true}, {2, 1, 0, true},
};

// Several blocks per stream with no limit, framed by sentinels.
TEST(CAcPlusRlcDec, RoundTripsBlocksWithoutALimit) {
  std::mt19937 rng(5);
  for (const Config& c : kConfigs) {
    SCOPED_TRACE(testing::Message() << "a " << c.a << " b " << c.b << " k " << c.k << " adaptive " << c.adaptive);
    COutBitBuffer out;
    ArithEncoder encoder(out);
    CBasicEncoder frame(encoder, 2, 256);
    CAcPlusRlcEnc rlc(encoder, c.a, c.b, c.k, c.adaptive);
    std::vector<std::vector<Record>> blocks;
    for (int block = 0; block < 6; ++block) {
      rlc.Reset();  // other models may code between Reset and the block
      frame.EncodeBits(kSentinel, 8);
      blocks.push_back(EncodeBlock(rlc, encoder, MakeBlock(rng, c, 1 + static_cast<int>(rng() % 1500))));
    }
    frame.EncodeBits(kSentinel, 8);
    encoder.Flush();

    CInBitStream in(out.FinishPayload());
    ArithDecoder decoder(in);
    CBasicDecoder frameDec(decoder, 2, 256);
    CAcPlusRlcDec dec(decoder, c.a, c.b, c.k, c.adaptive);
    int stops = 0;
    for (const std::vector<Record>& rec : blocks) {
      dec.Reset();
      ASSERT_EQ(frameDec.DecodeBits(8), kSentinel);
      ASSERT_TRUE(CheckBlock(dec, rec, stops));
    }
    EXPECT_EQ(frameDec.DecodeBits(8), kSentinel);
    EXPECT_EQ(stops, 0);
  }
}

// One block per stream under a random limit: wherever the budget stops the
// encoder, the decoder stops there or earlier within a run of zeros.
TEST(CAcPlusRlcDec, StopsWhereTheBudgetStoppedTheEncoder) {
  std::mt19937 rng(11);
  for (const Config& c : kConfigs) {
    SCOPED_TRACE(testing::Message() << "a " << c.a << " b " << c.b << " k " << c.k << " adaptive " << c.adaptive);
    int stops = 0;
    int refusedStops = 0;
    for (int trial = 0; trial < 300; ++trial) {
      const std::vector<int> values = MakeBlock(rng, c, 400);
      // A limit anywhere within what the whole block costs.
      uint32_t cost = 0;
      {
        COutBitBuffer sizing;
        ArithEncoder encoder(sizing);
        CAcPlusRlcEnc rlc(encoder, c.a, c.b, c.k, c.adaptive);
        rlc.Reset();
        cost = EncodeBlock(rlc, encoder, values).back().bitsAfter;
      }
      const uint32_t limit = 2 + static_cast<uint32_t>(rng() % cost);
      COutBitBuffer out;
      ArithEncoder encoder(out);
      CAcPlusRlcEnc rlc(encoder, c.a, c.b, c.k, c.adaptive);
      rlc.SetBitLimit(limit);
      rlc.Reset();
      const std::vector<Record> rec = EncodeBlock(rlc, encoder, values);
      encoder.Flush();

      CInBitStream in(out.FinishPayload());
      ArithDecoder decoder(in);
      CAcPlusRlcDec dec(decoder, c.a, c.b, c.k, c.adaptive);
      dec.SetBitLimit(limit);
      dec.Reset();
      const int before = stops;
      CheckBlock(dec, rec, stops);
      int ignored = 0;
      if (stops > before && dec.Decode(ignored) == RlcStatus::kRefused) ++refusedStops;
    }
    EXPECT_GT(stops, 150);  // most limits stop the block (not those passed by its last steps)
    EXPECT_GT(refusedStops, 0);
  }
}

TEST(CAcPlusRlcDec, FollowsTheLongRunCodeOutWithoutRunMode) {
  const int longRun = CAcPlusRlc::kNoRunThreshold - 1;
  COutBitBuffer out;
  ArithEncoder encoder(out);
  CAcPlusRlcEnc rlc(encoder, 3, 0, 0, false);
  rlc.Reset();
  for (int i = 0; i < longRun - 1; ++i) static_cast<void>(rlc.Encode(0));
  const uint32_t beforeCodeOut = encoder.BitsUsed();
  static_cast<void>(rlc.Encode(0));
  const uint32_t afterCodeOut = encoder.BitsUsed();
  static_cast<void>(rlc.Encode(0));
  static_cast<void>(rlc.Encode(1));
  static_cast<void>(rlc.Flush());
  const uint32_t finalBits = encoder.BitsUsed();
  encoder.Flush();

  CInBitStream in(out.FinishPayload());
  ArithDecoder decoder(in);
  CAcPlusRlcDec dec(decoder, 3, 0, 0, false);
  dec.Reset();
  int value = -1;
  int wrong = 0;
  for (int i = 0; i < longRun - 1; ++i) {
    wrong += dec.Decode(value) == RlcStatus::kDecoded && value == 0 && dec.EncoderBitsUsed() == beforeCodeOut ? 0 : 1;
  }
  EXPECT_EQ(wrong, 0);
  ASSERT_EQ(dec.Decode(value), RlcStatus::kDecoded);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(dec.EncoderBitsUsed(), afterCodeOut);  // coded out at this position
  EXPECT_EQ(dec.RunCounter(), -CAcPlusRlc::kNoRunThreshold);
  for (const int expected : {0, 1}) {
    ASSERT_EQ(dec.Decode(value), RlcStatus::kDecoded);
    EXPECT_EQ(value, expected);
  }
  EXPECT_EQ(dec.Flush(), RlcStatus::kDecoded);
  EXPECT_EQ(dec.EncoderBitsUsed(), finalBits);
}

}  // namespace
}  // namespace quarlo
