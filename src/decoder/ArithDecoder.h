// Inverse of ArithEncoder: same interval, same 64-bit share products, same
// renormalisation, and a mirror of its bit count, so BitsUsed() here equals
// the encoder's BitsUsed() at the same point of the stream.
#pragma once

#include <cassert>
#include <cstdint>

#include "decoder/CInBitStream.h"
#include "model/ArithInterval.h"

namespace quarlo {

class ArithDecoder final {
 public:
  // Reads the first 16 code bits; the encoder it mirrors was just Reset.
  explicit ArithDecoder(CInBitStream& sourceIn) : source(sourceIn) {
    for (int i = 0; i < 16; ++i) value = 2 * value + source.GetBit();
  }

  // Mirror: ArithEncoder::UpdateRange.
  void UpdateRange() { range = interval.high - interval.low + 1; }

  // Mirror: ArithEncoder::EncodeBit.
  int DecodeBit() {
    const int bit = value >= interval.UpperStart() ? 1 : 0;
    interval.TakeHalf(bit);
    Renormalise();
    return bit;
  }

  // The count in [0, total) that the code value falls on, against the range
  // of the last UpdateRange; the model maps it to a symbol.
  int Target(int total) const {
    const int64_t offset = value - interval.low;
    const int target = static_cast<int>(((offset + 1) * total - 1) / range);
    assert(0 <= target && target < total);
    return target;
  }

  // Target(total) < cum, without its division: the code value lies below
  // the share starting at cum. (offset + 1) x total <= 2^16 x 2^15 and cum x
  // range <= 2^16 x total fit 64 bits.
  bool Below(int cum, int total) const {
    const int64_t offset = value - interval.low;
    return (offset + 1) * total <= int64_t{cum} * range;
  }

  // True when the code value sits on the first value of the share
  // [cumBelow, ...) while the share [belowPrevious, cumBelow) of the symbol
  // just under it truncates to nothing. The encoder clamps such a share to
  // that same single value (ArithInterval::TakeShare), so the code cannot tell
  // which of the two symbols was coded. Call before DecodeSymbol.
  bool IsAmbiguous(int belowPrevious, int cumBelow, int total) const {
    const int32_t start = ArithInterval::ShareStart(range, cumBelow, total);
    return value - interval.low == start && ArithInterval::ShareStart(range, belowPrevious, total) == start;
  }

  // Callers record each ambiguous decision here; decoding past one may follow
  // the wrong symbol.
  void NoteAmbiguous() { ++ambiguousDecisions; }
  uint32_t AmbiguousDecisions() const { return ambiguousDecisions; }

  // Mirror: ArithEncoder::EncodeSymbol with the share the model found.
  void DecodeSymbol(int cumBelow, int cumThrough, int total) {
    interval.TakeShare(range, cumBelow, cumThrough, total);
    assert(interval.low <= value && value <= interval.high);
    Renormalise();
  }

  // The encoder's BitsUsed() after the same coding steps.
  uint32_t BitsUsed() const { return bitCount + static_cast<uint32_t>(pending) + 2u; }

  int32_t Low() const { return interval.low; }
  int32_t High() const { return interval.high; }
  int32_t Pending() const { return pending; }

 private:
  // Mirror: ArithEncoder::Renormalise. Each step the encoder emits a bit
  // (with its follow bits) or owes one; here the code value shifts along.
  void Renormalise() {
    for (ArithInterval::Step step = interval.NextStep(); step != ArithInterval::Step::kDone;
         step = interval.NextStep()) {
      if (step == ArithInterval::Step::kMiddleHalf) {
        ++pending;
      } else {
        bitCount += 1u + static_cast<uint32_t>(pending);
        pending = 0;
      }
      value = 2 * (value - interval.Scale(step)) + source.GetBit();
    }
    assert(interval.Valid() && interval.low <= value && value <= interval.high);
  }

  ArithInterval interval;
  int32_t range = 0x10000;
  int32_t pending = 0;
  uint32_t bitCount = 0;
  int32_t value = 0;  // the 16 code bits the interval is compared with
  uint32_t ambiguousDecisions = 0;
  CInBitStream& source;
};

}  // namespace quarlo
