// The coding interval of the 16-bit arithmetic coder, shared by ArithEncoder
// and its mirror ArithDecoder so both narrow and rescale it identically.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>

namespace quarlo {

// ceil(2^36 / d) for d = 1..1024 (entry 0 unused).
inline constexpr std::array<uint64_t, 1025> kReciprocals = [] {
  std::array<uint64_t, 1025> table{};
  for (uint64_t d = 1; d < table.size(); ++d) table[d] = ((uint64_t{1} << 36) + d - 1) / d;
  return table;
}();

struct ArithInterval {
  static constexpr int32_t kHalf = 0x8000;
  static constexpr int32_t kFirstQuarter = 0x4000;
  static constexpr int32_t kThirdQuarter = 0xc000;
  static constexpr int32_t kTop = 0xffff;

  // What one renormalisation step does to the code bits (the reference the
  // two strides below are checked against).
  enum class Step { kLowerHalf, kUpperHalf, kMiddleHalf, kDone };

  // Offset (within the interval) of the first value of the share starting at
  // cum of total: range x cum / total, truncated. Totals up to kReciprocalMax
  // (every small model's) take the exact reciprocal multiply; larger ones the
  // 64-bit division, which is also the reference the reciprocal is tested on.
  static int32_t ShareStart(int32_t range, int cum, int total) {
    assert(0 < range && range <= 0x10000 && 0 <= cum && cum <= total);
    if (total <= kReciprocalMax) return ShareStartByReciprocal(range, cum, total);
    return ShareStartByDivision(range, cum, total);
  }
  static int32_t ShareStartByDivision(int32_t range, int cum, int total) {
    return static_cast<int32_t>(static_cast<int64_t>(range) * cum / total);
  }
  // With n = range x cum <= 2^16 x d and m = ceil(2^36 / d) = (2^36 + e) / d,
  // 0 <= e < d: n x m / 2^36 = n / d + n x e / (d x 2^36), and n x e <
  // 2^16 x d^2 <= 2^36 for d <= 2^10, so the excess stays below 1 / d and
  // cannot carry the quotient past the next whole number. n x m < 2^53.
  static constexpr int kReciprocalMax = 1024;
  static constexpr int kReciprocalShift = 36;
  static int32_t ShareStartByReciprocal(int32_t range, int cum, int total) {
    assert(0 < total && total <= kReciprocalMax);
    const uint64_t n = static_cast<uint64_t>(range) * static_cast<uint32_t>(cum);
    return static_cast<int32_t>((n * kReciprocals[static_cast<size_t>(total)]) >> kReciprocalShift);
  }

  // EncodeBit's split: the lower part holds (width / 2) values and codes 0,
  // the upper part the rest (one more when the width is odd) and codes 1.
  int32_t UpperStart() const { return low + (high - low + 1) / 2; }
  void TakeHalf(int bit) {
    const int32_t split = UpperStart();
    if (bit != 0) {
      low = split;
    } else {
      high = split - 1;
    }
  }

  // Narrows to the share [cumBelow, cumThrough) of total of range values from
  // low. A share that truncates to nothing keeps one value, which is also the
  // first value of the next share: see ArithDecoder for what that costs.
  void TakeShare(int32_t range, int cumBelow, int cumThrough, int total) {
    assert(0 <= cumBelow && cumBelow <= cumThrough && cumThrough <= total && cumBelow < total);
    TakeStarts(ShareStart(range, cumBelow, total), ShareStart(range, cumThrough, total));
  }
  // The same with the share's start and the next share's start (offsets
  // from low) computed already.
  void TakeStarts(int32_t start, int32_t next) {
    const int32_t base = low;
    high = base + next - 1;
    low = base + start;
    if (high < low) high = low;
    assert(Valid());  // holds while range is the width at the last refresh
  }

  // The next renormalisation step, or kDone when the interval holds more than
  // a quarter of the code space.
  Step NextStep() const {
    if (high < kHalf) return Step::kLowerHalf;
    if (low >= kHalf) return Step::kUpperHalf;
    if (low >= kFirstQuarter && high < kThirdQuarter) return Step::kMiddleHalf;
    return Step::kDone;
  }

  // Renormalisation, which the loop of NextSteps would do a step at a time,
  // in two strides that both the encoder and the decoder take. First every
  // leading bit low and high agree on, each a settled half: SettledBits of
  // them (0 to 16; the 0x8000 stops the count at 16 when low equals high).
  int SettledBits() const {
    const auto differ = static_cast<uint32_t>(low ^ high);
    if ((differ & kHalf) != 0) return 0;
    return __builtin_clz((differ << 16) | 0x8000u);
  }
  // Shifts the settled bits out: low takes zeros, high ones.
  void DropSettled(int n) {
    low = static_cast<int32_t>((static_cast<uint32_t>(low) << n) & 0xffffu);
    high = static_cast<int32_t>(((static_cast<uint32_t>(high) << n) & 0xffffu) | ((1u << n) - 1u));
  }
  // Then, with low starting 0 and high 1, every middle-half straddle: low's
  // 1 and high's 0 right below the top bit (0 to 15; bit 16 stops the count
  // at 15, low 0x7fff and high 0x8000).
  int Straddles() const {
    const auto l = static_cast<uint32_t>(low);
    const auto h = static_cast<uint32_t>(high);
    if ((l & ~h & 0x4000u) == 0) return 0;
    return __builtin_clz(((~l | h) & 0x7fffu) << 17 | 0x10000u);
  }
  // Drops the straddles right below the top bit, which each keeps.
  void DropStraddles(int n) {
    low = static_cast<int32_t>((static_cast<uint32_t>(low) << n) & 0x7fffu);
    high = static_cast<int32_t>(((static_cast<uint32_t>(high) << n) & 0x7fffu) | 0x8000u | ((1u << n) - 1u));
  }

  bool Valid() const { return 0 <= low && low <= high && high <= kTop; }

  int32_t low = 0;
  int32_t high = kTop;
};

}  // namespace quarlo
