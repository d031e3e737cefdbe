// Where a coefficient decoder must stop. Asked before every symbol that the
// encoder guarded with its budget test ("test point"), it mirrors that test
// when the budget is known, stops before a symbol whose bits lie past the
// data read, and finds where the encoder stopped from the end of the chunk:
//
//   The encoder stops before a symbol once BitsUsed reaches its limit, then
//   flushes: with bitCount bits emitted, `pending` follow bits owed and
//   F = BitsUsed, Flush puts b = (low >= 0x4000), pending + 1 bits !b, and
//   sixteen zeros; the chunk adds zero padding and two zero bytes, so
//   N = ceil((F + 16) / 8) + 2. The decoder mirrors low, bitCount and
//   pending, so at each test point it can tell whether the chunk ends exactly
//   as a stop there would have ended it. A stop is only possible where the
//   limit can fall between the previous test point's BitsUsed and this one's;
//   limits of one coder are all congruent modulo 8.
//
// Every symbol before the first such consistent point was certainly coded;
// without a budget decoding stops there. (Rarely, the chunk's end is also
// consistent with a later stop, and the budget alone tells them apart.)
// With a budget the encoder's own stop is mirrored; when the chunk ends
// before it, the decoder has gone past the end and asks for a second pass
// that stops at the first consistent point.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>

#include "decoder/ArithDecoder.h"
#include "decoder/CInBitStream.h"

namespace quarlo {

class CDecodeLimit final {
 public:
  enum class Reason {
    kNone,            // still decoding, or the coder ran to its natural end
    kBudget,          // the encoder's budget test, mirrored
    kEndOfData,       // the chunk ends here
    kCutData,         // the next symbol needs bits past the data read
    kUncertainLimit,  // the limit is known only from below and was reached
    kAmbiguous,       // a decision the code cannot tell from its neighbour
  };

  static constexpr uint64_t kNoTestLimit = std::numeric_limits<uint64_t>::max();
  static constexpr int64_t kBeforeRun = std::numeric_limits<int64_t>::min() / 4;

  // whole is the complete payload when it ends with the encoder's flush, or
  // empty when the stream was cut at the format's size limit. A second pass
  // gives testLimit: the number of the test point to stop at (1 = the first).
  // name is the file the errors name.
  CDecodeLimit(const ArithDecoder& decoderIn, const CInBitStream& bitsIn, std::span<const uint8_t> whole,
               std::string name, uint64_t testLimit = kNoTestLimit);

  // Starts a run of coding under one limit: the encoder stops before a test
  // point once BitsUsed >= limit (none: no known limit), every limit it could
  // have had is congruent to alignment modulo 8, and final says whether the
  // stream ends with this run. A lowerBound limit is not the encoder's but a
  // value it cannot be below.
  // findEnd false leaves the search for the encoder's stop out, for coders
  // that decode ahead of the positions they mirror (their state at a test
  // point is not the encoder's); the chunk's end then only bounds them.
  void BeginRun(std::optional<uint64_t> limit, uint32_t alignment, bool final, bool lowerBound = false,
                bool findEnd = true);

  // At a test point: true when decoding must stop before the next symbol.
  [[nodiscard]] bool Stop() { return Stop(decoder.BitsUsed()); }
  // The same where the encoder's BitsUsed at the test point is now, for a
  // coder whose decoder has read ahead of it.
  [[nodiscard]] bool Stop(uint32_t now) {
    ++tests;
    if (now < fastBelow && tests < testLimit && bits.BitsPastEnd() == 0) {
      previous = now;
      return false;
    }
    return StopSlow(now);
  }

  // After a symbol decoded outside a test point's guard (or read ahead):
  // false, with the reason set, when its bits lay past the data read or its
  // decision was ambiguous, so that it must not be used.
  [[nodiscard]] bool SymbolTrusted() {
    if (bits.BitsPastEnd() > 0) return !StopWith(Reason::kCutData);
    if (decoder.AmbiguousDecisions() > 0) return !StopWith(Reason::kAmbiguous);
    return true;
  }

  // A decoded symbol that the encoder cannot have coded. Past a point where
  // the chunk could have ended it only shows that the encoder stopped
  // earlier: true, and a second pass is due. Otherwise the stream is damaged:
  // throws QuarloError naming the file and what.
  [[nodiscard]] bool Contradiction(const std::string& what);

  // At the coder's natural end (every bit plane done). Throws QuarloError when
  // the chunk cannot end here and no earlier point is consistent with it.
  void AtNaturalEnd();

  // No more symbols than this are decoded before a test point stops at the
  // end of the data read: lists need room for no more entries than these
  // symbols can visit or add.
  uint64_t ReachableSymbols() const;
  // The same for kind 8's binary decisions.
  uint64_t ReachableDecisions() const;

  Reason StopReason() const { return reason; }
  // How many times Stop was asked.
  uint64_t TestPoints() const { return tests; }
  // After a pass that went past the end of the coded data: the test point a
  // second pass must stop at.
  bool NeedsSecondPass() const { return secondPass; }
  uint64_t FirstConsistentTest() const { return firstConsistent; }

 private:
  [[nodiscard]] bool StopSlow(uint32_t now);
  [[nodiscard]] bool StopWith(Reason why);
  bool SecondPass();
  // Whether the chunk ends exactly as a flush from the decoder's state would
  // end it.
  bool FlushMatches() const;
  bool CouldStopHere(uint32_t now) const;
  void UpdateFastBound();
  [[noreturn]] void Damaged(const std::string& what) const;

  const ArithDecoder& decoder;
  const CInBitStream& bits;
  std::span<const uint8_t> payload;
  const std::string name;
  const bool complete;
  const uint64_t testLimit;
  int64_t endLow = 0;  // BitsUsed values the chunk's length allows at the stop
  int64_t endHigh = 0;
  int64_t lastOne = -1;  // the payload's last 1 bit, and where its run of 1s starts
  int64_t onesStart = -1;

  std::optional<uint64_t> limit;
  uint32_t alignment = 0;
  bool finalRun = true;
  bool lowerBoundLimit = false;
  bool searchEnd = true;
  int64_t previous = kBeforeRun;  // BitsUsed at the run's previous test point
  uint64_t fastBelow = 0;         // below this BitsUsed no test can stop

  uint64_t tests = 0;
  uint64_t firstConsistent = kNoTestLimit;
  bool secondPass = false;
  Reason reason = Reason::kNone;
};

}  // namespace quarlo
