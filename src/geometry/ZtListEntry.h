// The entries of the zero-tree coders' lists. Plain records, so a list array
// can be allocated without touching its free slots. Narrow fields (sides are at most 8191, levels at most 15): the
// lists of a large frame hold tens of millions of entries.
#pragma once

#include <cassert>
#include <cstdint>

#include "format/SetPartitionFormat.h"
#include "format/StreamHeaderFields.h"

namespace quarlo {

// Checks a position for the narrow fields below.
constexpr bool ZtFits(int col, int row, int level) {
  return 0 <= col && col <= kMaxSide && 0 <= row && row <= kMaxSide && 0 <= level && level <= kMaxLevels;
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

// An encoder's LIP entry: the coefficient's value, which answers every
// significance test and starts the refinement, and where it sits (13 bits
// column, 13 bits row, 4 bits level).
struct ZtValuePoint {
  ZtValuePoint() = default;
  ZtValuePoint(float valueIn, int col, int row, int level)
      : value(valueIn),
        place(static_cast<uint32_t>(col) | static_cast<uint32_t>(row) << 13 | static_cast<uint32_t>(level) << 26) {
    assert(ZtFits(col, row, level));
  }
  int Col() const { return static_cast<int>(place & 0x1fffu); }
  int Row() const { return static_cast<int>((place >> 13) & 0x1fffu); }
  int Level() const { return static_cast<int>(place >> 26); }

  float value;
  uint32_t place;
};
static_assert(sizeof(ZtValuePoint) == 8);

// An encoder's LIS entry: the set and the bit width of the largest rounded
// magnitude it holds, so that its test reads nothing else; a type-A set also
// carries that width for the type-B set that follows it.
struct ZtSetWidth : ZtSetEntry {
  ZtSetWidth() = default;
  ZtSetWidth(int colIn, int rowIn, int levelIn, int32_t typeIn, uint8_t widthIn, uint8_t grandIn = 0)
      : ZtSetEntry(colIn, rowIn, levelIn, typeIn), width(widthIn), grand(grandIn) {}

  uint8_t width;
  uint8_t grand;
};
static_assert(sizeof(ZtSetWidth) == 8);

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
