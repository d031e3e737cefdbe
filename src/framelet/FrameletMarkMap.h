// Which coefficients of a frame carry the significance mark, one bit each,
// for kind 6's neighbour test: an eighth of a byte per coefficient stays in
// cache where the frame's floats do not.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "frame/CFrameDWT.h"
#include "frame/FrameletOrderEntry.h"

namespace quarlo {

class FrameletMarkMap final {
 public:
  // No marks, in bands shaped like the frame's (every level, all four bands).
  explicit FrameletMarkMap(const CFrameDWT& frame);

  void Clear() { std::fill(bits.begin(), bits.end(), uint8_t{0}); }
  void Set(const FrameletPos& pos) {
    const Band& b = BandOf(pos);
    bits[b.offset + static_cast<size_t>(pos.y) * b.stride + (static_cast<uint32_t>(pos.x) >> 3)] |=
        static_cast<uint8_t>(1u << (pos.x & 7));
  }

  // Whether at least 7 of the eight neighbours of pos inside its band are
  // marked: only an inner position has that many.
  bool SevenNeighboursMarked(const FrameletPos& pos) const {
    const Band& b = BandOf(pos);
    const auto x = static_cast<uint32_t>(pos.x);
    const auto y = static_cast<uint32_t>(pos.y);
    if (x == 0 || y == 0 || x + 1 >= b.width || y + 1 >= b.height) return false;
    const uint8_t* const above = bits.data() + b.offset + static_cast<size_t>(y - 1) * b.stride;
    const uint32_t middle = Three(above + b.stride, x);
    // The eight neighbours' bits in a byte; at most one of them clear.
    const uint32_t eight =
        Three(above, x) | Three(above + 2 * b.stride, x) << 3 | (middle & 1u) << 6 | (middle >> 2) << 7;
    const uint32_t clear = ~eight & 0xffu;
    return (clear & (clear - 1)) == 0;
  }

 private:
  struct Band {
    size_t offset;  // of the band's first row in bits
    size_t stride;  // bytes per row, one more than the row needs
    uint32_t width;
    uint32_t height;
  };

  const Band& BandOf(const FrameletPos& pos) const {
    return bands[4 * static_cast<size_t>(pos.level) + static_cast<size_t>(pos.band)];
  }
  // Bits x - 1, x, x + 1 of a row (x >= 1), from the two bytes holding them.
  static uint32_t Three(const uint8_t* row, uint32_t x) {
    const uint32_t first = x - 1;
    const uint32_t pair = row[first >> 3] | static_cast<uint32_t>(row[(first >> 3) + 1]) << 8;
    return (pair >> (first & 7)) & 7u;
  }

  std::vector<Band> bands;  // level-major, four bands each
  std::vector<uint8_t> bits;
};

}  // namespace quarlo
