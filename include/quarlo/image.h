// Quarlo's image API: gray images of 1 to 16 bits to the self-describing
// image file of quarlo-image (docs/image-file.md) and back, in memory. No
// console I/O and no global state: calls on different data may run at once
// from several threads. Every error is a quarlo::QuarloError carrying a
// one-line message.
//
//   quarlo::Image photo{width, height, 8, samples};
//   quarlo::ImageEncodeOptions options;
//   options.rate = quarlo::ImageRate::Bpp(0.5);
//   std::vector<uint8_t> file = quarlo::EncodeImage(photo, options);
//   quarlo::Image back = quarlo::DecodeImage(file).image;
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/QuarloError.h"

namespace quarlo {

struct Image {
  int width = 0;                  // 1..65535
  int height = 0;                 // 1..65535
  int bitDepth = 8;               // 1..16: samples are 0 .. 2^bitDepth - 1
  std::vector<uint16_t> samples;  // width x height, row-major
};

// A size of the whole image file: at most one of the two. Neither means no
// limit: every bit plane is coded, the whole file is decoded.
struct ImageRate {
  std::optional<double> bitsPerPixel;  // file bits per pixel of the image
  std::optional<uint64_t> fileBytes;

  static ImageRate Bpp(double bitsPerPixel) { return {bitsPerPixel, std::nullopt}; }
  static ImageRate Bytes(uint64_t fileBytes) { return {std::nullopt, fileBytes}; }
};

// The coder the image file uses when none is asked for: the project's best
// for images, context-modelled set partitioning.
inline constexpr int kDefaultImageKind = 8;

struct ImageEncodeOptions {
  ImageRate rate;
  int kind = kDefaultImageKind;  // 0, 1, 6, 7 or 8 (6 and 7 with one quality layer)
  std::optional<int> levels;     // 1..15; default DefaultLevels(width, height)
};

struct ImageDecodeOptions {
  ImageRate rate;      // decode the file as TrimImage would cut it to this size
  bool force = false;  // decode a damaged file (stream CRC wrong) anyway
  // Kind 8: where a coefficient goes inside the interval its decisions
  // leave, "fixed" (the default), "adaptive" or "middle"; empty for the default.
  std::string reconstruction;
};

struct ImageInfo {
  enum class State { kWhole, kCut, kDamaged };

  int width = 0;
  int height = 0;
  int bitDepth = 0;
  int levels = 0;
  int kind = 0;
  int levelShift = 0;
  uint32_t budget = 0;       // bytes of coefficient data the stream was coded with
  uint64_t fileBytes = 0;    // bytes given
  uint64_t wholeBytes = 0;   // bytes of the complete file
  uint64_t streamBytes = 0;  // bytes of the coded stream the file holds
  bool trimmed = false;      // the stream is a prefix made by TrimImage
  State state = State::kWhole;
  std::string problem;  // empty when whole: "cut at N of M bytes", or why damaged
};

struct DecodedImage {
  Image image;  // at the original size and bit depth
  ImageInfo info;
  uint64_t fileBytesUsed = 0;  // of the file, as far as options.rate let decoding read
  // Empty, or one line: the file was cut or damaged, or decoding had to stop
  // before the stream's end for the reason given.
  std::string warning;
};

// Levels of the transform when none are asked for: 5, or fewer when the
// shorter side has fewer than 32 samples (floor(log2), at least 1).
int DefaultLevels(int width, int height);

// Transforms and codes the image. Throws QuarloError for an image or options
// outside the ranges above, a rate that leaves no room for the smallest file,
// or an image too large to code.
std::vector<uint8_t> EncodeImage(const Image& image, const ImageEncodeOptions& options = {});

// Decodes a whole file, a cut one (the prefix it holds), or with options.rate
// the first bytes of it. name is what the messages call the file. Throws
// QuarloError for a bad header, a damaged file without force, or a stream
// that contradicts its header.
DecodedImage DecodeImage(std::span<const uint8_t> file, const ImageDecodeOptions& options = {},
                         const std::string& name = "image file");

// A valid smaller file cut from file without decoding: decoding it equals
// decoding file with the same rate. A file already within the size comes back
// as it is. Throws QuarloError for a bad header, a damaged file, no rate, or
// a size below the header and CRCs.
std::vector<uint8_t> TrimImage(std::span<const uint8_t> file, const ImageRate& rate,
                               const std::string& name = "image file");

// The header's fields and the file's state. Throws QuarloError for a bad header.
ImageInfo ReadImageInfo(std::span<const uint8_t> file, const std::string& name = "image file");

}  // namespace quarlo
