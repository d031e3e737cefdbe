// The stream header at the start of every payload, as the image encoder codes
// it: equiprobable bits from the coder's reset state, so the payload's first
// bits are the header bits themselves, most significant first:
//
//   width 13 | height 13 | levels 4 | tag 7 | mean 32 (IEEE-754 bits) |
//   magnitude exponent 5 | kind 4 |
//   kinds other than 0 and 1 only: layers - 1  3 | bit share 7 per layer but the last
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace quarlo {

struct StreamHeader {
  static constexpr int kMaxLayers = 8;

  int width = 0;
  int height = 0;
  int levels = 0;
  int tag = 0;
  float mean = 0.0f;
  int exponent = 0;  // first bit-plane threshold 2^exponent
  int kind = 0;
  int layerCount = 1;                  // kinds other than 0 and 1
  int bitShares[kMaxLayers] = {};      // whole percentages, layers 0 .. layerCount - 2

  // Bits the header takes in the payload.
  int BitCount() const;
};

// The tag and mean the encoder writes: other values come from another
// writer, which the decoder warns of.
constexpr int kEncoderHeaderTag = 18;
constexpr float kEncoderHeaderMean = 0.0f;

// Empty when the tag and mean fields hold the encoder's values; otherwise
// what differs, for a warning line.
std::string ForeignHeaderFields(const StreamHeader& h);

// Whether a kind carries quality layers in its header.
constexpr bool HasLayerFields(int kind) { return kind != 0 && kind != 1; }

// Reads and checks the header at the start of a payload. Throws QuarloError
// naming name, the field and the rule when the payload is too short for it, a
// side is outside 1..8191, the level count outside 1..15, a side not a
// multiple of 2^(levels + 1), the exponent 31 (magnitudes must stay below
// 2^31), the kind not one of 0, 1, 6, 7, or a bit share above 100: streams
// the encoder cannot have written. Nothing is allocated for the frame first.
StreamHeader ParseStreamHeader(std::span<const uint8_t> payload, const std::string& name);

}  // namespace quarlo
