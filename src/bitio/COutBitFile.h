// Writes the coded stream to a file as one chunk:
//
//   +--------+--------+--------+--------+----------------------------+------+------+
//   | N 7..0 | N 15..8|N 23..16|N 31..24| packed bits, MSB first,    | 0x00 | 0x00 |
//   |        |        |        |        | last byte padded with 0s   |      |      |
//   +--------+--------+--------+--------+----------------------------+------+------+
//   N (little-endian) counts the payload bytes, the two zero bytes included.
//   The payload is cut at kChunkLimit bytes; past that, words are refused.
#pragma once

#include <cstdio>
#include <string>

#include "bitio/COutBitBuffer.h"

namespace quarlo {

class COutBitFile final : public COutBitBuffer {
 public:
  // Creates or truncates the file now, so that an unwritable target fails
  // before any work is done. Throws QuarloError when it cannot.
  // payloadLimit is kChunkLimit for the file format; a smaller one lets a
  // test reach the cut without megabytes of input.
  explicit COutBitFile(std::string fileName, uint32_t payloadLimit = kChunkLimit);
  ~COutBitFile() override;  // closes the file if still open; writes nothing

  COutBitFile(const COutBitFile&) = delete;
  COutBitFile& operator=(const COutBitFile&) = delete;

  // Ends the payload, writes the chunk and closes the file. Throws QuarloError
  // when a write or the close fails. An empty payload writes no chunk.
  void Finish();

 private:
  std::string fileName;
  std::FILE* file = nullptr;
};

}  // namespace quarlo
