// The stream header at the start of every payload: equiprobable bits coded
// straight after the arithmetic coder's reset, so each bit leaves the coder
// unchanged and the payload starts with the header bits themselves, most
// significant bit of each field first:
//
//   +----------+-----------+--------+-------+-----------+---------+--------+
//   | width 13 | height 13 | L    4 | tag 7 | mean   32 | expo  5 | kind 4 |  78 bits
//   +----------+-----------+--------+-------+-----------+---------+--------+
//   then, for kinds with layer fields (HasLayerFields):
//   +-------------+---------------------------------------------------+
//   | layers-1  3 | bit percentage 7, for each layer but the last     |
//   +-------------+---------------------------------------------------+
//
// mean is the IEEE-754 single bit pattern; expo is FloorLog2 of the truncated
// largest magnitude, the first bit-plane threshold 2^expo of every coder.
#pragma once

#include "format/ModelParameters.h"

namespace quarlo {

inline constexpr int kSideBits = 13;  // width and height
inline constexpr int kLevelCountBits = 4;
inline constexpr int kTagBits = 7;
inline constexpr int kMeanBits = 32;
inline constexpr int kExponentBits = 5;
inline constexpr int kKindBits = 4;
inline constexpr int kFixedHeaderBits =
    2 * kSideBits + kLevelCountBits + kTagBits + kMeanBits + kExponentBits + kKindBits;
static_assert(kFixedHeaderBits == 78);

inline constexpr int kLayerCountBits = 3;  // the count - 1
inline constexpr int kBitShareBits = 7;    // a whole percentage, 0..100

inline constexpr int kMaxSide = (1 << kSideBits) - 1;
inline constexpr int kMaxLevels = (1 << kLevelCountBits) - 1;
inline constexpr int kMaxLayers = 1 << kLayerCountBits;
inline constexpr int kMaxBitShare = 100;
// Magnitudes below 2^31 give an exponent of at most 30.
inline constexpr int kMaxExponent = 30;

// The tag and mean every encoder here writes: other values come from another
// writer, which the decoder warns of.
inline constexpr int kEncoderHeaderTag = 18;
inline constexpr float kEncoderHeaderMean = 0.0f;

// The model both sides build to code the header; as only plain bits go
// through it, its counts never change.
inline constexpr ModelParameters kHeaderBitsModel{.alphabetSize = 4, .rescaleLimit = 4};

}  // namespace quarlo
