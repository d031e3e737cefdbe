// Coefficient file I/O with an explicit little-endian byte order, so the
// files are the same on every host.
#include "transform/PyramidFile.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "base/QuarloError.h"

namespace quarlo {
namespace {

// Values go through a small byte buffer in chunks of this many floats.
constexpr size_t kChunk = 1 << 14;

}  // namespace

// The caller provides room for 4 * values.size() bytes; nothing here checks it.
void ToLittleEndian(std::span<const float> values, uint8_t* bytes) {
  for (size_t i = 0; i < values.size(); ++i) {
    const auto bits = std::bit_cast<uint32_t>(values[i]);
    // Shifting the integer takes the low byte first whatever the host's byte order: 1.0f has the
    // bits 0x3F800000 and is stored as 00 00 80 3F.
    for (int b = 0; b < 4; ++b) bytes[4 * i + b] = static_cast<uint8_t>(bits >> (8 * b));
  }
}

void WritePyramidFile(std::FILE* file, const std::string& name, std::span<const float> values) {
  uint8_t bytes[kChunk * 4];
  bool written = true;
  for (size_t start = 0; written && start < values.size(); start += kChunk) {
    // The last chunk may be shorter: 20000 values go out as 16384 and then 3616.
    const size_t n = std::min(kChunk, values.size() - start);
    ToLittleEndian(values.subspan(start, n), bytes);
    written = std::fwrite(bytes, 4, n, file) == n;
  }
  // fwrite may only have filled the stdio buffer, so an error such as a full disk can first show
  // up in the flush.
  if (!written || std::fflush(file) != 0) {
    throw QuarloError(ErrorKind::kOutputFailed, name + ": cannot write the coefficient file");
  }
}

std::vector<float> ReadPyramidFile(const std::string& path, size_t count) {
  std::error_code error;
  // The error_code overload reports a missing file through error instead of throwing
  // filesystem_error, so the caller gets a QuarloError.
  const auto size = std::filesystem::file_size(path, error);
  if (error) throw QuarloError(ErrorKind::kBadInput, path + ": cannot open the coefficient file");
  // Checked before the vector is allocated, so a wrong count is refused without reserving memory
  // for it. A count of 512 x 512 needs exactly 1048576 bytes.
  if (size != count * 4) {
    throw QuarloError(ErrorKind::kBadInput, path + ": holds " + std::to_string(size) + " bytes, expected " +
                                                std::to_string(count * 4) + " for " + std::to_string(count) +
                                                " floats");
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) throw QuarloError(ErrorKind::kBadInput, path + ": cannot open the coefficient file");
  std::vector<float> values(count);
  char bytes[kChunk * 4];
  for (size_t start = 0; start < count; start += kChunk) {
    const size_t n = std::min(kChunk, count - start);
    // The size was taken earlier, by path, so the file can still have shrunk or fail here; read
    // then sets the stream's fail state.
    if (!file.read(bytes, static_cast<std::streamsize>(4 * n))) {
      throw QuarloError(ErrorKind::kBadInput, path + ": short read of the coefficient file");
    }
    for (size_t i = 0; i < n; ++i) {
      uint32_t bits = 0;
      for (int b = 0; b < 4; ++b) {
        // The unsigned char cast matters where plain char is signed: the byte 0x80 would otherwise
        // widen to 0xFFFFFF80 and set bits that belong to the higher bytes.
        bits |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[4 * i + b])) << (8 * b);
      }
      values[start + i] = std::bit_cast<float>(bits);
    }
  }
  return values;
}

}  // namespace quarlo
