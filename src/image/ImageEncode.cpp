// Image to image file: level shift, padding and the 9/7 pyramid
// (transform/), the coefficient coder of the chosen kind (app/), the header
// and CRCs (container/).
#include <algorithm>
#include <string>

#include "app/CImageEnc.h"
#include "base/FloorLog2.h"
#include "base/QuarloError.h"
#include "bitio/COutBitBuffer.h"
#include "container/QrlFile.h"
#include "format/CoderKind.h"
#include "format/StreamHeaderFields.h"
#include "frame/CFrameDWT.h"
#include "frame/CFrameRawY.h"
#include "image/DiscardStream.h"
#include "image/FileSizeLimit.h"
#include "quarlo/image.h"
#include "transform/PyramidFile.h"
#include "transform/PyramidTransform.h"

namespace quarlo {
namespace {

constexpr int kMostLevels = 5;
// No limit: far more than every bit plane of the largest frame needs, and
// the payload stops at its format limit first.
constexpr uint32_t kEveryPlane = COutBitBuffer::kChunkLimit;
// The smallest stream: a budget of 0 codes the stream header alone.
constexpr uint64_t kSmallestStream = 14;

void CheckImage(const Image& image) {
  const auto size = [&] { return std::to_string(image.width) + " x " + std::to_string(image.height); };
  if (image.width < 1 || image.height < 1 || image.width > 65535 || image.height > 65535) {
    throw QuarloError(ErrorKind::kBadInput, "image size " + size() + ": sides are 1..65535");
  }
  if (image.bitDepth < 1 || image.bitDepth > 16) {
    throw QuarloError(ErrorKind::kBadInput, "bit depth " + std::to_string(image.bitDepth) + " is outside 1..16");
  }
  const size_t pixels = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  if (image.samples.size() != pixels) {
    throw QuarloError(ErrorKind::kBadInput,
                      std::to_string(image.samples.size()) + " samples for an image of " + size() + " pixels");
  }
  const auto top = static_cast<uint16_t>((1u << image.bitDepth) - 1);
  const auto above = std::find_if(image.samples.begin(), image.samples.end(), [&](uint16_t v) { return v > top; });
  if (above != image.samples.end()) {
    const size_t i = static_cast<size_t>(above - image.samples.begin());
    throw QuarloError(ErrorKind::kBadInput, "sample " + std::to_string(*above) + " at column " +
                                                std::to_string(i % image.width) + ", row " +
                                                std::to_string(i / image.width) + " is above " + std::to_string(top) +
                                                " of " + std::to_string(image.bitDepth) + " bits");
  }
}

void CheckKind(int kind) {
  if (!IsCodingKind(kind)) {
    throw QuarloError(ErrorKind::kUsage, "coder kind " + std::to_string(kind) + " is not one of 0, 1, 6, 7, 8");
  }
}

// The layered kinds code one layer, all coefficients, all the budget: the
// layering the decoder decodes in full.
QualityLayers OneLayer() {
  QualityLayers layers;
  layers.coefPercent[0] = 100.0f;
  layers.bitPercent[0] = 100.0f;
  return layers;
}

uint32_t BudgetFor(std::optional<uint64_t> fileBytes) {
  if (!fileBytes) return kEveryPlane;
  if (*fileBytes < QrlHeader::kOverhead + kSmallestStream) {
    throw QuarloError(ErrorKind::kUsage, "a file of " + std::to_string(*fileBytes) + " bytes is below the " +
                                             std::to_string(QrlHeader::kOverhead + kSmallestStream) +
                                             " bytes of the smallest image file");
  }
  return BudgetForStreamBytes(*fileBytes - QrlHeader::kOverhead);
}

// The comp.dat payload of the pyramid, as quarlo would write it.
std::vector<uint8_t> CodePyramid(const std::vector<float>& pyramid, const PyramidGeometry& g, int kind,
                                 uint32_t budget) {
  CFrameDWT frame(g.paddedWidth, g.paddedHeight, static_cast<unsigned>(g.levels), kEncoderHeaderMean,
                  kEncoderHeaderTag);
  std::vector<uint8_t> bytes(pyramid.size() * 4);
  ToLittleEndian(pyramid, bytes.data());
  frame.LoadCoefficients(bytes.data(), bytes.size());
  frame.CheckCoefficients();
  COutBitBuffer payload;
  CFrameRawY unused(1, 1);  // the encoder takes one; no coder reads it
  const FileHandle console = OpenDiscardStream();
  CImageEnc encoder(payload, unused, nullptr, console.get());
  encoder.Encode(static_cast<int>(budget), frame, kind, OneLayer());
  return payload.FinishPayload();
}

}  // namespace

int DefaultLevels(int width, int height) {
  const int shorter = std::max(1, std::min(width, height));
  return std::clamp(FloorLog2(static_cast<uint32_t>(shorter)), 1, kMostLevels);
}

std::vector<uint8_t> EncodeImage(const Image& image, const ImageEncodeOptions& options) {
  CheckImage(image);
  CheckKind(options.kind);
  const std::optional<uint64_t> fileBytes = FileBytesOfRate(options.rate, image.width, image.height);
  const uint32_t budget = BudgetFor(fileBytes);
  const PyramidGeometry g =
      MakePyramidGeometry(image.width, image.height, options.levels.value_or(DefaultLevels(image.width, image.height)));
  QrlHeader header;
  header.width = image.width;
  header.height = image.height;
  header.bitDepth = image.bitDepth;
  header.levels = g.levels;
  header.levelShift = 1 << (image.bitDepth - 1);
  header.kind = options.kind;
  header.budget = budget;
  const std::vector<float> samples(image.samples.begin(), image.samples.end());
  std::vector<uint8_t> stream =
      CodePyramid(ForwardPyramid(samples, g, static_cast<float>(header.levelShift)), g, options.kind, budget);
  // The budget rule is exact for the zero-tree coders; a layered stream that
  // comes out longer is cut to fit, which keeps it a valid prefix.
  if (fileBytes && stream.size() + QrlHeader::kOverhead > *fileBytes) {
    stream.resize(*fileBytes - QrlHeader::kOverhead);
    header.prefix = true;
  }
  return AssembleQrlFile(header, stream);
}

}  // namespace quarlo
