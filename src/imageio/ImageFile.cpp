// Format dispatch over the PNG and PGM readers and writers.
#include "imageio/ImageFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "base/FileHandle.h"
#include "base/QuarloError.h"
#include "imageio/PgmFile.h"
#include "imageio/PngFile.h"

namespace quarlo {
namespace {

// Routes images between files, memory and the two format modules. Reading goes by content: the
// input is first gathered into memory whole, so standard input and a named file share one path,
// and the leading bytes pick the reader. Writing goes by name: the extension picks the type before
// a file is created, the float samples become bytes, and one function hands them to the PNG or PGM
// writer. Error texts built from errno have to be made before another call changes it.
constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

std::string LowerExtension(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of('/');
  // A dot before the last slash belongs to a directory: "out.d/image" has no extension, while
  // "a.b/x.PNG" goes on to give ".png".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = path.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

uint16_t ToByte(float v) {
  if (std::isnan(v)) return 0;  // no byte stands for it; keep the cast defined
  const float clipped = std::clamp(v, 0.0f, 255.0f);
  // Adding a half and flooring sends 2.5 to 3. The clip before it keeps the sum at 255.5 or less,
  // so the result fits a byte.
  return static_cast<uint16_t>(std::floor(clipped + 0.5f));
}

std::string SystemReason() { return std::strerror(errno); }

void ReadAll(std::FILE* file, const std::string& name, std::vector<uint8_t>& bytes) {
  uint8_t block[1 << 16];
  // A count of 0 means end of file or an error alike; the ferror check below tells them apart.
  for (size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) bytes.insert(bytes.end(), block, block + got);
  if (std::ferror(file) != 0) throw QuarloError(ErrorKind::kBadInput, name + ": cannot be read: " + SystemReason());
}

// The samples as bytes (see ToByte), an 8-bit image of the type.
void WriteBytes(std::FILE* file, const std::string& name, ImageType type, const GrayImage& image) {
  std::vector<uint16_t> samples(image.samples.size());
  std::transform(image.samples.begin(), image.samples.end(), samples.begin(), ToByte);
  WriteGrayImage(file, name, type, image.width, image.height, 8, samples.data());
}

[[noreturn]] void ImageWriteFailed(const std::string& name) {
  throw QuarloError(ErrorKind::kOutputFailed, name + ": cannot write the image: " + SystemReason());
}

}  // namespace

std::vector<uint8_t> ReadWholeFile(const std::string& path, const char* what) {
  std::vector<uint8_t> bytes;
  if (path == kStandardStream) {
    ReadAll(stdin, "standard input", bytes);
    return bytes;
  }
  FileHandle file(std::fopen(path.c_str(), "rb"));
  if (!file) throw QuarloError(ErrorKind::kBadInput, path + ": cannot open the " + what + ": " + SystemReason());
  ReadAll(file.get(), path, bytes);
  return bytes;
}

GrayImage ReadImage(const std::string& path) {
  return ParseImage(ReadWholeFile(path, "image"), path == kStandardStream ? "standard input" : path);
}

GrayImage ParseImage(std::span<const uint8_t> bytes, const std::string& name) {
  // The size test comes first, so memcmp never reads past a short input.
  const bool png =
      bytes.size() >= sizeof kPngSignature && std::memcmp(bytes.data(), kPngSignature, sizeof kPngSignature) == 0;
  const bool pgm = bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] == '5';
  // Empty input is refused here as well, so fmemopen gets at least two bytes.
  if (!png && !pgm) throw QuarloError(ErrorKind::kBadInput, name + ": not an image (neither PNG nor binary PGM)");
  // The readers take a stream; this one reads the bytes in place.
  FileHandle file(fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb"));
  if (!file) throw QuarloError(ErrorKind::kBadInput, name + ": cannot be read: " + SystemReason());
  return png ? ReadPng(file.get(), name, bytes.size()) : ReadPgm(file.get(), name, bytes.size());
}

ImageType ImageTypeOf(const std::string& path) {
  if (path == kStandardStream) return ImageType::kPng;
  const std::string ext = LowerExtension(path);
  if (ext == ".png") return ImageType::kPng;
  if (ext == ".pgm") return ImageType::kPgm;
  throw QuarloError(ErrorKind::kBadParameters, path + ": unknown image type, use a .png or .pgm file name");
}

void WriteGrayImage(std::FILE* file, const std::string& name, ImageType type, int width, int height, int bitDepth,
                    const uint16_t* samples) {
  if (type == ImageType::kPng) {
    // The samples are not rescaled: a 10-bit 1023 stays 1023 in a 16-bit PNG.
    WritePng(file, name, width, height, bitDepth <= 8 ? 8 : 16, samples);
  } else {
    // For 10 bits the maxval is 1024 - 1 = 1023.
    WritePgm(file, name, width, height, (1 << bitDepth) - 1, samples);
  }
}

void WriteImage8(const std::string& path, const GrayImage& image) {
  // This comes before fopen because "wb" empties an existing file: an unknown extension throws
  // with the old contents untouched.
  const ImageType type = ImageTypeOf(path);
  FileHandle file(std::fopen(path.c_str(), "wb"));
  if (!file) throw QuarloError(ErrorKind::kOutputFailed, path + ": cannot create the image: " + SystemReason());
  WriteBytes(file.get(), path, type, image);
  // Buffered data may be written only at the close, so its result counts as part of the write.
  // release() gives up ownership first, or the handle would close the file again.
  if (std::fclose(file.release()) != 0) ImageWriteFailed(path);
}

void WriteImage8(std::FILE* file, const std::string& name, const GrayImage& image) {
  WriteBytes(file, name, ImageTypeOf(name), image);
  if (std::fflush(file) != 0) ImageWriteFailed(name);
}

}  // namespace quarlo
