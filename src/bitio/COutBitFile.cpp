// The output file: one length-prefixed chunk written by Finish.
#include "bitio/COutBitFile.h"

#include <array>
#include <cassert>
#include <cerrno>
#include <cstring>
#include <utility>

#include "base/QuarloError.h"

namespace quarlo {

namespace {

std::string SystemReason() { return std::strerror(errno); }

}  // namespace

COutBitFile::COutBitFile(std::string fileNameIn, uint32_t payloadLimit)
    : COutBitBuffer(payloadLimit), fileName(std::move(fileNameIn)) {
  file = std::fopen(fileName.c_str(), "wb");
  if (file == nullptr)
    throw QuarloError(ErrorKind::kOutputFailed, fileName + ": cannot create the output file: " + SystemReason());
}

COutBitFile::~COutBitFile() {
  if (file != nullptr) std::fclose(file);
}

void COutBitFile::Finish() {
  assert(file != nullptr && "Finish is called once");
  const std::vector<uint8_t>& payload = FinishPayload();
  const auto n = static_cast<uint32_t>(payload.size());
  bool written = true;
  if (n != 0) {
    const std::array<uint8_t, 4> length = ChunkLengthField(n);
    written = std::fwrite(length.data(), 1, length.size(), file) == length.size() &&
              std::fwrite(payload.data(), 1, n, file) == n;
  }
  // The buffered bytes may reach the disk only here, so flush and close are
  // checked as strictly as the writes.
  written = written && std::fflush(file) == 0;
  const int savedErrno = errno;
  const bool closed = std::fclose(file) == 0;
  file = nullptr;
  if (!written || !closed) {
    if (!written) errno = savedErrno;
    throw QuarloError(ErrorKind::kOutputFailed, fileName + ": cannot write the output file: " + SystemReason());
  }
}

}  // namespace quarlo
