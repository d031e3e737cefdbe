// Stream header parsing and validation (inverse of the image encoder's
// header step).
#include "decoder/StreamHeader.h"

#include <bit>
#include <cstdio>

#include "base/QuarloError.h"
#include "format/CoderKind.h"

namespace quarlo {

namespace {

// The payload's bits from the front, most significant bit of each byte first.
class HeaderBits final {
 public:
  HeaderBits(std::span<const uint8_t> bytesIn, const std::string& nameIn) : bytes(bytesIn), name(nameIn) {}

  // The length test comes before the first bit is read, so a short payload throws with the field's
  // name and position unmoved. n must not exceed 32, or the first bits taken would be shifted out
  // of value.
  uint32_t Take(int n, const char* field) {
    if (position + static_cast<uint64_t>(n) > uint64_t{bytes.size()} * 8) {
      throw QuarloError(ErrorKind::kBadInput, name + ": the payload of " + std::to_string(bytes.size()) +
                                                  " bytes ends inside the stream header's " + field + " field");
    }
    uint32_t value = 0;
    for (int k = 0; k < n; ++k, ++position) {
      // The upper bits of position pick the byte, the low three the bit within it: position 10
      // reads bit 5 of byte 1.
      value = value << 1 | ((bytes[position >> 3] >> (7 - (position & 7))) & 1u);
    }
    return value;
  }

 private:
  std::span<const uint8_t> bytes;
  // Held by reference, so the string must outlive the reader.
  const std::string& name;
  uint64_t position = 0;
};

std::string ToHex(uint32_t v) {
  // Eight digits and the terminating null.
  char text[9];
  std::snprintf(text, sizeof text, "%08x", v);
  return text;
}

[[noreturn]] void Reject(const std::string& name, const std::string& what) {
  throw QuarloError(ErrorKind::kBadInput, name + ": stream header: " + what);
}

void CheckGeometry(const StreamHeader& h, const std::string& name) {
  // Tested first because 0 is a multiple of every unit and would pass the tiling rule below.
  if (h.width < 1 || h.height < 1) {
    Reject(name, "size " + std::to_string(h.width) + " x " + std::to_string(h.height) +
                     " has an empty side; sides are 1..8191");
  }
  if (h.levels < 1) Reject(name, "level count 0; a frame has 1..15 levels");
  // L = 5 gives a unit of 64: 1920 x 1088 passes, 1920 x 1080 is rejected because 1080 leaves 56.
  const int unit = 1 << (h.levels + 1);
  if (h.width % unit != 0 || h.height % unit != 0) {
    Reject(name, "size " + std::to_string(h.width) + " x " + std::to_string(h.height) +
                     " is not a multiple of 2^(L+1) = " + std::to_string(unit) + " for L=" + std::to_string(h.levels));
  }
}

}  // namespace

int StreamHeader::BitCount() const {
  // The last layer's share is not stored, hence layerCount - 1. This sum must match what
  // ParseStreamHeader takes, field for field.
  return HasLayerFields(kind) ? kFixedHeaderBits + kLayerCountBits + kBitShareBits * (layerCount - 1)
                              : kFixedHeaderBits;
}

std::string ForeignHeaderFields(const StreamHeader& h) {
  std::string differs;
  if (h.tag != kEncoderHeaderTag) {
    differs = "tag " + std::to_string(h.tag) + " is not the encoder's " + std::to_string(kEncoderHeaderTag);
  }
  // Bit patterns are compared because a float comparison would take -0.0 for 0.
  if (std::bit_cast<uint32_t>(h.mean) != std::bit_cast<uint32_t>(kEncoderHeaderMean)) {
    char mean[32];
    std::snprintf(mean, sizeof mean, "%g", static_cast<double>(h.mean));
    differs += (differs.empty() ? "" : ", ") + std::string("mean ") + mean + " (bits 0x" +
               ToHex(std::bit_cast<uint32_t>(h.mean)) + ") is not the encoder's 0";
  }
  return differs;
}

StreamHeader ParseStreamHeader(std::span<const uint8_t> payload, const std::string& name) {
  HeaderBits bits(payload, name);
  StreamHeader h;
  // Each Take continues where the last one stopped, so these lines must keep the stream's field
  // order.
  h.width = static_cast<int>(bits.Take(kSideBits, "width"));
  h.height = static_cast<int>(bits.Take(kSideBits, "height"));
  h.levels = static_cast<int>(bits.Take(kLevelCountBits, "level count"));
  h.tag = static_cast<int>(bits.Take(kTagBits, "tag"));
  h.mean = std::bit_cast<float>(bits.Take(kMeanBits, "mean"));
  h.exponent = static_cast<int>(bits.Take(kExponentBits, "magnitude exponent"));
  h.kind = static_cast<int>(bits.Take(kKindBits, "kind"));
  // The 13-bit fields cannot exceed 8191 and the 4-bit one 15, so the checks
  // left are the empty side, the missing level and the frame's tiling rule.
  CheckGeometry(h, name);
  if (h.exponent > kMaxExponent) {
    Reject(name, "magnitude exponent 31: coefficients below 2^31 give at most 30");
  }
  // Must precede the layer fields: HasLayerFields is also true for kinds that code nothing, such
  // as 2.
  if (!IsCodingKind(h.kind)) {
    Reject(name, "coder kind " + std::to_string(h.kind) + " is not one of 0, 1, 6, 7, 8");
  }
  // Only kinds 6 and 7 get here; the others keep one layer and zero shares.
  if (HasLayerFields(h.kind)) {
    // The field stores the count less one: 0 means a single layer, and no shares follow.
    h.layerCount = static_cast<int>(bits.Take(kLayerCountBits, "layer count")) + 1;
    for (int i = 0; i + 1 < h.layerCount; ++i) {
      h.bitShares[i] = static_cast<int>(bits.Take(kBitShareBits, "bit share"));
      if (h.bitShares[i] > kMaxBitShare) {
        Reject(name,
               "bit share " + std::to_string(h.bitShares[i]) + " % of layer " + std::to_string(i) + " is above 100");
      }
    }
  }
  return h;
}

}  // namespace quarlo
