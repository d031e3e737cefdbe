// Image file to image: the stream the file (or its limit) keeps decoded by
// the coefficient decoder of its kind (decoder/), the inverse pyramid
// (transform/), samples rounded and clipped to the original depth.
#include <algorithm>
#include <cmath>

#include "base/QuarloError.h"
#include "container/QrlFile.h"
#include "decoder/CImageDec.h"
#include "decoder/Kind8Reconstruction.h"
#include "decoder/StreamHeader.h"
#include "format/CoderKind.h"
#include "image/FileSizeLimit.h"
#include "image/ImageFileInfo.h"
#include "quarlo/image.h"
#include "transform/PyramidTransform.h"

namespace quarlo {
namespace {

// Bytes of the stream header of a one-layer stream of this kind: below
// them the stream holds nothing of the image.
size_t StreamHeaderBytes(int kind) { return HasLayerFields(kind) ? 11 : 10; }

void CheckFrame(const StreamHeader& s, const PyramidGeometry& g, int kind, const std::string& name) {
  if (s.width != g.paddedWidth || s.height != g.paddedHeight || s.levels != g.levels || s.kind != kind) {
    throw QuarloError(ErrorKind::kBadInput, name + ": damaged: the stream codes a " + std::to_string(s.width) + " x " +
                                                std::to_string(s.height) + " frame of " + std::to_string(s.levels) +
                                                " levels with kind " + std::to_string(s.kind) + ", the header says " +
                                                std::to_string(g.paddedWidth) + " x " + std::to_string(g.paddedHeight) +
                                                ", " + std::to_string(g.levels) + " levels, kind " +
                                                std::to_string(kind));
  }
}

Kind8Reconstruction ReconstructionOf(const std::string& rule) {
  if (rule.empty()) return kDefaultKind8Reconstruction;
  const std::optional<Kind8Reconstruction> parsed = ParseKind8Reconstruction(rule);
  if (!parsed) {
    throw QuarloError(ErrorKind::kUsage, "reconstruction '" + rule + "' is not one of fixed, adaptive, middle");
  }
  return *parsed;
}

// The pyramid the stream gives; all zero when it holds less than its header.
std::vector<float> DecodePyramid(const LimitedFile& file, bool whole, const PyramidGeometry& g,
                                 Kind8Reconstruction rule, const std::string& name, std::string& note) {
  const size_t n = static_cast<size_t>(g.paddedWidth) * static_cast<size_t>(g.paddedHeight);
  // NOLINTNEXTLINE(modernize-return-braced-init-list): braces would make the two-element list {n, 0}.
  if (file.stream.size() < StreamHeaderBytes(file.header.kind)) return std::vector<float>(n, 0.0f);
  ChunkPayload payload;
  payload.bytes.assign(file.stream.begin(), file.stream.end());
  // Only a whole stream ends with the encoder's flush, which tells the
  // decoder where coding stopped; a prefix is read up to its end.
  payload.declaredLength = file.header.streamLength;
  payload.prefix = !whole;
  // The stream's frame must be the file's before any of it is decoded: the
  // file's header, under its CRC, bounds what decoding may cost.
  CheckFrame(ParseStreamHeader(payload.bytes, name), g, file.header.kind, name);
  DecodeOptions options;
  options.budget = file.header.budget;
  options.reconstruction = rule;
  const DecodeResult result = CImageDec(payload, name).Decode(options);
  note = result.note;
  // Allocated only now: a file whose stream is damaged costs no frame of the
  // size its header claims.
  std::vector<float> pyramid(n);
  for (size_t i = 0; i < n; ++i) pyramid[i] = (*result.frame)[i];
  return pyramid;
}

std::vector<uint16_t> ToSamples(const std::vector<float>& plane, int bitDepth) {
  const auto top = static_cast<float>((1 << bitDepth) - 1);
  std::vector<uint16_t> samples(plane.size());
  std::transform(plane.begin(), plane.end(), samples.begin(), [top](float v) {
    return std::isnan(v) ? uint16_t{0} : static_cast<uint16_t>(std::floor(std::clamp(v, 0.0f, top) + 0.5f));
  });
  return samples;
}

std::string Joined(const std::string& a, const std::string& b) { return a.empty() ? b : b.empty() ? a : a + "; " + b; }

}  // namespace

DecodedImage DecodeImage(std::span<const uint8_t> file, const ImageDecodeOptions& options, const std::string& name) {
  const Kind8Reconstruction rule = ReconstructionOf(options.reconstruction);
  const QrlFileView view = ParseQrlFile(file, name);
  if (view.state == QrlFileView::State::kDamaged && !options.force) {
    throw QuarloError(ErrorKind::kBadInput, name + ": " + view.problem + " (force decodes it anyway)");
  }
  const QrlHeader& h = view.header;
  const std::optional<uint64_t> fileBytes = FileBytesOfRate(options.rate, h.width, h.height);
  const LimitedFile limited =
      fileBytes ? LimitToFileBytes(view, *fileBytes, name) : LimitedFile{view.header, view.stream};
  const bool whole = view.state != QrlFileView::State::kCut && !limited.header.prefix;
  const PyramidGeometry g = MakePyramidGeometry(h.width, h.height, h.levels);
  DecodedImage decoded;
  std::string note;
  const std::vector<float> plane =
      InversePyramid(DecodePyramid(limited, whole, g, rule, name, note), g, static_cast<float>(h.levelShift));
  decoded.image = {h.width, h.height, h.bitDepth, ToSamples(plane, h.bitDepth)};
  decoded.info = InfoOf(view);
  decoded.fileBytesUsed = std::min<uint64_t>(view.fileSize, fileBytes.value_or(view.fileSize));
  decoded.warning = Joined(view.problem, note);
  return decoded;
}

}  // namespace quarlo
