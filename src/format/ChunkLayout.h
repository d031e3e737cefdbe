// The one chunk of comp.dat: a 4-byte little-endian payload length N, then
// the N payload bytes, the coded bits packed most significant first, the
// last byte padded with zeros and followed by two zero bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quarlo {

inline constexpr uint32_t kChunkPayloadLimit = 0x08000000;  // 128 MiB of payload
inline constexpr size_t kChunkLengthBytes = 4;

}  // namespace quarlo
