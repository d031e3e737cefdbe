// Slot numbering of kind 6's blocks.
#include "geometry/BlockSlots.h"

#include <cstddef>

#include "frame/LevelGeometry.h"

namespace quarlo {

// Gives each band its base slot and the shifts that Of applies to a position. Sizes of all levels
// come first, because BandBase sums the room of the coarser ones. The shifts must match the block
// sides in InBand, or Of and PlainOf disagree.
BlockSlots::BlockSlots(int width, int height, int levelCount) {
  for (int i = 0; i < levelCount; ++i) {
    bandWidths.push_back(LevelBandSize(static_cast<uint32_t>(width), static_cast<unsigned>(i)));
    bandHeights.push_back(LevelBandSize(static_cast<uint32_t>(height), static_cast<unsigned>(i)));
  }
  for (int level = 0; level < levelCount; ++level) {
    for (int band = 0; band < 4; ++band) {
      const uint8_t rowShift = band == 1 || band == 2 ? 4 : 3;
      const uint8_t colShift = band == 3 ? 4 : 3;
      bands.push_back(
          {BandBase(level, band), (bandWidths[static_cast<size_t>(level)] >> colShift) + 1, rowShift, colShift});
    }
  }
}

uint32_t BlockSlots::BandBase(int level, int band) const {
  const auto room = [&](size_t i) { return (bandHeights[i] / 4) * (bandWidths[i] / 4 + 1); };
  uint32_t base = 0;
  // With a 16 x 16 coarsest level, room is 4 * 5 = 20, so its band 2 starts at 40 and the next
  // finer level at 80.
  for (size_t i = bandWidths.size() - 1; i > static_cast<size_t>(level); --i) base += 4 * room(i);
  return base + room(static_cast<size_t>(level)) * static_cast<uint32_t>(band);
}

uint32_t BlockSlots::InBand(int band, uint32_t bandWidth, int x, int y) {
  const uint32_t blockHeight = band == 1 || band == 2 ? 16 : 8;
  const uint32_t blockWidth = band == 3 ? 16 : 8;
  // The added block per row takes a partial one at the right edge: for width 20 and block width 8,
  // x = 19 lands in column 2 of 3.
  return static_cast<uint32_t>(y) / blockHeight * (bandWidth / blockWidth + 1) + static_cast<uint32_t>(x) / blockWidth;
}

}  // namespace quarlo
