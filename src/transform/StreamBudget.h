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

// The largest budget whose comp.dat, written by the default set-partitioning
// coder, never exceeds fileBytes. Throws QuarloError when fileBytes is below
// kSmallestStreamFile or the budget would not fit a signed 32-bit value.
int32_t BudgetForFileBytes(int64_t fileBytes);

}  // namespace quarlo
