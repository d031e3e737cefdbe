// Header fields and state of an image file, and trimming it.
#include "image/ImageFileInfo.h"

#include "base/QuarloError.h"
#include "image/FileSizeLimit.h"

namespace quarlo {

// The public states are the container's, in the same order.
static_assert(static_cast<int>(ImageInfo::State::kWhole) == static_cast<int>(QrlFileView::State::kWhole) &&
              static_cast<int>(ImageInfo::State::kCut) == static_cast<int>(QrlFileView::State::kCut) &&
              static_cast<int>(ImageInfo::State::kDamaged) == static_cast<int>(QrlFileView::State::kDamaged));

// Describes the file as parsed, before any rate limit: DecodeImage passes the full view here, not
// the shortened one. A damaged view is reported through state and problem instead of an exception.
ImageInfo InfoOf(const QrlFileView& view) {
  const QrlHeader& h = view.header;
  ImageInfo info;
  info.width = h.width;
  info.height = h.height;
  info.bitDepth = h.bitDepth;
  info.levels = h.levels;
  info.kind = h.kind;
  info.levelShift = h.levelShift;
  info.budget = h.budget;
  info.fileBytes = view.fileSize;
  // The size by the header, whereas fileBytes is the size found.
  info.wholeBytes = h.FileSize();
  info.streamBytes = view.stream.size();
  info.trimmed = h.prefix;
  // The cast relies on the static_assert above; a state added to one enum must go at the same
  // place in the other.
  info.state = static_cast<ImageInfo::State>(view.state);
  info.problem = view.problem;
  return info;
}

ImageInfo ReadImageInfo(std::span<const uint8_t> file, const std::string& name) {
  return InfoOf(ParseQrlFile(file, name));
}

std::vector<uint8_t> TrimImage(std::span<const uint8_t> file, const ImageRate& rate, const std::string& name) {
  const QrlFileView view = ParseQrlFile(file, name);
  // Damaged input stops here because assembling it again would put new CRCs over the damaged
  // bytes.
  if (view.state == QrlFileView::State::kDamaged) throw QuarloError(ErrorKind::kBadInput, name + ": " + view.problem);
  const std::optional<uint64_t> fileBytes = FileBytesOfRate(rate, view.header.width, view.header.height);
  if (!fileBytes)
    throw QuarloError(ErrorKind::kUsage, "trimming needs a size: a rate in bits per pixel or a number of bytes");
  const LimitedFile limited = LimitToFileBytes(view, *fileBytes, name);
  // The limit never lengthens a stream, so equal sizes mean that nothing was removed.
  const bool kept = limited.stream.size() == view.stream.size();
  if (kept && view.state == QrlFileView::State::kWhole) return {file.begin(), file.end()};
  // A cut file becomes a whole one of the prefix it holds.
  QrlHeader header = limited.header;
  // LimitToFileBytes sets this only when it shortens the stream. A cut file that already fits
  // arrives without it, and DecodeImage would then read its stream as one that ends with the
  // encoder's flush.
  header.prefix = true;
  return AssembleQrlFile(header, limited.stream);
}

}  // namespace quarlo
