// Reads the one length-prefixed chunk of a comp.dat file and checks its frame
// before anything is decoded.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quarlo {

// The chunk's payload: the coded bits, padded to a byte, then two zero bytes.
struct ChunkPayload {
  std::vector<uint8_t> bytes;
  // The chunk's length field; above bytes.size() when the file was cut short.
  uint64_t declaredLength = 0;
  // True when the payload lost the encoder's flush (and the two zero bytes):
  // the encoder cut the stream at the 128 MiB the format allows, or the file
  // ends early. A prefix is decoded up to its end; a whole payload tells by
  // its flush where coding stopped.
  bool prefix = false;
};

// The chunk of a comp.dat image held in memory; a length field past the end
// of the data makes a prefix payload. Throws QuarloError naming
// name and the rule broken: fewer than 4 bytes, a length above the 128 MiB
// limit, bytes after the chunk, or a whole payload that does not end with its
// two zero bytes.
ChunkPayload ParseChunk(std::span<const uint8_t> file, const std::string& name);

// "cut at N of M bytes: decoding the prefix" when the data ended before the
// chunk's length; empty for a whole chunk.
std::string CutNote(const ChunkPayload& payload);

// Reads the file whole and parses it. Throws QuarloError naming the file when
// it cannot be opened, is not a regular file or cannot be read.
ChunkPayload ReadChunkFile(const std::string& fileName);

}  // namespace quarlo
