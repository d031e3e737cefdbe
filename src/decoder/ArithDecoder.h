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

  // The code value's offset within the interval, and the offset where the
  // share starting at cum of total starts, against the range of the last
  // UpdateRange. Target(total) < cum exactly when the offset lies below that
  // start: both say (offset + 1) x total <= cum x range.
  int32_t Offset() const { return value - interval.low; }
  int32_t ShareStart(int cum, int total) const { return ArithInterval::ShareStart(range, cum, total); }
  int32_t Range() const { return range; }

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

  // DecodeSymbol with the share's start and the next share's start as
  // ShareStart gives them.
  void DecodeStarts(int32_t start, int32_t next) {
    interval.TakeStarts(start, next);
    assert(interval.low <= value && value <= interval.high);
    Renormalise();
  }

  // The encoder's BitsUsed() after the same coding steps.
  uint32_t BitsUsed() const { return bitCount + static_cast<uint32_t>(pending) + 2u; }

  int32_t Low() const { return interval.low; }
  int32_t High() const { return interval.high; }
  int32_t Pending() const { return pending; }

 private:
  // Mirror: ArithEncoder::Renormalise, in ArithInterval's two strides. The
  // code value shifts along with low and high: a settled half drops its top
  // bit, a straddle the bit right below it.
  void Renormalise() {
    auto code = static_cast<uint32_t>(value);
    if (const int settled = interval.SettledBits(); settled > 0) {
      bitCount += static_cast<uint32_t>(settled + pending);
      pending = 0;
      interval.DropSettled(settled);
      code = ((code << settled) & 0xffffu) | source.GetBits(settled);
    }
    if (const int straddles = interval.Straddles(); straddles > 0) {
      pending += straddles;
      interval.DropStraddles(straddles);
      code = (code & 0x8000u) | ((code << straddles) & 0x7fffu) | source.GetBits(straddles);
    }
    value = static_cast<int32_t>(code);
    assert(interval.Valid() && interval.NextStep() == ArithInterval::Step::kDone);
    assert(interval.low <= value && value <= interval.high);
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
