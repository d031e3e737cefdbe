// The stream header at the start of every payload, read back: its fields
// and their widths are those of format/StreamHeaderFields.h.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "format/StreamHeaderFields.h"

namespace quarlo {

struct StreamHeader {
  int width = 0;
  int height = 0;
  int levels = 0;
  int tag = 0;
  float mean = 0.0f;
  int exponent = 0;  // first bit-plane threshold 2^exponent
  int kind = 0;
  int layerCount = 1;              // kinds other than 0, 1 and 8
  int bitShares[kMaxLayers] = {};  // whole percentages, layers 0 .. layerCount - 2

  // Bits the header takes in the payload.
  int BitCount() const;
};

// Empty when the tag and mean fields hold the encoder's values
// (kEncoderHeaderTag, kEncoderHeaderMean); otherwise what differs, for a
// warning line.
std::string ForeignHeaderFields(const StreamHeader& h);

// Reads and checks the header at the start of a payload. Throws QuarloError
// naming name, the field and the rule when the payload is too short for it, a
// side is outside 1..8191, the level count outside 1..15, a side not a
// multiple of 2^(levels + 1), the exponent 31 (magnitudes must stay below
// 2^31), the kind not one of 0, 1, 6, 7, 8, or a bit share above 100: streams
// the encoder cannot have written. Nothing is allocated for the frame first.
StreamHeader ParseStreamHeader(std::span<const uint8_t> payload, const std::string& name);

}  // namespace quarlo
