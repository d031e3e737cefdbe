// comp.dat chunk reading: one 4-byte little-endian length N, then N bytes.
#include "decoder/ChunkReader.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/QuarloError.h"
#include "base/RegularFile.h"
#include "format/ChunkLayout.h"

namespace quarlo {

namespace {

// unique_ptr skips its deleter for a null pointer, so fclose never receives a failed open, and a
// throw after opening still closes the stream.
struct CloseFile {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

[[noreturn]] void Fail(const std::string& name, const std::string& rule) {
  throw QuarloError(ErrorKind::kBadInput, name + ": " + rule);
}

}  // namespace

ChunkPayload ParseChunk(std::span<const uint8_t> file, const std::string& name) {
  if (file.size() < kChunkLengthBytes) {
    Fail(name, std::to_string(file.size()) + " bytes; a chunk starts with a 4-byte length");
  }
  // Each byte is widened before its shift, since a byte of 128 or more shifted by 24 would not fit
  // a signed int. Bytes 16, 1, 0, 0 give 16 + 256 = 272.
  const uint32_t length = static_cast<uint32_t>(file[0]) | static_cast<uint32_t>(file[1]) << 8 |
                          static_cast<uint32_t>(file[2]) << 16 | static_cast<uint32_t>(file[3]) << 24;
  const uint64_t available = file.size() - kChunkLengthBytes;
  if (length > kChunkPayloadLimit) {
    Fail(name, "chunk length " + std::to_string(length) + " is above the format's limit of " +
                   std::to_string(kChunkPayloadLimit) + " bytes");
  }
  // Only surplus bytes are an error here. With a length of 100, 101 available bytes are refused,
  // while 60 pass and make a prefix.
  if (length < available) {
    Fail(name, std::to_string(available - length) + " bytes after the chunk's end; the file holds one chunk");
  }
  ChunkPayload payload;
  payload.declaredLength = length;
  // A length exactly at the limit counts as a prefix even when all its bytes are present.
  payload.prefix = length == kChunkPayloadLimit || length > available;
  // Every complete payload ends with two zero bytes; a payload cut at the
  // limit or by the end of the file has lost them.
  if (!payload.prefix &&
      (length < 2 || file[kChunkLengthBytes + length - 2] != 0 || file[kChunkLengthBytes + length - 1] != 0)) {
    Fail(name, "the chunk's payload of " + std::to_string(length) + " bytes does not end with two zero bytes");
  }
  // The bytes are copied because the span may view a buffer that dies first, as ReadChunkFile's
  // local vector does.
  payload.bytes.assign(file.begin() + kChunkLengthBytes, file.end());
  return payload;
}

// RunDecoder puts the text before the first colon into its error names, so that part must stay
// readable alone. With 60 of 100 payload bytes held it is "cut at 64 of 104 bytes", as both
// figures include the length field.
std::string CutNote(const ChunkPayload& payload) {
  if (payload.bytes.size() >= payload.declaredLength) return "";
  return "cut at " + std::to_string(payload.bytes.size() + kChunkLengthBytes) + " of " +
         std::to_string(payload.declaredLength + kChunkLengthBytes) + " bytes: decoding the prefix";
}

ChunkPayload ReadChunkFile(const std::string& fileName) {
  const std::unique_ptr<std::FILE, CloseFile> file(OpenRegularFile(fileName, "rb", ErrorKind::kBadInput));
  if (!file) Fail(fileName, std::string("cannot be opened: ") + std::strerror(errno));
  struct stat info {};
  if (fstat(fileno(file.get()), &info) != 0) Fail(fileName, std::string("cannot be examined: ") + std::strerror(errno));
  // The largest file a chunk can make, checked before anything is read or
  // held in memory.
  const uint64_t largest = uint64_t{kChunkPayloadLimit} + 4;
  const auto size = static_cast<uint64_t>(info.st_size);
  if (size > largest) {
    Fail(fileName, std::to_string(size) + " bytes; a chunk holds at most " + std::to_string(kChunkPayloadLimit) +
                       " bytes of payload");
  }
  std::vector<uint8_t> bytes(size);
  // An empty file skips the read and is refused by ParseChunk as too short for a length. A file
  // that shrinks after fstat gives a short count and fails here.
  if (size > 0 && std::fread(bytes.data(), 1, size, file.get()) != size) {
    Fail(fileName, "could not be read in full");
  }
  return ParseChunk(bytes, fileName);
}

}  // namespace quarlo
