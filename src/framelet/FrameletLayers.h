// What both layered coders share: the position-to-order lookup, the layer
// windows over the coefficient order, and a window's largest value.
#pragma once

#include <cstdint>
#include <vector>

#include "frame/CFrameDWT.h"
#include "frame/FrameletOrderEntry.h"

namespace quarlo {

// Position -> order for every entry of the frame's order list. Flat per-band
// tables instead of an ordered map: lookups give the same answers.
class FrameletOrderMap final {
 public:
  // Order of the coefficient at pos, or 0 when the order list does not hold it
  // (orders start at 1).
  uint32_t Lookup(const FrameletPos& pos) const;
  // ... (filled in by the framelet base)
};

FrameletOrderMap BuildOrderMap(const CFrameDWT& frame);

struct LayerWindow {
  uint32_t lower = 0;
  uint32_t upper = 0;
  bool Contains(uint32_t order) const { return lower < order && order <= upper; }
};

// Window of layer i of n: starts where the previous one ended and takes
// coefFractions[i] of orderTotal; the last layer takes everything left.
LayerWindow NextWindow(const LayerWindow& previous, int i, int layerCount, const float* coefFractions,
                       uint32_t orderTotal);

// Largest coefficient value (not magnitude) in the window, 0.0 when none is positive.
float WindowMaximum(const CFrameDWT& frame, const LayerWindow& window);

}  // namespace quarlo
