// printf-exact fixed-point formatting from the float's bits: the value is
// m * 2^e with integer m, so rounding to hundredths is integer arithmetic.
#include "frame/DumpFormatter.h"

#include <bit>
#include <cassert>
#include <cstring>

namespace quarlo {
namespace {

__extension__ using Uint128 = unsigned __int128;

constexpr size_t kFieldWidth = 9;

// "00" "01" ... "99".
constexpr char kDigitPairs[201] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

size_t DecimalDigits(uint32_t value) {
  size_t digits = 1;
  for (uint64_t power = 10; power <= value; power *= 10) ++digits;
  return digits;
}

// Writes the decimal digits of value (at least one) ending just before `end`
// and returns their start.
template <class Unsigned>
char* DigitsBackward(char* end, Unsigned value) {
  char* p = end;
  while (value >= 100) {
    const auto pair = static_cast<unsigned>(value % 100);
    value /= 100;
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * size_t{pair}, 2);
  }
  if (value >= 10) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * static_cast<size_t>(value), 2);
  } else {
    *--p = static_cast<char>('0' + static_cast<unsigned>(value));
  }
  return p;
}

// The field of a value below 2^31 hundredths, written in place: nine
// characters, or more when the text is longer.
char* HundredthsField(char* out, bool negative, uint32_t hundredths) {
  const uint32_t whole = hundredths / 100;
  const size_t length = (negative ? 1 : 0) + DecimalDigits(whole) + 3;
  const size_t width = length > kFieldWidth ? length : kFieldWidth;
  std::memset(out, ' ', kFieldWidth);
  char* const end = out + width;
  std::memcpy(end - 2, kDigitPairs + 2 * size_t{hundredths % 100}, 2);
  end[-3] = '.';
  char* const digits = DigitsBackward(end - 3, whole);
  if (negative) digits[-1] = '-';
  return end;
}

// Copies [begin, end) right-aligned in the nine-character field.
[[gnu::noinline]] char* PadInto(char* out, const char* begin, const char* end) {
  const auto length = static_cast<size_t>(end - begin);
  for (size_t i = length; i < kFieldWidth; ++i) *out++ = ' ';
  std::memcpy(out, begin, length);
  return out + length;
}

// The field of a float that is a whole number of any size. Rare: kept out of
// line so the common path needs no stack buffer.
template <class Unsigned>
[[gnu::noinline]] char* WholeField(char* out, bool negative, Unsigned whole) {
  char text[kFixed2MaxChars];
  char* const end = text + kFixed2MaxChars;
  std::memcpy(end - 3, ".00", 3);  // NOLINT(bugprone-not-null-terminated-result): field text, not a C string
  char* p = DigitsBackward(end - 3, whole);
  if (negative) *--p = '-';
  return PadInto(out, p, end);
}

}  // namespace

char* FormatFixed2(char* out, float value) {
  const auto bits = std::bit_cast<uint32_t>(value);
  const bool negative = (bits >> 31) != 0;
  const uint32_t biased = (bits >> 23) & 0xFF;
  const uint32_t fraction = bits & 0x7FFFFF;
  if (biased == 0xFF) {
    const char* const text = fraction != 0 ? (negative ? "-nan" : "nan") : (negative ? "-inf" : "inf");
    return PadInto(out, text, text + std::strlen(text));
  }
  // value = +-significand * 2^exponent exactly.
  const uint64_t significand = biased == 0 ? fraction : (fraction | 0x800000u);
  const int exponent = biased == 0 ? -149 : static_cast<int>(biased) - 150;
  if (exponent >= 0) {
    // A whole number of 2^23 or more: significand < 2^24 and exponent <= 104
    // keep it below 2^128.
    if (exponent < 40) return WholeField(out, negative, significand << exponent);
    return WholeField(out, negative, static_cast<Uint128>(significand) << exponent);
  }
  // Hundredths = significand * 100 / 2^shift, rounded half to even. The
  // product stays below 2^31, so from shift 32 on it is below one half.
  const int shift = -exponent;
  const uint64_t scaled = significand * 100;
  uint64_t hundredths = 0;
  if (shift < 32) {
    hundredths = scaled >> shift;
    const uint64_t remainder = scaled - (hundredths << shift);
    const uint64_t half = uint64_t{1} << (shift - 1);
    // Arithmetic rather than a branch: the comparison is a coin toss.
    hundredths += static_cast<uint64_t>(remainder > half) | (static_cast<uint64_t>(remainder == half) & hundredths);
  }
  return HundredthsField(out, negative, static_cast<uint32_t>(hundredths));
}

char* FormatDecimal(char* out, uint32_t value) {
  char* const end = out + DecimalDigits(value);
  DigitsBackward(end, value);
  return end;
}

}  // namespace quarlo
