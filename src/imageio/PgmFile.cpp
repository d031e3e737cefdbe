// P5 header parsing and sample packing.
#include "imageio/PgmFile.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/QuarloError.h"

namespace quarlo {
namespace {

// Skips white space and # comments up to the next header character.
int SkipToToken(std::FILE* file) {
  int c = std::fgetc(file);
  while (c != EOF && (std::isspace(c) != 0 || c == '#')) {
    if (c == '#') {
      while (c != EOF && c != '\n') c = std::fgetc(file);
    }
    // A finished comment leaves c at its newline, and this read steps past it: "# x\n12" ends with
    // c at '1'.
    c = std::fgetc(file);
  }
  // The character is already taken from the stream, so the caller has to use it as the first of
  // its token.
  return c;
}

// One decimal header field in 1..limit.
int ReadHeaderNumber(std::FILE* file, const std::string& path, const char* what, long limit) {
  int c = SkipToToken(file);
  if (c == EOF || std::isdigit(c) == 0)
    throw QuarloError(ErrorKind::kBadInput, path + ": PGM header lacks the " + what);
  long value = 0;
  while (c != EOF && std::isdigit(c) != 0) {
    value = value * 10 + (c - '0');
    // Checked after each digit, so value stays at most limit * 10 + 9 however long the run of
    // digits is. With a limit of 65535, "70000" fails on its last digit.
    if (value > limit)
      throw QuarloError(ErrorKind::kBadInput, path + ": PGM " + what + " is above " + std::to_string(limit));
    c = std::fgetc(file);
  }
  if (value < 1) throw QuarloError(ErrorKind::kBadInput, path + ": PGM " + what + " is 0");
  // The loop has taken exactly one character past the number. After maxval that is the single
  // separator, and the stream then stands on the first sample byte. Nothing more may be skipped
  // there, since a sample can have the value of a space or '#'.
  if (c == EOF || std::isspace(c) == 0) {
    throw QuarloError(ErrorKind::kBadInput, path + ": PGM " + what + " is not followed by white space");
  }
  return static_cast<int>(value);
}

[[noreturn]] void TruncatedData(const std::string& path, size_t got, size_t needed) {
  throw QuarloError(ErrorKind::kBadInput, path + ": truncated PGM data (" + std::to_string(got) + " of " +
                                              std::to_string(needed) + " bytes)");
}

}  // namespace

GrayImage ReadPgm(std::FILE* file, const std::string& path, size_t fileBytes) {
  if (std::fgetc(file) != 'P' || std::fgetc(file) != '5') {
    throw QuarloError(ErrorKind::kBadInput, path + ": not a binary PGM image (no P5 signature)");
  }
  GrayImage image;
  image.width = ReadHeaderNumber(file, path, "width", kMaxImagePixels);
  image.height = ReadHeaderNumber(file, path, "height", kMaxImagePixels);
  image.maxValue = ReadHeaderNumber(file, path, "maxval", 65535);
  image.bitDepth = BitsForMaxValue(image.maxValue);
  // Two sides that each pass their own limit can still multiply far beyond it, so the product is
  // formed in long long.
  const long long pixels = static_cast<long long>(image.width) * image.height;
  if (pixels > kMaxImagePixels) {
    throw QuarloError(ErrorKind::kBadInput, path + ": " + std::to_string(image.width) + "x" +
                                                std::to_string(image.height) + " is more than the " +
                                                std::to_string(kMaxImagePixels) + " pixels an image may have");
  }
  const size_t sampleBytes = image.maxValue < 256 ? 1 : 2;
  // A 3x2 image with maxval 1023 needs 6 * 2 = 12 bytes.
  const size_t dataBytes = static_cast<size_t>(pixels) * sampleBytes;
  const long at = std::ftell(file);
  // ftell gives -1 when it cannot tell the position. The header then counts as 0 bytes, and the
  // count from fread still catches missing data.
  const size_t headerBytes = at > 0 ? static_cast<size_t>(at) : 0;
  // The comparison keeps the unsigned subtraction from wrapping.
  const size_t left = fileBytes > headerBytes ? fileBytes - headerBytes : 0;
  // A file too short for its size is refused before the samples are allocated.
  if (left < dataBytes) TruncatedData(path, left, dataBytes);
  std::vector<uint8_t> raw(dataBytes);
  const size_t got = std::fread(raw.data(), 1, raw.size(), file);
  if (got != raw.size()) TruncatedData(path, got, raw.size());
  image.samples.resize(static_cast<size_t>(pixels));
  for (size_t i = 0; i < image.samples.size(); ++i) {
    // The high byte comes first: 0x03 0xff gives 3 * 256 + 255 = 1023.
    const int v = sampleBytes == 1 ? raw[i] : (raw[2 * i] << 8) | raw[2 * i + 1];
    // Two bytes can hold more than a maxval of 1000 allows; such a value would break the
    // 0..maxValue range of the samples.
    if (v > image.maxValue) {
      throw QuarloError(ErrorKind::kBadInput, path + ": PGM sample " + std::to_string(v) + " is above maxval " +
                                                  std::to_string(image.maxValue));
    }
    image.samples[i] = static_cast<float>(v);
  }
  return image;
}

void WritePgm(std::FILE* file, const std::string& name, int width, int height, int maxValue, const uint16_t* samples) {
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  const bool wide = maxValue > 255;
  std::vector<uint8_t> bytes;
  bytes.reserve(count * (wide ? 2 : 1));
  for (size_t i = 0; i < count; ++i) {
    if (wide) bytes.push_back(static_cast<uint8_t>(samples[i] >> 8));
    bytes.push_back(static_cast<uint8_t>(samples[i] & 0xff));
  }
  // The && keeps samples from following a failed header. Success means that stdio took the bytes;
  // a later error shows when the caller flushes or closes the file.
  const bool written = std::fprintf(file, "P5\n%d %d\n%d\n", width, height, maxValue) > 0 &&
                       std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (!written)
    throw QuarloError(ErrorKind::kOutputFailed, name + ": cannot write the PGM image: " + std::strerror(errno));
}

}  // namespace quarlo
