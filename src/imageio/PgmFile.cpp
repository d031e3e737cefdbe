// P5 header parsing and sample packing.
#include "imageio/PgmFile.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "base/QuarloError.h"
#include "imageio/FileHandle.h"

namespace quarlo {
namespace {

// Skips white space and # comments up to the next header character.
int SkipToToken(std::FILE* file) {
  int c = std::fgetc(file);
  while (c != EOF && (std::isspace(c) || c == '#')) {
    if (c == '#') {
      while (c != EOF && c != '\n') c = std::fgetc(file);
    }
    c = std::fgetc(file);
  }
  return c;
}

// One decimal header field in 1..limit.
int ReadHeaderNumber(std::FILE* file, const std::string& path, const char* what, long limit) {
  int c = SkipToToken(file);
  if (c == EOF || !std::isdigit(c)) throw QuarloError(ErrorKind::kBadInput, path + ": PGM header lacks the " + what);
  long value = 0;
  while (c != EOF && std::isdigit(c)) {
    value = value * 10 + (c - '0');
    if (value > limit)
      throw QuarloError(ErrorKind::kBadInput, path + ": PGM " + what + " is above " + std::to_string(limit));
    c = std::fgetc(file);
  }
  if (value < 1) throw QuarloError(ErrorKind::kBadInput, path + ": PGM " + what + " is 0");
  if (c == EOF || !std::isspace(c)) {
    throw QuarloError(ErrorKind::kBadInput, path + ": PGM " + what + " is not followed by white space");
  }
  return static_cast<int>(value);
}

}  // namespace

GrayImage ReadPgm(const std::string& path) {
  FileHandle file(std::fopen(path.c_str(), "rb"));
  if (!file) throw QuarloError(ErrorKind::kBadInput, path + ": cannot open the image");
  if (std::fgetc(file.get()) != 'P' || std::fgetc(file.get()) != '5') {
    throw QuarloError(ErrorKind::kBadInput, path + ": not a binary PGM image (no P5 signature)");
  }
  GrayImage image;
  image.width = ReadHeaderNumber(file.get(), path, "width", kMaxImagePixels);
  image.height = ReadHeaderNumber(file.get(), path, "height", kMaxImagePixels);
  image.maxValue = ReadHeaderNumber(file.get(), path, "maxval", 65535);
  image.bitDepth = BitsForMaxValue(image.maxValue);
  const long long pixels = static_cast<long long>(image.width) * image.height;
  if (pixels > kMaxImagePixels) {
    throw QuarloError(ErrorKind::kBadInput, path + ": " + std::to_string(image.width) + "x" +
                                                std::to_string(image.height) + " is more than the " +
                                                std::to_string(kMaxImagePixels) + " pixels an image may have");
  }
  const size_t sampleBytes = image.maxValue < 256 ? 1 : 2;
  std::vector<uint8_t> raw(static_cast<size_t>(pixels) * sampleBytes);
  const size_t got = std::fread(raw.data(), 1, raw.size(), file.get());
  if (got != raw.size()) {
    throw QuarloError(ErrorKind::kBadInput, path + ": truncated PGM data (" + std::to_string(got) + " of " +
                                                std::to_string(raw.size()) + " bytes)");
  }
  image.samples.resize(static_cast<size_t>(pixels));
  for (size_t i = 0; i < image.samples.size(); ++i) {
    const int v = sampleBytes == 1 ? raw[i] : (raw[2 * i] << 8) | raw[2 * i + 1];
    if (v > image.maxValue) {
      throw QuarloError(ErrorKind::kBadInput, path + ": PGM sample " + std::to_string(v) + " is above maxval " +
                                                  std::to_string(image.maxValue));
    }
    image.samples[i] = static_cast<float>(v);
  }
  return image;
}

void WritePgm8(const std::string& path, int width, int height, const uint8_t* bytes) {
  FileHandle file(std::fopen(path.c_str(), "wb"));
  if (!file) throw QuarloError(ErrorKind::kOutputFailed, path + ": cannot create the PGM image");
  const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height);
  const bool written = std::fprintf(file.get(), "P5\n%d %d\n255\n", width, height) > 0 &&
                       std::fwrite(bytes, 1, size, file.get()) == size;
  if (!written || std::fclose(file.release()) != 0) {
    throw QuarloError(ErrorKind::kOutputFailed, path + ": cannot write the PGM image");
  }
}

}  // namespace quarlo
