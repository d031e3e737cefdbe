// 16-bit integer arithmetic encoder with deferred follow bits (underflow).
// Mirror: ArithDecoder (decoder library) undoes each step in the same order.
#pragma once

#include <cassert>
#include <cstdint>

#include "bitio/IOutBitStreamer.h"
#include "model/ArithInterval.h"

namespace quarlo {

class ArithEncoder final {
 public:
  explicit ArithEncoder(IOutBitStreamer& sinkIn) : sink(sinkIn) { Reset(); }

  void Reset() {
    interval = ArithInterval{};
    range = 0x10000;
    pending = 0;
    bitCount = 0;
  }

  // Takes the current interval width for the next EncodeSymbol.
  void UpdateRange() { range = interval.high - interval.low + 1; }

  // One bit at probability one half: the lower half of the interval codes 0.
  // Mirror: ArithDecoder::DecodeBit.
  void EncodeBit(int bit) {
    interval.TakeHalf(bit);
    Renormalise();
  }

  // Codes the share [cumBelow, cumThrough) of total against the range taken
  // by the last UpdateRange. Mirror: ArithDecoder::DecodeSymbol.
  void EncodeSymbol(int cumBelow, int cumThrough, int total) {
    interval.TakeShare(range, cumBelow, cumThrough, total);
    Renormalise();
  }

  // Ends the code: two counted bits that select the final interval, then
  // sixteen uncounted zero bits.
  void Flush() {
    ++pending;
    EmitWithFollowBits(interval.low >= ArithInterval::kFirstQuarter ? 1 : 0);
    for (int i = 0; i < 16; ++i) sink.PutBit(0);
  }

  // Counted bits the stream holds once flushed. Unsigned arithmetic: a stream
  // past 2^31 bits wraps modulo 2^32 instead of overflowing.
  uint32_t BitsUsed() const { return bitCount + static_cast<uint32_t>(pending) + 2u; }

  int32_t Low() const { return interval.low; }
  int32_t High() const { return interval.high; }
  int32_t Pending() const { return pending; }

 private:
  // Emits a bit for each half the interval settles in; a straddle of the
  // middle is owed as a follow bit of the opposite value.
  void Renormalise() {
    for (ArithInterval::Step step = interval.NextStep(); step != ArithInterval::Step::kDone;
         step = interval.NextStep()) {
      if (step == ArithInterval::Step::kMiddleHalf) {
        ++pending;
      } else {
        EmitWithFollowBits(step == ArithInterval::Step::kUpperHalf ? 1 : 0);
      }
      interval.Scale(step);
    }
    assert(interval.Valid());
  }

  void EmitWithFollowBits(int bit) {
    sink.PutBit(bit);
    ++bitCount;
    for (; pending > 0; --pending) {
      sink.PutBit(1 - bit);
      ++bitCount;
    }
  }

  ArithInterval interval;
  int32_t range;
  int32_t pending;
  uint32_t bitCount;  // read as unsigned; may pass 2^31 in a long run
  IOutBitStreamer& sink;
};

}  // namespace quarlo
