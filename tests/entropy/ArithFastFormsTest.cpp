// The arithmetic coder's fast forms against their plain references: the
// reciprocal share against the division, the two-stride renormalisation and
// the packed bit output against a step-by-step coder putting single bits,
// the small models' shares against the Fenwick sums, and byte batches into
// the bit buffer against single bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bitio/COutBitBuffer.h"
#include "entropy/ArithEncoder.h"
#include "model/ArithInterval.h"
#include "model/CFreqModel.h"
#include "support/BitRecorder.h"
#include "support/PlainArithCoder.h"

namespace quarlo {
namespace {

using test::BitRecorder;
using test::BitString;
using test::PlainArithCoder;

TEST(ArithFastForms, ReciprocalShareEqualsTheDivision) {
  std::mt19937 engine(3);
  std::vector<int32_t> ranges = {1, 2, 3, 0x3fff, 0x4000, 0x4001, 0x7fff, 0x8000, 0xbfff, 0xfffe, 0xffff, 0x10000};
  for (int i = 0; i < 40; ++i) ranges.push_back(static_cast<int32_t>(engine() % 0x10000) + 1);
  int64_t mismatches = 0;
  for (int total = 1; total <= ArithInterval::kReciprocalMax; ++total) {
    for (int cum = 0; cum <= total; ++cum) {
      for (const int32_t range : ranges) {
        if (ArithInterval::ShareStartByReciprocal(range, cum, total) !=
            ArithInterval::ShareStartByDivision(range, cum, total)) {
          ++mismatches;
        }
      }
    }
    // Every range for the top counts, where the excess is largest.
    for (int32_t range = 1; range <= 0x10000; range += (total % 7) + 1) {
      for (const int cum : {total - 1, total}) {
        if (ArithInterval::ShareStartByReciprocal(range, cum, total) !=
            ArithInterval::ShareStartByDivision(range, cum, total)) {
          ++mismatches;
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// A random mix of bits, likely and unlikely symbols, empty shares and long
// straddle runs (follow bits past 32), with small and large totals.
struct Script {
  struct Step {
    int kind;  // 0 bit, 1 symbol
    int a, b, c;
  };
  std::vector<Step> steps;
};

Script RandomScript(std::mt19937& engine, size_t length) {
  Script script;
  while (script.steps.size() < length) {
    const uint32_t pick = engine() % 16;
    if (pick < 4) {
      script.steps.push_back({0, static_cast<int>(engine() % 2), 0, 0});
    } else if (pick == 4) {
      const int run = static_cast<int>(engine() % 80);  // middle half again and again
      for (int i = 0; i < run; ++i) script.steps.push_back({1, 1, 3, 4});
    } else {
      const int total = pick < 12 ? static_cast<int>(engine() % 300) + 1 : static_cast<int>(engine() % 70000) + 1;
      const int below = static_cast<int>(engine() % static_cast<uint32_t>(total));
      const int through =
          engine() % 8 == 0 ? below : below + 1 + static_cast<int>(engine() % static_cast<uint32_t>(total - below));
      script.steps.push_back({1, below, through, total});
    }
  }
  return script;
}

// Codes the script into sink; returns BitsUsed after each step and the flush.
std::vector<uint32_t> Code(const Script& script, IOutBitStreamer& sink) {
  std::vector<uint32_t> used;
  ArithEncoder encoder(sink);
  for (const Script::Step& s : script.steps) {
    if (s.kind == 0) {
      encoder.EncodeBit(s.a);
    } else {
      encoder.UpdateRange();
      encoder.EncodeSymbol(s.a, s.b, s.c);
    }
    used.push_back(encoder.BitsUsed());
  }
  encoder.Flush();
  used.push_back(encoder.BitsUsed());
  return used;
}

TEST(ArithFastForms, CoderEqualsThePlainCoderBitForBit) {
  std::mt19937 engine(17);
  for (int trial = 0; trial < 200; ++trial) {
    const Script script = RandomScript(engine, 1 + engine() % 3000);
    PlainArithCoder plain;
    std::vector<uint32_t> plainUsed;
    for (const Script::Step& s : script.steps) {
      s.kind == 0 ? plain.Bit(s.a) : plain.Symbol(s.a, s.b, s.c);
      plainUsed.push_back(plain.BitsUsed());
    }
    plain.Flush();
    plainUsed.push_back(plain.BitsUsed());

    // Bit by bit into a recording sink, which sees each step's bits at once.
    BitRecorder recorder;
    ASSERT_EQ(Code(script, recorder), plainUsed) << "trial " << trial;
    ASSERT_EQ(recorder.bits, plain.bits) << "trial " << trial;

    // In byte batches into the buffer.
    COutBitBuffer buffer;
    ASSERT_EQ(Code(script, buffer), plainUsed) << "trial " << trial;
    std::string padded = plain.bits;
    padded.resize((padded.size() + 7) / 8 * 8, '0');
    ASSERT_EQ(BitString(buffer.FinishPayload()), padded + std::string(16, '0')) << "trial " << trial;
  }
}

TEST(ArithFastForms, SmallModelSharesEqualTheFenwickSums) {
  std::mt19937 engine(23);
  for (int n = 1; n <= 6; ++n) {
    CFreqModel model;
    model.Init(n, 40);
    for (int update = 0; update < 2000; ++update) {
      for (int i = 0; i < n; ++i) {
        const CFreqModel::Share share = model.ShareOf(i);
        ASSERT_EQ(share.below, model.Cumulative(i - 1)) << n << " symbols, update " << update;
        ASSERT_EQ(share.through, model.Cumulative(i)) << n << " symbols, update " << update;
      }
      model.AddWithRescale(1 + static_cast<int>(engine() % 3), static_cast<int>(engine() % static_cast<uint32_t>(n)));
    }
  }
}

TEST(ArithFastForms, ByteBatchesEqualSingleBitsUpToTheCut) {
  std::mt19937 engine(29);
  for (int trial = 0; trial < 300; ++trial) {
    const uint32_t limit = 1 + engine() % 64;
    COutBitBuffer batched(limit);
    COutBitBuffer single(limit);
    for (int piece = 0; piece < 20; ++piece) {
      if (engine() % 3 == 0) {  // an odd number of single bits breaks the byte boundary
        const int n = 1 + static_cast<int>(engine() % 11);
        for (int i = 0; i < n; ++i) {
          const int bit = static_cast<int>(engine() % 2);
          batched.PutBit(bit);
          single.PutBit(bit);
        }
      } else {
        std::vector<uint8_t> bytes(engine() % 9);
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(engine());
        batched.PutBytes(bytes.data(), bytes.size());
        for (const uint8_t b : bytes) {
          for (int k = 7; k >= 0; --k) single.PutBit((b >> k) & 1);
        }
      }
    }
    ASSERT_EQ(batched.GetBitCount(), single.GetBitCount()) << "trial " << trial;
    ASSERT_EQ(batched.FinishPayload(), single.FinishPayload()) << "trial " << trial;
    ASSERT_EQ(batched.Truncated(), single.Truncated()) << "trial " << trial;
  }
}

}  // namespace
}  // namespace quarlo
