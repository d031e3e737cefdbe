// The layered coders' shared helpers: order map, layer windows, window maximum.
#include "framelet/FrameletLayers.h"

#include <cassert>
#include <cmath>
#include <new>
#include <string>

#include "base/QuarloError.h"
#include "frame/FrameletOrder.h"

namespace quarlo {

FrameletOrderMap::FrameletOrderMap(const CFrameDWT& frame) : levelCount(frame.GetLevelCount()) {
  tables.reserve(static_cast<size_t>(levelCount) * 4);
  size_t total = 0;
  for (uint32_t level = 0; level < levelCount; ++level) {
    const CDWTLevel& record = frame.Level(static_cast<int>(level));
    for (int band = 0; band < 4; ++band) {
      tables.push_back({total, record.width, record.height});
      total += static_cast<size_t>(record.width) * record.height;
    }
  }
  // NOLINTNEXTLINE(clang-analyzer-optin.portability.UnixAPI): a null result for no bytes is allowed below.
  orders.reset(static_cast<uint32_t*>(std::calloc(total, sizeof(uint32_t))));
  if (orders == nullptr && total != 0) throw std::bad_alloc();
}

void FrameletOrderMap::Set(const FrameletPos& pos, uint32_t order) {
  const size_t index = IndexOf(pos);
  if (index == kOutside) {
    throw QuarloError(ErrorKind::kCannotCode, "order list entry (column " + std::to_string(pos.x) + ", row " +
                                                  std::to_string(pos.y) + ", level " + std::to_string(pos.level) +
                                                  ", band " + std::to_string(pos.band) +
                                                  ") lies outside the frame's bands");
  }
  orders[index] = order;
}

FrameletOrderMap BuildOrderMap(const CFrameDWT& frame) {
  FrameletOrderMap map(frame);
  uint32_t order = 0;
  ForEachInFrameletOrder(frame, [&](const FrameletPos& pos) { map.Set(pos, ++order); });
  return map;
}

uint32_t OrderTotal(const CFrameDWT& frame, uint32_t layerCount) { return FrameletOrderCount(frame) + layerCount; }

int64_t TruncateToInt64(double value) {
  // 2^63 is exact in double; every double below it converts without overflow.
  constexpr double kLimit = 9223372036854775808.0;
  if (std::isnan(value)) return 0;
  if (value >= kLimit) return INT64_MAX;
  if (value <= -kLimit) return INT64_MIN;
  return static_cast<int64_t>(value);
}

LayerWindow NextWindow(const LayerWindow& previous, int i, int layerCount, const float* coefFractions,
                       uint32_t orderTotal) {
  LayerWindow window;
  window.lower = previous.upper;
  if (i == layerCount - 1) {
    window.upper = orderTotal;
    return window;
  }
  // Single-precision product, ceil in double, stored back as a float, then
  // truncated to its low 32 bits.
  const float share = coefFractions[i] * static_cast<float>(orderTotal);
  const auto rounded = static_cast<float>(std::ceil(static_cast<double>(share)));
  const auto count = static_cast<uint32_t>(TruncateToInt64(static_cast<double>(rounded)));
  window.upper = window.lower + count;
  return window;
}

// The largest value is the same in any order, so the bands are read row by
// row and each value's order looked up.
float WindowMaximum(const CFrameDWT& frame, const FrameletOrderMap& map, const LayerWindow& window) {
  float maximum = 0.0f;
  for (int level = 0; level < static_cast<int>(frame.levelCount); ++level) {
    const CDWTLevel& lv = frame.Level(level);
    for (int band = level + 1 == static_cast<int>(frame.levelCount) ? 0 : 1; band < 4; ++band) {
      for (uint32_t y = 0; y < lv.height; ++y) {
        const float* const row = frame.Band(level, band).Row(y);
        for (uint32_t x = 0; x < lv.width; ++x) {
          const FrameletPos pos{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(level),
                                static_cast<int16_t>(band)};
          if (row[x] > maximum && window.Contains(map.Lookup(pos))) maximum = row[x];
        }
      }
    }
  }
  return maximum;
}

}  // namespace quarlo
