// The number formats of the coefficient dump written without printf:
// "%9.2f" of a float, byte for byte as C's printf prints it, and plain
// decimal integers. Each function writes at `out` and returns the end.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quarlo {

// Longest "%9.2f" of a float: sign, 39 integer digits, ".00".
constexpr size_t kFixed2MaxChars = 43;
// Longest decimal uint32_t.
constexpr size_t kDecimalMaxChars = 10;

// printf("%9.2f", value): the exact binary value rounded to hundredths with
// ties to even, right-aligned in nine characters, "-" whenever the sign bit
// is set (so -0.001 gives "    -0.00"), "inf" and "nan" as glibc spells them.
char* FormatFixed2(char* out, float value);

// printf("%u", value).
char* FormatDecimal(char* out, uint32_t value);

}  // namespace quarlo
