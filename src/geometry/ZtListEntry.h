// The entries of the zero-tree coders' lists. Plain records, so a list array
// can be allocated without touching its free slots; level -1 marks a removed
// slot. Narrow fields (sides are at most 8191, levels at most 15): the lists
// of a large frame hold tens of millions of entries.
#pragma once

#include <cassert>
#include <cstdint>

#include "format/SetPartitionFormat.h"
#include "format/StreamHeaderFields.h"

namespace quarlo {

constexpr int32_t kZtRemoved = -1;

// Checks a position for the narrow fields below.
constexpr bool ZtFits(int col, int row, int level) {
  return 0 <= col && col <= kMaxSide && 0 <= row && row <= kMaxSide && kZtRemoved <= level && level <= kMaxLevels;
}

// A coefficient of the SPIHT list of insignificant coefficients (LIP).
struct ZtPoint {
  ZtPoint() = default;
  ZtPoint(int colIn, int rowIn, int levelIn)
      : col(static_cast<int16_t>(colIn)), row(static_cast<int16_t>(rowIn)), level(static_cast<int8_t>(levelIn)) {
    assert(ZtFits(colIn, rowIn, levelIn));
  }

  int16_t col;
  int16_t row;
  int8_t level;
};
static_assert(sizeof(ZtPoint) == 6);

// A set of the SPIHT list of insignificant sets (LIS), of type kSetTypeA or kSetTypeB.
struct ZtSetEntry {
  ZtSetEntry() = default;
  ZtSetEntry(int colIn, int rowIn, int levelIn, int32_t typeIn)
      : col(static_cast<int16_t>(colIn)),
        row(static_cast<int16_t>(rowIn)),
        level(static_cast<int8_t>(levelIn)),
        type(static_cast<int8_t>(typeIn)) {
    assert(ZtFits(colIn, rowIn, levelIn) && (typeIn == kSetTypeA || typeIn == kSetTypeB));
  }

  int16_t col;
  int16_t row;
  int8_t level;
  int8_t type;
};
static_assert(sizeof(ZtSetEntry) == 6);

// A coefficient of the list of significant coefficients (LSP); magnitude is
// what is left of it to refine.
struct ZtSigEntry {
  ZtSigEntry() = default;
  ZtSigEntry(int colIn, int rowIn, int levelIn, float magnitudeIn)
      : col(static_cast<int16_t>(colIn)),
        row(static_cast<int16_t>(rowIn)),
        level(static_cast<int8_t>(levelIn)),
        magnitude(magnitudeIn) {
    assert(ZtFits(colIn, rowIn, levelIn));
  }

  int16_t col;
  int16_t row;
  int8_t level;
  float magnitude;
};
static_assert(sizeof(ZtSigEntry) == 12);

}  // namespace quarlo
