// What one dominant pass of the embedded zero-tree coder hands to its
// QuadScan visitor.
#pragma once

#include <array>
#include <cstdint>

namespace quarlo {

class CBasicEncoder;
class CZeroTreeEnc;

// The four dominant models by context: D0 parent newly significant and last
// symbol significant, D1 parent newly significant only, D2 last symbol
// significant only, D3 neither.
using ZtDominantModels = std::array<CBasicEncoder*, 4>;

struct ZtDominantContext {
  CZeroTreeEnc* coder;
  int level;  // the level being scanned
  int32_t threshold;
  uint8_t thresholdWidth;  // bit_width(threshold)
  int32_t budget;
  ZtDominantModels models;
  bool prevSignificant;  // the last dominant symbol coded was 1 or 2
  bool finestAdjusted;   // the finest-level model adjustment is done
};

}  // namespace quarlo
