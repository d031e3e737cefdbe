// Fuzz target: the image API's readers over arbitrary bytes. The first byte
// picks the options (a size to decode at, force), the next four give the
// size, the rest is the image file. Decoding must end with a clean library
// error naming the file, or give an image of the header's size and depth;
// a second decoding the same; and a file trimmed to the size decodes as the
// larger one decoded at it.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "quarlo/image.h"

namespace {

using quarlo::fuzz::Expect;
using quarlo::fuzz::Finding;

const std::string kName = "image.qrl";

// Images above this many pixels only have their header read: decoding them
// costs seconds under the sanitizers.
constexpr uint64_t kMaxDecodedPixels = uint64_t{1} << 18;

struct Decoded {
  std::string error;
  quarlo::DecodedImage image;
};

Decoded DecodeOnce(std::span<const uint8_t> file, const quarlo::ImageDecodeOptions& options) {
  Decoded d;
  try {
    d.image = quarlo::DecodeImage(file, options, kName);
  } catch (const quarlo::QuarloError& error) {
    d.error = error.what();
    quarlo::fuzz::ExpectOneLineMessage(d.error, "image decoder");
  }
  return d;
}

void CheckImage(const quarlo::DecodedImage& d) {
  const quarlo::Image& image = d.image;
  Expect(image.width == d.info.width && image.height == d.info.height && image.bitDepth == d.info.bitDepth,
         "the image has the header's size and depth");
  Expect(image.samples.size() == static_cast<size_t>(image.width) * static_cast<size_t>(image.height),
         "one sample per pixel");
  for (const uint16_t v : image.samples) Expect(v < (1u << image.bitDepth), "samples within the depth");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quarlo::fuzz::FuzzInput input(data, size);
  const uint8_t mode = input.Byte();
  const uint32_t value = input.Word32();
  const std::span<const uint8_t> file = input.Rest();
  quarlo::ImageDecodeOptions options;
  options.force = (mode & 2) != 0;
  if ((mode & 1) != 0) options.rate = quarlo::ImageRate::Bytes(value % (file.size() + 8));
  quarlo::ImageInfo info;
  try {
    info = quarlo::ReadImageInfo(file, kName);
  } catch (const quarlo::QuarloError& error) {
    quarlo::fuzz::ExpectOneLineMessage(error.what(), "image header");
    if (std::string(error.what()).rfind(kName + ": ", 0) != 0)
      Finding("the error names the file: " + std::string(error.what()));
    return 0;
  }
  if (static_cast<uint64_t>(info.width) * static_cast<uint64_t>(info.height) > kMaxDecodedPixels) return 0;
  const Decoded first = DecodeOnce(file, options);
  const Decoded second = DecodeOnce(file, options);
  Expect(first.error == second.error && first.image.image.samples == second.image.image.samples,
         "decoding twice gives the same");
  if (!first.error.empty()) return 0;
  CheckImage(first.image);
  if (options.rate.fileBytes && info.state != quarlo::ImageInfo::State::kDamaged) {
    try {
      const std::vector<uint8_t> trimmed = quarlo::TrimImage(file, options.rate, kName);
      quarlo::ImageDecodeOptions whole;
      whole.force = options.force;
      Expect(DecodeOnce(trimmed, whole).image.image.samples == first.image.image.samples,
             "the trimmed file decodes as the larger one at its size");
    } catch (const quarlo::QuarloError& error) {
      quarlo::fuzz::ExpectOneLineMessage(error.what(), "trim");
    }
  }
  return 0;
}
