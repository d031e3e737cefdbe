// The coding order of the layered coders, walked without a list: band 0 of
// the coarsest level, then bands 1, 2, 3 of each level from the coarsest to
// the finest, each band in QuadScan order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "frame/CFrameDWT.h"
#include "frame/FrameletOrderEntry.h"
#include "frame/QuadScan.h"

namespace quarlo {

// Calls visit(pos) for every coefficient of the frame once, in that order.
template <class Visit>
void ForEachInFrameletOrder(const CFrameDWT& frame, Visit&& visit) {
  const auto scanBand = [&](unsigned level, int band) {
    const CDWTLevel& lv = frame.Level(static_cast<int>(level));
    QuadScan(0, 0, static_cast<int>(lv.width) - 1, static_cast<int>(lv.height) - 1, [&](int col, int row) {
      visit(FrameletPos{static_cast<int16_t>(col), static_cast<int16_t>(row), static_cast<int16_t>(level),
                        static_cast<int16_t>(band)});
      return false;
    });
  };
  scanBand(frame.levelCount - 1, 0);
  for (unsigned level = frame.levelCount; level-- > 0;) {
    for (int band = 1; band < 4; ++band) scanBand(level, band);
  }
}

// The place (from 1) of each position in that order, worked out from the
// position alone, without a table of the frame's size; 0 for band 0 below the
// coarsest level, which the order does not hold.
class FrameletOrderRanks final {
 public:
  explicit FrameletOrderRanks(const CFrameDWT& frame) {
    uint32_t first = 1;
    bands.resize(4 * static_cast<size_t>(frame.levelCount), Band{0, QuadScanRank(1, 1)});
    const auto add = [&](unsigned level, int band) {
      const CDWTLevel& lv = frame.Level(static_cast<int>(level));
      bands[4 * level + static_cast<unsigned>(band)] = {
          first, QuadScanRank(static_cast<int>(lv.width), static_cast<int>(lv.height))};
      first += lv.width * lv.height;
    };
    add(frame.levelCount - 1, 0);
    for (unsigned level = frame.levelCount; level-- > 0;) {
      for (int band = 1; band < 4; ++band) add(level, band);
    }
  }

  // pos must lie inside its band.
  uint32_t Order(const FrameletPos& pos) const {
    const Band& b = bands[4 * static_cast<size_t>(pos.level) + static_cast<size_t>(pos.band)];
    return b.first == 0 ? 0 : b.first + b.rank(static_cast<uint32_t>(pos.x), static_cast<uint32_t>(pos.y));
  }

 private:
  struct Band {
    uint32_t first;  // order of the band's first position; 0 when not held
    QuadScanRank rank;
  };
  std::vector<Band> bands;  // level-major, four bands each
};

// How many coefficients that order holds.
inline uint32_t FrameletOrderCount(const CFrameDWT& frame) {
  size_t total = frame.Band(static_cast<int>(frame.levelCount) - 1, 0).ElementCount();
  for (int i = 0; i < static_cast<int>(frame.levelCount); ++i) total += 3 * frame.Band(i, 1).ElementCount();
  return static_cast<uint32_t>(total);  // sides below 2^13: fits
}

}  // namespace quarlo
