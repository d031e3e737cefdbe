// The decoder's stopping rules: mirrored budget, end of the chunk, cut data.
#include "decoder/CDecodeLimit.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/QuarloError.h"
#include "decoder/DecodeMemory.h"

namespace quarlo {

namespace {

int64_t FloorDiv8(int64_t v) { return v >= 0 ? v / 8 : -((-v + 7) / 8); }

int Bit(std::span<const uint8_t> bytes, int64_t position) {
  return (bytes[static_cast<size_t>(position >> 3)] >> (7 - (position & 7))) & 1;
}

}  // namespace

CDecodeLimit::CDecodeLimit(const ArithDecoder& decoderIn, const CInBitStream& bitsIn, std::span<const uint8_t> whole,
                           std::string nameIn, uint64_t testLimitIn)
    : decoder(decoderIn),
      bits(bitsIn),
      payload(whole),
      name(std::move(nameIn)),
      complete(!whole.empty()),
      testLimit(testLimitIn) {
  if (complete) {
    // N = ceil((F + 16) / 8) + 2 gives F in [8N - 39, 8N - 32].
    const auto n = static_cast<int64_t>(payload.size());
    endLow = 8 * n - 39;
    endHigh = 8 * n - 32;
    for (int64_t i = n * 8 - 1; i >= 0; --i) {
      if (Bit(payload, i) != 0) {
        lastOne = i;
        break;
      }
    }
    onesStart = lastOne;
    while (onesStart > 0 && Bit(payload, onesStart - 1) != 0) --onesStart;
  }
  UpdateFastBound();
}

void CDecodeLimit::BeginRun(std::optional<uint64_t> limitIn, uint32_t alignmentIn, bool final, bool lowerBound,
                            bool findEnd) {
  limit = limitIn;
  searchEnd = findEnd;
  alignment = alignmentIn % 8;
  finalRun = final;
  lowerBoundLimit = lowerBound;
  previous = kBeforeRun;
  UpdateFastBound();
}

void CDecodeLimit::UpdateFastBound() {
  uint64_t bound = limit.value_or(std::numeric_limits<uint64_t>::max());
  if (complete) bound = std::min<uint64_t>(bound, static_cast<uint64_t>(std::max<int64_t>(endLow, 0)));
  fastBelow = bound;
}

bool CDecodeLimit::StopWith(Reason why) {
  reason = why;
  return true;
}

bool CDecodeLimit::CouldStopHere(uint32_t now) const {
  const int64_t a = alignment;
  return FloorDiv8(int64_t{now} - a) > FloorDiv8(previous - a);
}

bool CDecodeLimit::StopSlow(uint32_t now) {
  if (tests >= testLimit) return StopWith(Reason::kEndOfData);
  if (bits.BitsPastEnd() > 0) return StopWith(Reason::kCutData);
  const bool findingEnd = complete && searchEnd && finalRun && !lowerBoundLimit;
  if (limit && now >= *limit) {
    if (lowerBoundLimit) return StopWith(Reason::kUncertainLimit);
    // A chunk that could have ended earlier and does not end here was coded
    // with a smaller budget: what lies between are symbols it never coded.
    if (findingEnd && firstConsistent != kNoTestLimit && !(CouldStopHere(now) && FlushMatches())) {
      return SecondPass();
    }
    return StopWith(Reason::kBudget);
  }
  if (complete && now > endHigh) {
    // The encoder's count never passes the chunk's end, so this symbol was
    // not coded, and maybe some before it were not either.
    if (findingEnd && firstConsistent != kNoTestLimit) return SecondPass();
    Damaged("its coded data run past the chunk's end");
  }
  if (findingEnd && now >= endLow && CouldStopHere(now) && FlushMatches()) {
    if (!limit) return StopWith(Reason::kEndOfData);
    if (firstConsistent == kNoTestLimit) firstConsistent = tests;
  }
  previous = now;
  return false;
}

uint64_t CDecodeLimit::ReachableSymbols() const { return quarlo::ReachableSymbols(bits.BitsLeft()); }

uint64_t CDecodeLimit::ReachableDecisions() const { return quarlo::ReachableDecisions(bits.BitsLeft()); }

bool CDecodeLimit::SecondPass() {
  secondPass = true;
  return StopWith(Reason::kEndOfData);
}

bool CDecodeLimit::Contradiction(const std::string& what) {
  if (complete && searchEnd && finalRun && !lowerBoundLimit && firstConsistent != kNoTestLimit) return SecondPass();
  Damaged(what);
}

void CDecodeLimit::AtNaturalEnd() {
  if (!complete || !finalRun || FlushMatches()) return;
  // Symbols that the encoder never coded can have led here.
  if (searchEnd && !lowerBoundLimit && firstConsistent != kNoTestLimit) {
    SecondPass();
    return;
  }
  Damaged("its coded data end at coder bit " + std::to_string(decoder.BitsUsed()) + ", which does not end a chunk of " +
          std::to_string(payload.size()) + " payload bytes");
}

bool CDecodeLimit::FlushMatches() const {
  const uint32_t used = decoder.BitsUsed();
  const int64_t f = used;
  if ((f + 16 + 7) / 8 + 2 != static_cast<int64_t>(payload.size())) return false;
  const int64_t emitted = f - decoder.Pending() - 2;
  if (decoder.Low() >= 0x4000) return lastOne == emitted;  // 1, then only zeros
  return lastOne == f - 1 && onesStart == emitted + 1;     // 0, pending + 1 ones, then zeros
}

void CDecodeLimit::Damaged(const std::string& what) const {
  // Past the end of a stream coded with a smaller budget the decoder reads
  // what the encoder never coded, which looks the same.
  const std::string orBudget =
      limit && !lowerBoundLimit ? ", or was coded with a smaller budget than the one given" : "";
  throw QuarloError(ErrorKind::kBadInput, name + ": the stream is damaged" + orBudget + ": " + what);
}

}  // namespace quarlo
