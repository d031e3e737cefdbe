// One bit per coefficient of the kind-8 plane, row by row, eight to a byte:
// the neighbourhood reads of the contexts touch an eighth of the memory a
// byte per coefficient would, so that most of them hit the cache. Each row
// has a zero byte before it and after it, and the plane a zero row above and
// below, so that a read of the three bits around any position stays inside.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/Prefetch.h"

namespace quarlo {

class CKind8BitPlane final {
 public:
  // All bits 0. Zero pages: costs memory only where written.
  CKind8BitPlane(int width, int height);

  bool Get(int x, int y) const { return ((*Byte(x, y) >> (x & 7)) & 1) != 0; }
  void Set(int x, int y) { *Byte(x, y) |= static_cast<uint8_t>(1 << (x & 7)); }

  // Bits x - 1, x and x + 1 of row y (-1 <= y <= height) as bits 0, 1 and 2;
  // those outside the plane 0.
  unsigned Triple(int x, int y) const {
    // Bit x - 1 is bit x + 7 of the row with its leading byte.
    const unsigned bit = static_cast<unsigned>(x + 7);
    const uint8_t* const at = RowStart(y) + (bit >> 3);
    const unsigned two = at[0] | static_cast<unsigned>(at[1]) << 8;
    return (two >> (bit & 7)) & 7u;
  }

  // Starts loading the byte of (x, y).
  void Prefetch(int x, int y) const { PrefetchLine(Byte(x, y)); }

 private:
  const uint8_t* RowStart(int y) const {
    assert(-1 <= y && y <= height);
    return &bytes[static_cast<size_t>(y + 1) * stride];
  }
  size_t ByteIndex(int x, int y) const {
    assert(0 <= x && x < width && 0 <= y && y < height);
    return static_cast<size_t>(y + 1) * stride + 1 + static_cast<size_t>(x >> 3);
  }
  uint8_t* Byte(int x, int y) { return &bytes[ByteIndex(x, y)]; }
  const uint8_t* Byte(int x, int y) const { return &bytes[ByteIndex(x, y)]; }

  struct FreeBytes {
    void operator()(uint8_t* p) const;
  };
  int width;
  int height;
  size_t stride;  // bytes per row, its zero bytes included
  std::unique_ptr<uint8_t[], FreeBytes> bytes;
};

}  // namespace quarlo
