// What both layered coders share: the position-to-order lookup, the layer
// windows over the coefficient order, and a window's largest value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "frame/CFrameDWT.h"
#include "frame/FrameletOrderEntry.h"

namespace quarlo {

// A coefficient found significant, with the part of its magnitude still to be
// refined.
struct FrameletSigEntry {
  FrameletPos pos;
  float magnitude;
};

// Position -> order for every entry of the frame's order list. Flat per-band
// tables instead of an ordered map: lookups give the same answers, at four
// bytes per coefficient instead of a tree node.
class FrameletOrderMap final {
 public:
  FrameletOrderMap() = default;
  // An empty map shaped like the frame's bands (every level, all four bands).
  explicit FrameletOrderMap(const CFrameDWT& frame);

  // Order of the coefficient at pos, or 0 when the order list does not hold it
  // (orders start at 1). Positions outside the frame are never held.
  uint32_t Lookup(const FrameletPos& pos) const {
    const size_t index = IndexOf(pos);
    return index == kOutside ? 0 : orders[index];
  }

  // map[pos] = order; a later call for the same position replaces the value.
  // Throws QuarloError when pos lies outside the frame the map was shaped on.
  void Set(const FrameletPos& pos, uint32_t order);

 private:
  struct BandTable {
    size_t offset;
    uint32_t width;
    uint32_t height;
  };
  struct FreeDeleter {
    void operator()(uint32_t* block) const { std::free(block); }
  };

  static constexpr size_t kOutside = SIZE_MAX;

  // Slot of pos in orders, kOutside when pos lies outside every band. Negative
  // fields convert to large unsigned values and fail the tests too.
  size_t IndexOf(const FrameletPos& pos) const {
    if (static_cast<uint32_t>(pos.level) >= levelCount || static_cast<uint32_t>(pos.band) > 3) return kOutside;
    const BandTable& table = tables[static_cast<size_t>(pos.level) * 4 + static_cast<size_t>(pos.band)];
    if (static_cast<uint32_t>(pos.x) >= table.width || static_cast<uint32_t>(pos.y) >= table.height) {
      return kOutside;
    }
    return table.offset + static_cast<size_t>(pos.y) * table.width + static_cast<size_t>(pos.x);
  }

  uint32_t levelCount = 0;
  std::vector<BandTable> tables;
  // Zero pages from calloc: tables of bands the list never names (band 0 below
  // the coarsest level) cost no resident memory.
  std::unique_ptr<uint32_t[], FreeDeleter> orders;
};

// Every entry of the frame's order list in sequence, later entries replacing
// earlier ones.
FrameletOrderMap BuildOrderMap(const CFrameDWT& frame);

struct LayerWindow {
  uint32_t lower = 0;
  uint32_t upper = 0;
  bool Contains(uint32_t order) const { return lower < order && order <= upper; }
};

// The last order of the frame's list plus the layer count (unsigned, wrapping):
// the end of the last layer's window.
uint32_t OrderTotal(const CFrameDWT& frame, uint32_t layerCount);

// Truncation toward zero of a double, saturated at the int64 range (NaN gives
// 0), so that float-to-integer steps of the layer arithmetic never overflow.
int64_t TruncateToInt64(double value);

// Window of layer i of n: starts where the previous one ended and takes
// coefFractions[i] of orderTotal; the last layer takes everything left.
LayerWindow NextWindow(const LayerWindow& previous, int i, int layerCount, const float* coefFractions,
                       uint32_t orderTotal);

// Largest coefficient value (not magnitude) in the window, 0.0 when none is
// positive. Reads the band elements themselves; map is BuildOrderMap's.
float WindowMaximum(const CFrameDWT& frame, const FrameletOrderMap& map, const LayerWindow& window);

}  // namespace quarlo
