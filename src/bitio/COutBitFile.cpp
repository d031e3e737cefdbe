// The output file: one length-prefixed chunk written by Finish.
#include "bitio/COutBitFile.h"

#include <cassert>
#include <cerrno>
#include <cstring>

#include "base/QuarloError.h"

namespace quarlo {

namespace {

std::string SystemReason() { return std::strerror(errno); }

}  // namespace

COutBitFile::COutBitFile(const std::string& fileNameIn, uint32_t payloadLimit)
    : COutBitBuffer(payloadLimit), fileName(fileNameIn) {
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
  const uint32_t n = static_cast<uint32_t>(payload.size());
  bool written = true;
  if (n != 0) {
    const uint8_t length[4] = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n >> 16),
                               static_cast<uint8_t>(n >> 24)};
    written = std::fwrite(length, 1, sizeof length, file) == sizeof length &&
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
