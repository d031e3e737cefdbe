// The coding order of the layered coders, walked without a list: band 0 of
// the coarsest level, then bands 1, 2, 3 of each level from the coarsest to
// the finest, each band in QuadScan order.
#pragma once

#include <cstddef>
#include <cstdint>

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

// How many coefficients that order holds.
inline uint32_t FrameletOrderCount(const CFrameDWT& frame) {
  size_t total = frame.Band(static_cast<int>(frame.levelCount) - 1, 0).ElementCount();
  for (int i = 0; i < static_cast<int>(frame.levelCount); ++i) total += 3 * frame.Band(i, 1).ElementCount();
  return static_cast<uint32_t>(total);  // sides below 2^13: fits
}

}  // namespace quarlo
