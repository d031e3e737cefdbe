// The list entries of coder kind 8: positions in the file layout (sides are
// below 8192, so 16 bits each).
#pragma once

#include <cstdint>

namespace quarlo {

// An insignificant coefficient (the LIP).
struct Kind8Point {
  uint16_t x;
  uint16_t y;
};

// An insignificant set (the LIS) rooted at (x, y): type A all its
// descendants, type B all but its offspring; plane is the index of the bit
// plane it was created in (0 the first, which also holds the initial sets).
struct Kind8Set {
  uint16_t x;
  uint16_t y;
  uint8_t typeB;
  uint8_t plane;
};

// A significant coefficient (the LSP). magnitude: on the encoder side the
// rounded magnitude M, on the decoder side the smallest M its decisions allow.
struct Kind8Sig {
  uint16_t x;
  uint16_t y;
  uint32_t magnitude;
};

}  // namespace quarlo
