// Kind 6's block slots: each band's room, coarsest level first, and the scan
// that walks them.
#include "geometry/BlockSlots.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace quarlo {
namespace {

TEST(BlockSlotsTest, GivesEachBandItsRoomCoarsestLevelFirst) {
  struct Case {
    int size, levels, level, band, x, y;
    uint32_t slot;
  };
  const Case cases[] = {
      {32, 1, 0, 1, 5, 9, 20},                              // 16 x 16 bands: room 4 x 5 = 20 per band
      {32, 1, 0, 3, 15, 15, 62},                            // 60 + row of 16 x 8 blocks (1 x 2) + 0
      {32, 1, 0, 2, 15, 15, 41},                            // 8 x 16 blocks: 40 + 0 x 3 + 1
      {32, 1, 0, 0, 9, 9, 4},                               // 8 x 8 blocks: 1 x 3 + 1
      {32, 2, 0, 1, 5, 9, 44},                              // level 1 (8 x 8 bands) takes 4 x 6 = 24 slots first
      {32, 2, 0, 3, 15, 15, 86},  {32, 2, 1, 2, 7, 7, 12},  // level 1 itself starts at 0
      {64, 1, 0, 1, 17, 20, 79},                            // 72 + 1 x 5 + 2
      {64, 1, 0, 3, 31, 31, 226},                           // 216 + 3 x 3 + 1
  };
  for (const Case& c : cases) {
    const BlockSlots slots(c.size, c.size, c.levels);
    const FrameletPos pos{static_cast<int16_t>(c.x), static_cast<int16_t>(c.y), static_cast<int16_t>(c.level),
                          static_cast<int16_t>(c.band)};
    EXPECT_EQ(slots.Of(pos), c.slot) << c.size << " L=" << c.levels << " level " << c.level << " band " << c.band
                                     << " (" << c.x << ", " << c.y << ")";
  }
}

// Layer 0 holds a few small band-0 values and ends early; layers 1 and 2 hold
// large values and stop at their limits. The limits still add each share to
// the previous limit: start + 1600, 2400 and 8000 bits.

// The shift form against the plain one at every position of frames whose
// bands are narrower than, equal to and wider than the blocks.
TEST(BlockSlotsTest, ShiftFormGivesEveryPositionThePlainSlot) {
  const int geometries[][3] = {{16, 16, 3}, {64, 32, 2}, {96, 160, 4}, {256, 256, 1}};
  for (const auto& g : geometries) {
    const BlockSlots slots(g[0], g[1], g[2]);
    int mismatches = 0;
    for (int level = 0; level < g[2]; ++level) {
      const int w = g[0] >> (level + 1);
      const int h = g[1] >> (level + 1);
      for (int band = 0; band < 4; ++band) {
        for (int y = 0; y < h; ++y) {
          for (int x = 0; x < w; ++x) {
            const FrameletPos pos{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(level),
                                  static_cast<int16_t>(band)};
            if (slots.Of(pos) != slots.PlainOf(pos)) ++mismatches;
          }
        }
      }
    }
    EXPECT_EQ(mismatches, 0) << g[0] << " x " << g[1] << " L=" << g[2];
  }
}

}  // namespace
}  // namespace quarlo
