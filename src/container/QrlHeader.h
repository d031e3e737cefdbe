// The header of the self-describing image file (.qrl): what the decoder needs
// to turn the coded stream back into the original image, protected by its
// own CRC-32. docs/image-file.md draws the whole file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quarlo {

struct QrlHeader {
  static constexpr uint8_t kMagic[4] = {0x89, 'Q', 'R', 'L'};
  static constexpr int kVersion = 1;
  static constexpr size_t kSize = 28;  // bytes, the header CRC included
  static constexpr size_t kStreamCrcSize = 4;
  static constexpr size_t kOverhead = kSize + kStreamCrcSize;  // file bytes that are not stream
  static constexpr int kTransformCdf97 = 1;                    // 9/7 lifting, symmetric padding to multiples of 2^(L+1)
  static constexpr uint8_t kFlagPrefix = 1;                    // the stream is cut short of its encoder's flush

  int width = 0;  // of the original image, 1..65535
  int height = 0;
  int bitDepth = 8;  // 1..16
  int levels = 5;    // 1..15
  int transform = kTransformCdf97;
  int levelShift = 128;  // subtracted from every sample before the transform
  int kind = 1;          // the coder kind of the stream header
  bool prefix = false;   // set by trimming: the stream ends without its flush
  uint32_t budget = 0;   // the budget the stream was coded with, bytes of coefficient data
  uint32_t streamLength = 0;

  // The size of a file that holds the whole stream.
  uint64_t FileSize() const { return kSize + uint64_t{streamLength} + kStreamCrcSize; }
};

// The kSize header bytes, CRC included.
std::vector<uint8_t> SerializeQrlHeader(const QrlHeader& header);

// Reads the header at the start of file. Throws QuarloError naming name, the
// field and the rule when the file is shorter than the header, the magic,
// version or CRC do not match, or a field is outside its range.
QrlHeader ParseQrlHeader(std::span<const uint8_t> file, const std::string& name);

// CRC-32 (zlib's) of bytes.
uint32_t Crc32(std::span<const uint8_t> bytes);

// The little-endian number of count (1..4) bytes at offset.
uint32_t ReadLittleEndian(std::span<const uint8_t> bytes, size_t offset, int count);

}  // namespace quarlo
