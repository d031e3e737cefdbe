// The decoded coefficient image and its inp.dat-format writer.
#include "decoder/CDecodedFrame.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

#include "base/QuarloError.h"

namespace quarlo {

CDecodedFrame::CDecodedFrame(int widthIn, int heightIn) : width(widthIn), height(heightIn) {
  assert(width > 0 && height > 0);
  values.reset(static_cast<float*>(std::calloc(Size(), sizeof(float))));
  if (!values) throw std::bad_alloc();
}

void CDecodedFrame::Write(std::FILE* file, const std::string& fileName) const {
  // One row at a time through a byte buffer, so the byte order does not
  // depend on the host's.
  std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const auto bits = std::bit_cast<uint32_t>(At(x, y));
      uint8_t* out = &row[static_cast<size_t>(x) * 4];
      out[0] = static_cast<uint8_t>(bits);
      out[1] = static_cast<uint8_t>(bits >> 8);
      out[2] = static_cast<uint8_t>(bits >> 16);
      out[3] = static_cast<uint8_t>(bits >> 24);
    }
    if (std::fwrite(row.data(), 1, row.size(), file) != row.size()) {
      throw QuarloError(ErrorKind::kOutputFailed, fileName + ": cannot be written: " + std::strerror(errno));
    }
  }
}

}  // namespace quarlo
