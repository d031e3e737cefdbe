// The blocks of kind 6: each band of each level is cut into rectangular
// blocks whose flags the coder codes in slot order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "frame/FrameletOrderEntry.h"
#include "frame/QuadScan.h"

namespace quarlo {

class BlockSlots final {
 public:
  // The blocks of a width x height frame of levelCount levels.
  BlockSlots(int width, int height, int levelCount);

  // Block of the coefficient at pos. Every band of every level has room for
  // (h / 4) x (w / 4 + 1) slots, coarsest level first and bands 0 to 3 within
  // a level; blocks are 8 x 16 (w x h) in bands 1 and 2, 16 x 8 in band 3 and
  // 8 x 8 in band 0. A band under 4 rows has no room of its own: its blocks
  // share slots with those of the next band.
  // In shifts and one multiply (the block sides are powers of two) from
  // what it needs of each band, worked out at construction.
  uint32_t Of(const FrameletPos& pos) const {
    const BandSlots& b = bands[static_cast<size_t>(pos.level) * 4 + static_cast<size_t>(pos.band)];
    return b.base + (static_cast<uint32_t>(pos.y) >> b.rowShift) * b.rowBlocks +
           (static_cast<uint32_t>(pos.x) >> b.colShift);
  }
  // The same written plainly, the reference Of is tested against.
  uint32_t PlainOf(const FrameletPos& pos) const {
    return BandBase(pos.level, pos.band) + InBand(pos.band, bandWidths[pos.level], pos.x, pos.y);
  }

  // Kind 6's scan, which encoder and decoder walk alike: band 0 of the
  // coarsest level, then band 1 of every level from coarsest to finest, then
  // band 2, then band 3, each band in QuadScan order; visit(pos, slot).
  template <class Visit>
  void Scan(Visit&& visit) const {
    ScanUntil([&](const FrameletPos& pos, uint32_t slot) {
      visit(pos, slot);
      return false;
    });
  }
  // The same scan, ended as soon as visit(pos, slot) returns true; returns
  // whether it was.
  template <class Visit>
  bool ScanUntil(Visit&& visit) const {
    const int coarsest = static_cast<int>(bandWidths.size()) - 1;
    for (int band = 0; band < 4; ++band) {
      for (int level = coarsest; level >= 0; --level) {
        if (band == 0 && level != coarsest) continue;
        const uint32_t w = bandWidths[level];
        const bool stopped =
            QuadScan(0, 0, static_cast<int>(w) - 1, static_cast<int>(bandHeights[level]) - 1, [&](int x, int y) {
              const FrameletPos pos{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(level),
                                    static_cast<int16_t>(band)};
              return visit(pos, Of(pos));
            });
        if (stopped) return true;
      }
    }
    return false;
  }

 private:
  struct BandSlots {
    uint32_t base;       // BandBase
    uint32_t rowBlocks;  // blocks per row of slots
    uint8_t rowShift;    // log2 of the block height
    uint8_t colShift;    // log2 of the block width
  };

  uint32_t BandBase(int level, int band) const;
  static uint32_t InBand(int band, uint32_t bandWidth, int x, int y);

  std::vector<uint32_t> bandWidths;  // per level, 0 finest
  std::vector<uint32_t> bandHeights;
  std::vector<BandSlots> bands;  // level-major, four bands each
};

}  // namespace quarlo
