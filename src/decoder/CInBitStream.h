// Reads a payload bit by bit, most significant bit of each byte first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace quarlo {

class CInBitStream final {
 public:
  // Does not copy: the bytes must outlive the stream.
  explicit CInBitStream(std::span<const uint8_t> payloadIn) : payload(payloadIn) {}

  // The next bit; past the end it is 0 and counted in BitsPastEnd.
  int GetBit() {
    const uint64_t byte = position >> 3;
    if (byte >= payload.size()) {
      ++position;
      return 0;
    }
    const int bit = (payload[byte] >> (7 - (position & 7))) & 1;
    ++position;
    return bit;
  }

  // The next n (0..16) bits, the first read the most significant; past the
  // end they are 0 and counted, as GetBit counts them.
  uint32_t GetBits(int n) {
    const uint64_t byte = position >> 3;
    uint32_t window = 0;  // the three bytes from byte, big-endian
    if (byte + 3 <= payload.size()) {
      window = uint32_t{payload[byte]} << 16 | uint32_t{payload[byte + 1]} << 8 | payload[byte + 2];
    } else {
      for (uint64_t k = byte; k < byte + 3; ++k) window = window << 8 | (k < payload.size() ? payload[k] : 0u);
    }
    const auto skip = static_cast<int>(position & 7);
    position += static_cast<uint64_t>(n);
    return (window >> (24 - skip - n)) & ((1u << n) - 1u);
  }

  uint64_t BitsRead() const { return position; }
  uint64_t BitsLeft() const {
    const uint64_t available = static_cast<uint64_t>(payload.size()) * 8;
    return position < available ? available - position : 0;
  }
  uint64_t BitsPastEnd() const {
    const uint64_t available = static_cast<uint64_t>(payload.size()) * 8;
    return position > available ? position - available : 0;
  }

 private:
  std::span<const uint8_t> payload;
  uint64_t position = 0;  // bits read so far, past the end included
};

}  // namespace quarlo
