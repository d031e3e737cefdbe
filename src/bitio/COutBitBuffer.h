// Collects 8-bit words of the coded stream in memory, up to the chunk limit.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "bitio/COutBitStream.h"
#include "format/ChunkLayout.h"

namespace quarlo {

class COutBitBuffer : public COutBitStream {
 public:
  static constexpr uint32_t kChunkLimit = kChunkPayloadLimit;

  // payloadLimit is kChunkLimit for the file format; a smaller one lets a
  // test reach the cut without megabytes of input.
  explicit COutBitBuffer(uint32_t payloadLimit = kChunkLimit) : COutBitStream(8), limit(payloadLimit) {}

  // Ends the payload: pads the last byte with zeros and appends two zero
  // bytes (each only while the limit leaves room). Later calls change nothing.
  const std::vector<uint8_t>& FinishPayload();
  // Ends the payload and returns the whole chunk of the file format: the
  // length field, then the payload. An empty payload makes no chunk.
  std::vector<uint8_t> FinishChunk();

  const std::vector<uint8_t>& Payload() const { return buffer; }
  // True once a word was refused because the payload reached the limit.
  bool Truncated() const { return truncated; }
  // The payload is read only after FinishPayload.
  bool TakesBatches() const override { return true; }

 protected:
  bool WriteWord(uint32_t word) override;
  size_t WriteBytes(const uint8_t* bytes, size_t n) override;

 private:
  std::vector<uint8_t> buffer;  // grows as needed; never holds the limit up front
  uint32_t limit;
  bool truncated = false;
  bool finished = false;
};

// The chunk's 4-byte little-endian length field for a payload of n bytes.
std::array<uint8_t, 4> ChunkLengthField(uint32_t n);

}  // namespace quarlo
