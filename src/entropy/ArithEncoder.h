// 16-bit integer arithmetic encoder with deferred follow bits (underflow).
// Mirror: ArithDecoder (decoder library) undoes each step in the same order.
#pragma once

#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "bitio/IOutBitStreamer.h"
#include "model/ArithInterval.h"

namespace quarlo {

class ArithEncoder final {
 public:
  explicit ArithEncoder(IOutBitStreamer& sinkIn) : sink(sinkIn), batched(sinkIn.TakesBatches()) { Reset(); }
  // Hands over what is still held back; codes nothing.
  ~ArithEncoder() { HandOver(); }
  ArithEncoder(const ArithEncoder&) = delete;
  ArithEncoder& operator=(const ArithEncoder&) = delete;

  // Back to the full interval; bits already emitted stay emitted.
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
    if (!batched) HandOver();
  }

  // Codes the share [cumBelow, cumThrough) of total against the range taken
  // by the last UpdateRange. Mirror: ArithDecoder::DecodeSymbol.
  void EncodeSymbol(int cumBelow, int cumThrough, int total) {
    interval.TakeShare(range, cumBelow, cumThrough, total);
    Renormalise();
    if (!batched) HandOver();
  }

  // Ends the code: two counted bits that select the final interval, then
  // sixteen uncounted zero bits; everything reaches the sink.
  void Flush() {
    ++pending;
    EmitWithFollowBits(interval.low >= ArithInterval::kFirstQuarter ? 1u : 0u);
    Pack(0, 16);
    HandOver();
  }

  // Counted bits the stream holds once flushed. Unsigned arithmetic: a stream
  // past 2^31 bits wraps modulo 2^32 instead of overflowing.
  uint32_t BitsUsed() const { return bitCount + static_cast<uint32_t>(pending) + 2u; }

  int32_t Low() const { return interval.low; }
  int32_t High() const { return interval.high; }
  int32_t Pending() const { return pending; }

 private:
  // ArithInterval's two strides: each settled half is emitted, the first
  // with the follow bits owed, and each straddle owed.
  void Renormalise() {
    if (const int settled = interval.SettledBits(); settled > 0) {
      const auto low = static_cast<uint32_t>(interval.low);
      EmitWithFollowBits(low >> 15);
      const int rest = settled - 1;
      Pack((low >> (16 - settled)) & ((1u << rest) - 1u), rest);
      bitCount += static_cast<uint32_t>(rest);
      interval.DropSettled(settled);
    }
    if (const int straddles = interval.Straddles(); straddles > 0) {
      pending += straddles;
      interval.DropStraddles(straddles);
    }
    assert(interval.Valid() && interval.NextStep() == ArithInterval::Step::kDone);
  }

  // bit, then the owed follow bits of the opposite value.
  void EmitWithFollowBits(uint32_t bit) {
    bitCount += 1u + static_cast<uint32_t>(pending);
    const uint32_t follow = bit ^ 1u;
    if (pending < 32) {
      Pack((bit << pending) | (follow != 0 ? (1u << pending) - 1u : 0u), pending + 1);
    } else {
      Pack(bit, 1);
      for (; pending >= 32; pending -= 32) Pack(follow != 0 ? 0xffffffffu : 0u, 32);
      Pack(follow != 0 ? (1u << pending) - 1u : 0u, pending);
    }
    pending = 0;
  }

  // Appends the n (0..32) low bits of value to the packed bits.
  void Pack(uint32_t value, int n) {
    assert(n >= 0 && n <= 32 && (n == 32 || (value >> n) == 0));
    if (n == 0) return;
    held = (held << n) | value;
    heldBits += n;
    if (heldBits < 32) return;
    heldBits -= 32;
    const auto word = static_cast<uint32_t>(held >> heldBits);
    for (int k = 0; k < 4; ++k) bytes[used + static_cast<size_t>(k)] = static_cast<uint8_t>(word >> (24 - 8 * k));
    used += 4;
    if (used == bytes.size()) HandOverBytes();
  }

  void HandOverBytes() {
    if (used != 0) sink.PutBytes(bytes.data(), used);
    used = 0;
  }

  // Everything packed so far to the sink: the whole bytes, then the bits of
  // the last partial byte one by one.
  void HandOver() {
    for (; heldBits >= 8; heldBits -= 8) bytes[used++] = static_cast<uint8_t>(held >> (heldBits - 8));
    HandOverBytes();
    for (; heldBits > 0; --heldBits) sink.PutBit(static_cast<int>((held >> (heldBits - 1)) & 1u));
  }

  ArithInterval interval;
  int32_t range;
  int32_t pending;
  uint32_t bitCount;  // read as unsigned; may pass 2^31 in a long run
  IOutBitStreamer& sink;
  const bool batched;  // bits wait in bytes until the sink must have them
  uint64_t held = 0;   // the low heldBits (below 32) bits are packed, not yet in bytes
  int heldBits = 0;
  size_t used = 0;  // bytes packed, not yet handed over
  std::array<uint8_t, 4096> bytes;
};

}  // namespace quarlo
