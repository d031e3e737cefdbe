// The coder budget that keeps a whole comp.dat within a byte size.
#pragma once

#include <cstdint>

namespace quarlo {

// Bytes a file may take at a rate: floor(bitsPerPixel x width x height / 8).
// Throws QuarloError when the rate is not a positive finite number.
int64_t FileBytesForRate(double bitsPerPixel, int width, int height);

// The smallest comp.dat the default coder can write (budget 0).
constexpr int64_t kSmallestStreamFile = 18;
// Bytes of a comp.dat that the budget does not count, at worst.
constexpr int64_t kStreamOverhead = 20;
// What the layered coders (kinds 6 and 7, bit shares summing to at most
// 100) may write beyond that: their longer header and a last symbol past the
// limit. Random runs never went past 10 bytes; this leaves room above it.
constexpr int64_t kLayeredStreamMargin = 16;

// The largest budget whose comp.dat, written by the coder of the kind (the
// default set-partitioning one unless told otherwise), does not exceed
// fileBytes; for kinds 6 and 7 it leaves kLayeredStreamMargin as well.
// Throws QuarloError when fileBytes is below kSmallestStreamFile or the
// budget would not fit a signed 32-bit value.
int32_t BudgetForFileBytes(int64_t fileBytes, int kind = 1);

}  // namespace quarlo
