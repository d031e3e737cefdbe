// An image file seen as cut to a size: what trimming keeps and decoding at a
// rate reads, one rule for both so that they agree.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "container/QrlFile.h"
#include "quarlo/image.h"

namespace quarlo {

// The whole-file size a rate asks for, nothing for no limit. pixels is the
// image's. Throws QuarloError when both limits are given or the rate is not a
// positive number.
std::optional<uint64_t> FileBytesOfRate(const ImageRate& rate, int width, int height);

// The largest budget whose stream, written by the default coder, never takes
// more than streamBytes; 0 below the smallest stream.
uint32_t BudgetForStreamBytes(uint64_t streamBytes);

struct LimitedFile {
  QrlHeader header;                 // budget lowered to what the size allows, prefix set when cut
  std::span<const uint8_t> stream;  // what of the stream the size keeps
};

// view's stream cut to fit a file of fileBytes (the header and both CRCs
// counted), with the budget such a size allows; unchanged when what the view
// holds fits. Throws QuarloError naming name when fileBytes is below the
// header and CRCs.
LimitedFile LimitToFileBytes(const QrlFileView& view, uint64_t fileBytes, const std::string& name);

}  // namespace quarlo
