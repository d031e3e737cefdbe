// Kind 7, set partitioning over quality layers of the frame's bands: the
// order its lists start in and the field that opens each layer. The set
// types and models are those of SetPartitionFormat.h.
#pragma once

#include <cstdint>

namespace quarlo {

// The lists start with the coarsest level's bands in this order, each band
// in quad-scan order.
inline constexpr int16_t kFrameletStartBands[4] = {0, 1, 3, 2};

// Each layer opens with the exponent of its largest value as plain bits.
inline constexpr int kLayerExponentBits = 5;

}  // namespace quarlo
