// Header fields in a fixed little-endian layout:
//
//   offset  size  field
//   0       4     magic 0x89 'Q' 'R' 'L'
//   4       1     version (1)
//   5       1     flags: bit 0 the stream is a prefix (trimmed); other bits 0
//   6       2     width of the original image, 1..65535
//   8       2     height, 1..65535
//   10      1     bit depth of the samples, 1..16
//   11      1     levels of the transform, 1..15
//   12      1     transform (1: CDF 9/7, symmetric padding)
//   13      1     coder kind, 0..15
//   14      2     level shift, 0..2^(bit depth) - 1
//   16      4     budget the stream was coded with, 0..2^31-1
//   20      4     stream length in bytes, at most 128 MiB
//   24      4     CRC-32 of bytes 0..23
#include "container/QrlHeader.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/QuarloError.h"
#include "bitio/COutBitBuffer.h"

namespace quarlo {
namespace {

constexpr size_t kCrcOffset = 24;

void PutLittle(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The field's value when it lies in lo..hi; otherwise the file is refused.
int Field(std::span<const uint8_t> in, size_t offset, int bytes, int64_t lo, int64_t hi, const char* what,
          const std::string& name) {
  const uint32_t value = ReadLittleEndian(in, offset, bytes);
  if (value < lo || value > hi) {
    throw QuarloError(ErrorKind::kBadInput, name + ": header: " + what + " " + std::to_string(value) + " is outside " +
                                                std::to_string(lo) + ".." + std::to_string(hi));
  }
  return static_cast<int>(value);
}

}  // namespace

uint32_t ReadLittleEndian(std::span<const uint8_t> bytes, size_t offset, int count) {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i) value |= static_cast<uint32_t>(bytes[offset + i]) << (8 * i);
  return value;
}

uint32_t Crc32(std::span<const uint8_t> bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // zlib takes at most a uInt per call.
  for (size_t done = 0; done < bytes.size();) {
    const size_t n = std::min<size_t>(bytes.size() - done, std::numeric_limits<uInt>::max());
    crc = crc32(crc, bytes.data() + done, static_cast<uInt>(n));
    done += n;
  }
  return static_cast<uint32_t>(crc);
}

std::vector<uint8_t> SerializeQrlHeader(const QrlHeader& h) {
  std::vector<uint8_t> out(std::begin(QrlHeader::kMagic), std::end(QrlHeader::kMagic));
  PutLittle(out, QrlHeader::kVersion, 1);
  PutLittle(out, h.prefix ? QrlHeader::kFlagPrefix : 0, 1);
  PutLittle(out, static_cast<uint32_t>(h.width), 2);
  PutLittle(out, static_cast<uint32_t>(h.height), 2);
  PutLittle(out, static_cast<uint32_t>(h.bitDepth), 1);
  PutLittle(out, static_cast<uint32_t>(h.levels), 1);
  PutLittle(out, static_cast<uint32_t>(h.transform), 1);
  PutLittle(out, static_cast<uint32_t>(h.kind), 1);
  PutLittle(out, static_cast<uint32_t>(h.levelShift), 2);
  PutLittle(out, h.budget, 4);
  PutLittle(out, h.streamLength, 4);
  PutLittle(out, Crc32(out), 4);
  return out;
}

QrlHeader ParseQrlHeader(std::span<const uint8_t> file, const std::string& name) {
  if (file.size() < QrlHeader::kSize) {
    throw QuarloError(ErrorKind::kBadInput, name + ": " + std::to_string(file.size()) + " bytes, shorter than the " +
                                                std::to_string(QrlHeader::kSize) + "-byte header of an image file");
  }
  if (std::memcmp(file.data(), QrlHeader::kMagic, sizeof QrlHeader::kMagic) != 0) {
    throw QuarloError(ErrorKind::kBadInput, name + ": not an image file of quarlo-image (no 0x89 QRL signature)");
  }
  if (file[4] != QrlHeader::kVersion) {
    throw QuarloError(ErrorKind::kBadInput, name + ": header: version " + std::to_string(file[4]) +
                                                " is not the supported " + std::to_string(QrlHeader::kVersion));
  }
  if (Crc32(file.first(kCrcOffset)) != ReadLittleEndian(file, kCrcOffset, 4)) {
    throw QuarloError(ErrorKind::kBadInput, name + ": the header is damaged (its CRC-32 does not match)");
  }
  QrlHeader h;
  h.prefix = Field(file, 5, 1, 0, QrlHeader::kFlagPrefix, "flags", name) != 0;
  h.width = Field(file, 6, 2, 1, 65535, "width", name);
  h.height = Field(file, 8, 2, 1, 65535, "height", name);
  h.bitDepth = Field(file, 10, 1, 1, 16, "bit depth", name);
  h.levels = Field(file, 11, 1, 1, 15, "level count", name);
  h.transform = Field(file, 12, 1, QrlHeader::kTransformCdf97, QrlHeader::kTransformCdf97, "transform", name);
  h.kind = Field(file, 13, 1, 0, 15, "coder kind", name);
  h.levelShift = Field(file, 14, 2, 0, (int64_t{1} << h.bitDepth) - 1, "level shift", name);
  h.budget = static_cast<uint32_t>(Field(file, 16, 4, 0, std::numeric_limits<int32_t>::max(), "budget", name));
  h.streamLength = static_cast<uint32_t>(Field(file, 20, 4, 0, COutBitBuffer::kChunkLimit, "stream length", name));
  return h;
}

}  // namespace quarlo
