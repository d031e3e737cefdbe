// The entries of the zero-tree coders' lists. Plain records, so a list array
// can be allocated without touching its free slots; level -1 marks a removed
// slot.
#pragma once

#include <cstdint>

namespace quarlo {

constexpr int32_t kZtRemoved = -1;

// A coefficient of the SPIHT list of insignificant coefficients (LIP).
struct ZtPoint {
  int32_t col;
  int32_t row;
  int32_t level;
};

// A set of the SPIHT list of insignificant sets (LIS).
struct ZtSetEntry {
  static constexpr int32_t kTypeA = 0;  // all descendants of the coefficient
  static constexpr int32_t kTypeB = 1;  // all descendants of its offspring

  int32_t col;
  int32_t row;
  int32_t level;
  int32_t type;
};

// A coefficient of the list of significant coefficients (LSP); magnitude is
// what is left of it to refine.
struct ZtSigEntry {
  int32_t col;
  int32_t row;
  int32_t level;
  float magnitude;
};

}  // namespace quarlo
