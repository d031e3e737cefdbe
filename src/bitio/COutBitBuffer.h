// Collects 8-bit words of the coded stream in memory, up to the chunk limit.
#pragma once

#include <cstdint>
#include <vector>

#include "bitio/COutBitStream.h"

namespace quarlo {

class COutBitBuffer : public COutBitStream {
 public:
  static constexpr uint32_t kChunkLimit = 0x08000000;  // 128 MiB of payload

  COutBitBuffer() : COutBitStream(8) {}

  // Ends the payload: pads the last byte with zeros and appends two zero
  // bytes (each only while the limit leaves room). Call once, after the last bit.
  const std::vector<uint8_t>& FinishPayload();

  const std::vector<uint8_t>& Payload() const { return buffer; }
  // True once a word was refused because the payload reached kChunkLimit.
  bool Truncated() const { return truncated; }

 protected:
  bool WriteWord(uint32_t word) override;

 private:
  std::vector<uint8_t> buffer;  // grows as needed; never holds the limit up front
  bool truncated = false;
};

}  // namespace quarlo
