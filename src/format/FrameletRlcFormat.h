// Kind 6, the framelet coder with run-length coded significance: its coders
// and models, the states a block goes through in one bit plane, and the bit
// limit its run-length coders are given.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "format/ModelParameters.h"

namespace quarlo {

// Block flags: 0 the same as the previous flag, 1 changed; long runs of 0.
inline constexpr RunLengthParameters kBlockFlagCoder{
    .valueCount = 2, .zeroThreshold = 8, .runBits = 8, .adaptiveRuns = true};
// Decisions: 0 insignificant, 1 positive, 2 negative; no run mode.
inline constexpr RunLengthParameters kDecisionCoder{
    .valueCount = 3, .zeroThreshold = 0, .runBits = 0, .adaptiveRuns = false};
// Refinement bits, and the exponent field that opens each layer.
inline constexpr ModelParameters kRlcRefinementModel{.alphabetSize = 2, .rescaleLimit = kCoefficientModelLimit};
// Signs of the neighbour pass.
inline constexpr ModelParameters kRlcSignModel{.alphabetSize = 2, .rescaleLimit = kCoefficientModelLimit};

// Each layer opens with the exponent of its first threshold as plain bits.
inline constexpr int kRlcLayerExponentBits = 4;

// Block states of one bit plane.
inline constexpr uint8_t kBlockQuiet = 0;         // flag 0 coded in this pass
inline constexpr uint8_t kBlockSignificant = 1;   // flag 1 coded in this or an earlier pass of the layer
inline constexpr uint8_t kBlockUnflagged = 0xFE;  // not significant, flag not yet coded
inline constexpr uint8_t kBlockBecoming = 0xFF;   // becomes significant in this pass, flag not yet coded

// The run-length coders hold a 32-bit limit: a layer's 64-bit bit limit
// saturates to it.
constexpr uint32_t CoderLimit(uint64_t bitLimit) {
  return static_cast<uint32_t>(std::min<uint64_t>(bitLimit, std::numeric_limits<uint32_t>::max()));
}

}  // namespace quarlo
