// 16-bit integer arithmetic encoder with deferred follow bits (underflow).
// Mirror: ArithDecoder (decoder library) undoes each step in the same order.
#pragma once

#include <cassert>
#include <cstdint>

#include "bitio/IOutBitStreamer.h"

namespace quarlo {

class ArithEncoder final {
 public:
  explicit ArithEncoder(IOutBitStreamer& sinkIn) : sink(sinkIn) { Reset(); }

  void Reset() {
    low = 0;
    high = kTop;
    range = 0x10000;
    pending = 0;
    bitCount = 0;
  }

  // Takes the current interval width for the next EncodeSymbol.
  void UpdateRange() { range = high - low + 1; }

  // One bit at probability one half: the lower half of the interval codes 0.
  void EncodeBit(int bit) {
    const int32_t half = (high - low + 1) / 2;
    if (bit != 0) {
      low += half;
    } else {
      high = low + half - 1;
    }
    Renormalise();
  }

  // Codes the share [cumBelow, cumThrough) of total against the range taken
  // by the last UpdateRange. Products are formed in 64 bits so every quotient
  // is exact for totals up to 65,536.
  void EncodeSymbol(int cumBelow, int cumThrough, int total) {
    assert(0 <= cumBelow && cumBelow <= cumThrough && cumThrough <= total && cumBelow < total);
    const int64_t r = range;
    const int32_t base = low;
    high = base + static_cast<int32_t>(r * cumThrough / total) - 1;
    low = base + static_cast<int32_t>(r * cumBelow / total);
    if (high < low) high = low;  // a share that truncates to nothing keeps one value
    Renormalise();
  }

  // Ends the code: two counted bits that select the final interval, then
  // sixteen uncounted zero bits.
  void Flush() {
    ++pending;
    EmitWithFollowBits(low >= kFirstQuarter ? 1 : 0);
    for (int i = 0; i < 16; ++i) sink.PutBit(0);
  }

  // Counted bits the stream holds once flushed.
  uint32_t BitsUsed() const { return static_cast<uint32_t>(bitCount + pending + 2); }

  int32_t Low() const { return low; }
  int32_t High() const { return high; }
  int32_t Pending() const { return pending; }

 private:
  static constexpr int32_t kHalf = 0x8000;
  static constexpr int32_t kFirstQuarter = 0x4000;
  static constexpr int32_t kThirdQuarter = 0xc000;
  static constexpr int32_t kTop = 0xffff;

  void Renormalise() {
    for (;;) {
      if (high < kHalf) {
        EmitWithFollowBits(0);
      } else if (low >= kHalf) {
        EmitWithFollowBits(1);
        low -= kHalf;
        high -= kHalf;
      } else if (low >= kFirstQuarter && high < kThirdQuarter) {
        ++pending;
        low -= kFirstQuarter;
        high -= kFirstQuarter;
      } else {
        break;
      }
      low = 2 * low;
      high = 2 * high + 1;
    }
    assert(0 <= low && low <= high && high <= kTop);
  }

  void EmitWithFollowBits(int bit) {
    sink.PutBit(bit);
    ++bitCount;
    for (; pending > 0; --pending) {
      sink.PutBit(1 - bit);
      ++bitCount;
    }
  }

  int32_t low;
  int32_t high;
  int32_t range;
  int32_t pending;
  int32_t bitCount;
  IOutBitStreamer& sink;
};

}  // namespace quarlo
