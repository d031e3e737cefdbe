// Budget and stream length for a whole-file size.
#include "image/FileSizeLimit.h"

#include <algorithm>

#include "base/QuarloError.h"
#include "transform/StreamBudget.h"

namespace quarlo {

// Neither limit set gives an empty optional, which TrimImage refuses and the encoder and decoder
// take as no limit.
std::optional<uint64_t> FileBytesOfRate(const ImageRate& rate, int width, int height) {
  if (rate.bitsPerPixel && rate.fileBytes) {
    throw QuarloError(ErrorKind::kUsage,
                      "a rate in bits per pixel and a size in bytes were both given; give one of them");
  }
  if (rate.bitsPerPixel) return static_cast<uint64_t>(FileBytesForRate(*rate.bitsPerPixel, width, height));
  return rate.fileBytes;
}

uint32_t BudgetForStreamBytes(uint64_t streamBytes) {
  // The stream is a comp.dat payload; that file adds a 4-byte length.
  const uint64_t chunkFile = streamBytes + 4;
  // Tested on the size with the 4 length bytes added, so BudgetForFileBytes is reached only from
  // the smallest stream file up.
  if (chunkFile < static_cast<uint64_t>(kSmallestStreamFile)) return 0;
  // Sizes above INT32_MAX all get the budget of INT32_MAX.
  return static_cast<uint32_t>(BudgetForFileBytes(static_cast<int64_t>(std::min<uint64_t>(chunkFile, INT32_MAX))));
}

LimitedFile LimitToFileBytes(const QrlFileView& view, uint64_t fileBytes, const std::string& name) {
  // This also keeps the subtraction for keep below from wrapping around; a size of exactly the
  // overhead passes and keeps no stream byte.
  if (fileBytes < QrlHeader::kOverhead) {
    throw QuarloError(ErrorKind::kUsage, name + ": a size of " + std::to_string(fileBytes) + " bytes is below the " +
                                             std::to_string(QrlHeader::kOverhead) +
                                             " bytes of the header and the CRCs");
  }
  // The stream stays a span into the caller's file bytes, so they must outlive the result.
  LimitedFile limited{view.header, view.stream};
  const uint64_t keep = fileBytes - QrlHeader::kOverhead;
  if (keep >= view.stream.size()) return limited;
  limited.stream = view.stream.first(static_cast<size_t>(keep));
  // A limit can only lower the budget: a file already coded with a smaller one keeps it.
  limited.header.budget = std::min(view.header.budget, BudgetForStreamBytes(keep));
  limited.header.prefix = true;
  return limited;
}

}  // namespace quarlo
