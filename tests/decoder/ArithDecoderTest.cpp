// ArithDecoder and CBasicDecoder against ArithEncoder and CBasicEncoder:
// symbols, plain bits and the mirrored bit count, step by step.
#include "decoder/ArithDecoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "bitio/COutBitBuffer.h"
#include "decoder/CBasicDecoder.h"
#include "decoder/CInBitStream.h"
#include "entropy/ArithEncoder.h"
#include "entropy/CBasicEncoder.h"

namespace quarlo {
namespace {

constexpr uint32_t kSentinel = 0xC3A5;

TEST(CInBitStream, ReadsMostSignificantFirstThenZerosPastTheEnd) {
  const std::vector<uint8_t> bytes = {0xA5, 0x01};
  CInBitStream in(bytes);
  std::string bits;
  for (int i = 0; i < 20; ++i) bits.push_back(static_cast<char>('0' + in.GetBit()));
  EXPECT_EQ(bits, "10100101000000010000");
  EXPECT_EQ(in.BitsRead(), 20u);
  EXPECT_EQ(in.BitsPastEnd(), 4u);
}

// Every width 0..16 from every bit offset of a byte, the last ones running
// past the end: the same bits and counts as GetBit one at a time.
TEST(CInBitStream, GetBitsReadsWhatGetBitReads) {
  const std::vector<uint8_t> bytes = {0xA5, 0x3C, 0xF0, 0x0F, 0x96};
  for (int offset = 0; offset < 40; ++offset) {
    for (int n = 0; n <= 16; ++n) {
      CInBitStream wide(bytes);
      CInBitStream single(bytes);
      for (int k = 0; k < offset; ++k) {
        wide.GetBit();
        single.GetBit();
      }
      uint32_t expected = 0;
      for (int k = 0; k < n; ++k) expected = expected << 1 | static_cast<uint32_t>(single.GetBit());
      SCOPED_TRACE(testing::Message() << "offset " << offset << ", width " << n);
      EXPECT_EQ(wide.GetBits(n), expected);
      EXPECT_EQ(wide.BitsRead(), single.BitsRead());
      EXPECT_EQ(wide.BitsPastEnd(), single.BitsPastEnd());
    }
  }
}

TEST(ArithDecoder, DecodeBitReproducesPlainBits) {
  COutBitBuffer out;
  ArithEncoder encoder(out);
  const std::vector<int> bits = {1, 0, 0, 1, 1, 1, 0, 1, 0, 0, 0, 0, 1};
  for (const int b : bits) encoder.EncodeBit(b);
  encoder.Flush();
  CInBitStream in(out.FinishPayload());
  ArithDecoder decoder(in);
  for (const int b : bits) EXPECT_EQ(decoder.DecodeBit(), b);
  EXPECT_EQ(decoder.BitsUsed() + 2, encoder.BitsUsed());
}

// One recorded coding step of the round trip.
struct Event {
  enum Kind { kSymbol, kSide, kBits, kReset } kind;
  uint32_t value;
  int bits;  // width for kBits
  uint32_t bitsUsedBefore;
};

struct RoundTripCase {
  int alphabet;
  int limit;
};

// A skewed source: symbol k with weight about 2^-k, clipped to the alphabet.
int SkewedSymbol(std::mt19937& rng, int alphabet) {
  int s = 0;
  while (s + 1 < alphabet && rng() % 3 != 0) ++s;
  return s;
}

TEST(ArithDecoder, RoundTripsModelsAndPlainBitsWithTheEncodersBitCount) {
  const std::vector<RoundTripCase> cases = {{2, 256},  {3, 256},    {4, 256},   {256, 256}, {2, 1024},
                                            {3, 1024}, {256, 1024}, {2, 65536}, {4, 65536}, {256, 65536}};
  std::mt19937 rng(7);
  for (const RoundTripCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "alphabet " << c.alphabet << ", limit " << c.limit);
    COutBitBuffer out;
    ArithEncoder encoder(out);
    CBasicEncoder main(encoder, c.alphabet, c.limit);
    CBasicEncoder side(encoder, 2, 256);  // a second model sharing the coder
    std::vector<Event> events;
    main.EncodeBits(kSentinel, 16);
    for (int i = 0; i < 4000; ++i) {
      const uint32_t before = encoder.BitsUsed();
      const uint32_t roll = static_cast<uint32_t>(rng() % 100);
      if (roll < 70) {
        const int s = SkewedSymbol(rng, c.alphabet);
        events.push_back({Event::kSymbol, static_cast<uint32_t>(s), 0, before});
        main.Encode(s);
      } else if (roll < 90) {
        const int s = rng() % 5 == 0 ? 1 : 0;
        events.push_back({Event::kSide, static_cast<uint32_t>(s), 0, before});
        side.Encode(s);
      } else if (roll < 99) {
        const int width = static_cast<int>(rng() % 33);
        const uint32_t value = static_cast<uint32_t>(rng()) & (width == 32 ? 0xFFFFFFFFu : (1u << width) - 1);
        events.push_back({Event::kBits, value, width, before});
        main.EncodeBits(value, width);
      } else {
        events.push_back({Event::kReset, 0, 0, before});
        main.ResetModel();
      }
    }
    main.EncodeBits(kSentinel, 16);
    const uint32_t finalBits = encoder.BitsUsed();
    encoder.Flush();

    CInBitStream in(out.FinishPayload());
    ArithDecoder decoder(in);
    CBasicDecoder mainDec(decoder, c.alphabet, c.limit);
    CBasicDecoder sideDec(decoder, 2, 256);
    ASSERT_EQ(mainDec.DecodeBits(16), kSentinel);
    for (size_t i = 0; i < events.size(); ++i) {
      const Event& e = events[i];
      ASSERT_EQ(decoder.BitsUsed(), e.bitsUsedBefore) << "step " << i;
      switch (e.kind) {
        case Event::kSymbol:
          ASSERT_EQ(mainDec.Decode(), static_cast<int>(e.value)) << "step " << i;
          break;
        case Event::kSide:
          ASSERT_EQ(sideDec.Decode(), static_cast<int>(e.value)) << "step " << i;
          break;
        case Event::kBits:
          ASSERT_EQ(mainDec.DecodeBits(e.bits), e.value) << "step " << i;
          break;
        case Event::kReset:
          mainDec.ResetModel();
          break;
      }
    }
    EXPECT_EQ(mainDec.DecodeBits(16), kSentinel);
    EXPECT_EQ(decoder.BitsUsed(), finalBits);
    EXPECT_EQ(decoder.AmbiguousDecisions(), 0u);
    EXPECT_EQ(in.BitsPastEnd(), 0u);  // the sixteen trailing zeros cover the look-ahead
    for (int s = 0; s < c.alphabet; ++s) EXPECT_EQ(mainDec.model.Frequency(s), main.model.Frequency(s));
  }
}

// A share that truncates to nothing is clamped onto the first value of the
// next share, so a code value there fits both symbols: the decoder must say
// so instead of silently picking one. Elsewhere in the next share there is
// no doubt.
TEST(ArithDecoder, ReportsASharedCodeValueAsAmbiguous) {
  struct Case {
    const char* name;
    int coded;       // symbol coded once symbol 1 has lost its share
    uint32_t after;  // 16 plain bits after it: 0 keeps the code value at the share's first value
    int decoded;
    uint32_t ambiguous;
  };
  const std::vector<Case> cases = {
      {"clamped symbol", 1, 0x0000, 2, 1},
      {"next symbol at its first value", 2, 0x0000, 2, 1},
      {"next symbol above its first value", 2, 0xFFFF, 2, 0},
  };
  // Three symbols take the decoder's path for small models, 256 the general one.
  for (const int alphabet : {3, 256}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << ", alphabet " << alphabet);
      COutBitBuffer out;
      ArithEncoder encoder(out);
      CBasicEncoder coder(encoder, alphabet, 65536);
      std::vector<int> prefix(400, 2);  // symbol 2 gets a share of many values
      // Then drive the total far above the interval width until symbol 1, with
      // its count of 1, keeps no share at all.
      auto symbolOneLost = [&] {
        const int32_t range = encoder.High() - encoder.Low() + 1;
        const int total = coder.model.total;
        return ArithInterval::ShareStart(range, coder.model.Cumulative(0), total) ==
               ArithInterval::ShareStart(range, coder.model.Cumulative(1), total);
      };
      for (const int s : prefix) coder.Encode(s);
      while (!symbolOneLost()) {
        ASSERT_LT(prefix.size(), 70000u) << "symbol 1 kept its share";
        coder.Encode(0);
        prefix.push_back(0);
      }
      coder.Encode(c.coded);
      coder.EncodeBits(c.after, 16);
      encoder.Flush();

      CInBitStream in(out.FinishPayload());
      ArithDecoder decoder(in);
      CBasicDecoder dec(decoder, alphabet, 65536);
      for (size_t i = 0; i < prefix.size(); ++i) ASSERT_EQ(dec.Decode(), prefix[i]) << i;
      ASSERT_EQ(decoder.AmbiguousDecisions(), 0u);
      EXPECT_EQ(dec.Decode(), c.decoded);
      EXPECT_EQ(decoder.AmbiguousDecisions(), c.ambiguous);
    }
  }
}

// The offset against a share's start is the target's comparison without its
// division: the same answer for every share start, at every interval the
// decoder passes through, for totals up to kind 8's 2^15 and the count
// models' largest.
TEST(ArithDecoder, OffsetBelowShareStartAgreesWithTheTarget) {
  std::mt19937 rng(5);
  std::vector<uint8_t> bytes(4096);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
  CInBitStream in(bytes);
  ArithDecoder decoder(in);
  for (int step = 0; step < 3000; ++step) {
    decoder.UpdateRange();
    const int total = step % 3 == 0 ? 1 << 15 : 2 + static_cast<int>(rng() % 70000);
    // The starts on either side of the target, and some anywhere.
    const int target = decoder.Target(total);
    for (const int cum : {target, target + 1, static_cast<int>(rng() % static_cast<uint32_t>(total + 1)),
                          static_cast<int>(rng() % static_cast<uint32_t>(total + 1))}) {
      ASSERT_EQ(decoder.Offset() < decoder.ShareStart(cum, total), target < cum)
          << "step " << step << ", " << cum << " of " << total;
    }
    const int split = 1 + static_cast<int>(rng() % static_cast<uint32_t>(total - 1));
    if (decoder.Offset() < decoder.ShareStart(split, total)) {
      decoder.DecodeSymbol(0, split, total);
    } else {
      decoder.DecodeSymbol(split, total, total);
    }
  }
}

// Arbitrary bytes must decode to some symbols without breaking the
// interval invariants (checked by the decoder's asserts in debug builds).
TEST(ArithDecoder, SurvivesArbitraryBytes) {
  std::mt19937 rng(99);
  for (int trial = 0; trial < 20; ++trial) {
    std::vector<uint8_t> bytes(static_cast<size_t>(rng() % 64));
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
    CInBitStream in(bytes);
    ArithDecoder decoder(in);
    CBasicDecoder small(decoder, 3, 256);
    CBasicDecoder large(decoder, 256, 65536);
    for (int i = 0; i < 2000; ++i) {
      const int s = i % 3 == 0 ? large.Decode() : small.Decode();
      ASSERT_GE(s, 0);
      ASSERT_LT(s, i % 3 == 0 ? 256 : 3);
      if (i % 7 == 0) decoder.DecodeBit();
    }
    EXPECT_GT(in.BitsPastEnd(), 0u);
    EXPECT_LE(decoder.Low(), decoder.High());
  }
}

}  // namespace
}  // namespace quarlo
