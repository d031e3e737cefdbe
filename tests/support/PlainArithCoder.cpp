// The plain arithmetic coder, step by step.
#include "support/PlainArithCoder.h"

namespace quarlo::test {

// Narrows the inclusive interval from low to high for each coded bit or symbol, then doubles it
// while its leading bit is settled. An interval that straddles the middle only counts a pending
// bit, which the next emitted bit resolves to its opposite. Flush comes last.
void PlainArithCoder::Emit(int bit) {
  bits.push_back(bit != 0 ? '1' : '0');
  ++bitCount;
  for (; pending > 0; --pending, ++bitCount) bits.push_back(bit != 0 ? '0' : '1');
}

void PlainArithCoder::Renormalise() {
  for (;;) {
    if (high < 0x8000) {
      Emit(0);
    } else if (low >= 0x8000) {
      Emit(1);
      low -= 0x8000;
      high -= 0x8000;
    } else if (low >= 0x4000 && high < 0xc000) {
      ++pending;
      low -= 0x4000;
      high -= 0x4000;
    } else {
      return;
    }
    low = 2 * low;
    high = 2 * high + 1;
  }
}

void PlainArithCoder::Bit(int bit) {
  const int64_t half = (high - low + 1) / 2;
  if (bit != 0) {
    low += half;
  } else {
    high = low + half - 1;
  }
  Renormalise();
}

void PlainArithCoder::Symbol(int below, int through, int total) {
  const int64_t range = high - low + 1;
  const int64_t base = low;
  // From the full interval, Symbol(1, 2, 4) gives 0x4000 to 0x7fff, which renormalises to the bits
  // 01 and the full interval again.
  high = base + range * through / total - 1;
  low = base + range * below / total;
  if (high < low) high = low;
  Renormalise();
}

void PlainArithCoder::Flush() {
  // The extra pending bit makes the ending at least two bits long, 01 or 10, enough to name a
  // quarter inside the interval.
  ++pending;
  Emit(low >= 0x4000 ? 1 : 0);
  bits += std::string(16, '0');
}

}  // namespace quarlo::test
