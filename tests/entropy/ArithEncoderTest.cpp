// The arithmetic encoder's bits, interval and bit count for fixed step sequences.
#include "entropy/ArithEncoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/BitRecorder.h"

namespace quarlo {
namespace {

using test::BitRecorder;

struct Step {
  enum Kind { kBit, kSymbol, kFlush } kind;
  int a = 0, b = 0, c = 0;  // bit, or cumBelow, cumThrough, total
};
Step Bit(int bit) { return {Step::kBit, bit}; }
Step Sym(int below, int through, int total) { return {Step::kSymbol, below, through, total}; }
Step Flush() { return {Step::kFlush}; }

struct Case {
  const char* name;
  std::vector<Step> steps;
  // Follow bits still owed are not in here; they show up in pending. Before a Flush, bitsUsed is
  // the length of bits plus pending plus 2.
  std::string bits;  // what the sink receives
  int32_t low, high, pending;
  uint32_t bitsUsed;
};

std::string Zeros(size_t n) { return std::string(n, '0'); }

TEST(ArithEncoder, StepSequences) {
  // Sym(1, 3, 4) narrows 0..65535 to 16384..49151, which straddles the middle: no bit is known
  // yet, so one follow bit is owed and the interval doubles back to full width. Sym(5, 5, 10) has
  // an empty share and is held to the single value 32768, whose sixteen bits, a one and fifteen
  // zeros, all go out.
  const std::vector<Case> cases = {
      {"fresh", {}, "", 0, 0xffff, 0, 2},
      {"flush when fresh", {Flush()}, "01" + Zeros(16), 0, 0xffff, 0, 4},
      {"bits from the full interval", {Bit(1), Bit(0), Bit(0), Bit(1), Bit(1)}, "10011", 0, 0xffff, 0, 7},
      {"middle half owes a follow bit", {Sym(1, 3, 4)}, "", 0, 0xffff, 1, 3},
      {"follow bit after the next bit", {Sym(1, 3, 4), Bit(1)}, "10", 0, 0xffff, 0, 4},
      {"three follow bits", {Sym(1, 3, 4), Sym(1, 3, 4), Sym(1, 3, 4), Bit(0)}, "0111", 0, 0xffff, 0, 6},
      {"three follow bits after a one", {Sym(1, 3, 4), Sym(1, 3, 4), Sym(1, 3, 4), Bit(1)}, "1000", 0, 0xffff, 0, 6},
      {"flush pays the follow bits", {Sym(1, 3, 4), Flush()}, "011" + Zeros(16), 0, 0xffff, 0, 5},
      {"count 0 clamps to one value", {Sym(5, 5, 10)}, "1" + Zeros(15), 0, 0xffff, 0, 18},
      {"share truncating to nothing", {Sym(1, 2, 196608)}, Zeros(16), 0, 0xffff, 0, 18},
      {"clamp after a follow bit", {Sym(1, 3, 4), Sym(5, 5, 10)}, "10" + Zeros(15), 0, 0xffff, 0, 19},
      {"products past 31 bits", {Sym(65535, 65536, 65536)}, std::string(16, '1'), 0, 0xffff, 0, 18},
      // Width 43,691: the lower part holds 21,845 values, the upper 21,846.
      {"odd width, upper part", {Sym(1, 3, 3), Bit(1)}, "1", 21844, 0xffff, 0, 3},
      {"odd width, lower part", {Sym(1, 3, 3), Bit(0)}, "", 10922, 54611, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BitRecorder sink;
    ArithEncoder encoder(sink);
    for (const Step& s : c.steps) {
      switch (s.kind) {
        case Step::kBit:
          encoder.EncodeBit(s.a);
          break;
        case Step::kSymbol:
          // A symbol takes two calls in this order, while EncodeBit needs no UpdateRange before
          // it.
          encoder.UpdateRange();
          encoder.EncodeSymbol(s.a, s.b, s.c);
          break;
        case Step::kFlush:
          encoder.Flush();
          break;
      }
    }
    EXPECT_EQ(sink.bits, c.bits);
    EXPECT_EQ(encoder.Low(), c.low);
    EXPECT_EQ(encoder.High(), c.high);
    EXPECT_EQ(encoder.Pending(), c.pending);
    EXPECT_EQ(encoder.BitsUsed(), c.bitsUsed);
  }
}

TEST(ArithEncoder, BitsUsedCountsWhatFlushWillHold) {
  // Before Flush, BitsUsed is the number of counted bits the stream will
  // hold: all bits put except the sixteen trailing zeros.
  BitRecorder sink;
  ArithEncoder encoder(sink);
  // The repeated middle half 1..3 of 4 makes follow bits likely, so the count is tested with bits
  // owed as well as put.
  const int shares[][3] = {{0, 1, 3}, {1, 3, 4}, {2, 3, 3}, {1, 3, 4}, {0, 9, 10}, {1, 3, 4}, {7, 8, 8}};
  for (const auto& s : shares) {
    encoder.UpdateRange();
    encoder.EncodeSymbol(s[0], s[1], s[2]);
    encoder.EncodeBit(s[0] & 1);
  }
  // Read before Flush, which changes the count.
  const uint32_t expected = encoder.BitsUsed();
  encoder.Flush();
  EXPECT_EQ(sink.bits.size(), expected + 16);
  // Flush leaves the coder fresh, and a fresh coder already counts the 2 bits its next Flush would
  // put. Flushing a fresh coder thus moves the count from 2 to 4.
  EXPECT_EQ(encoder.BitsUsed(), expected + 2);
}

TEST(ArithEncoder, ResetReturnsToFreshAndKeepsTheSink) {
  BitRecorder sink;
  ArithEncoder encoder(sink);
  encoder.UpdateRange();
  encoder.EncodeSymbol(1, 2, 3);
  // The middle third, 21845..43689, leaves one follow bit owed, and the upper half of the doubled
  // interval, 32767..54611, still settles no bit. Reset therefore has a debt to drop.
  encoder.EncodeBit(1);
  encoder.Reset();
  EXPECT_EQ(encoder.BitsUsed(), 2u);
  EXPECT_EQ(encoder.Pending(), 0);
  const size_t before = sink.bits.size();
  encoder.Flush();
  // A follow bit that survived Reset would make this start with 011, as in the case where Flush
  // pays one.
  EXPECT_EQ(sink.bits.substr(before), "01" + Zeros(16));
}

}  // namespace
}  // namespace quarlo
