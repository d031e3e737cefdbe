// In-memory payload of the coded stream with the cut at the chunk limit.
#include "bitio/COutBitBuffer.h"

#include <cassert>

namespace quarlo {

bool COutBitBuffer::WriteWord(uint32_t word) {
  if (buffer.size() >= limit) {
    truncated = true;
    return false;
  }
  buffer.push_back(static_cast<uint8_t>(word));
  return true;
}

size_t COutBitBuffer::WriteBytes(const uint8_t* bytes, size_t n) {
  const size_t room = buffer.size() < limit ? limit - buffer.size() : 0;
  const size_t taken = n < room ? n : room;
  buffer.insert(buffer.end(), bytes, bytes + taken);
  if (taken < n) truncated = true;
  return taken;
}

const std::vector<uint8_t>& COutBitBuffer::FinishPayload() {
  if (finished) return buffer;
  finished = true;
  // Each step is refused at the limit (and then sets truncated); the stream
  // is then a prefix, cut exactly at the limit.
  FlushWord(true);
  WriteWord(0);
  WriteWord(0);
  return buffer;
}

std::vector<uint8_t> COutBitBuffer::FinishChunk() {
  const std::vector<uint8_t>& payload = FinishPayload();
  if (payload.empty()) return {};
  const std::array<uint8_t, 4> length = ChunkLengthField(static_cast<uint32_t>(payload.size()));
  std::vector<uint8_t> chunk(length.begin(), length.end());
  chunk.insert(chunk.end(), payload.begin(), payload.end());
  return chunk;
}

std::array<uint8_t, 4> ChunkLengthField(uint32_t n) {
  return {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
          static_cast<uint8_t>(n >> 24)};
}

}  // namespace quarlo
