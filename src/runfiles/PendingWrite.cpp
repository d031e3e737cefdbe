// Outputs written under a temporary name and moved into place when complete.
#include "runfiles/PendingWrite.h"

#include <cerrno>
#include <cstring>

#include "base/QuarloError.h"
#include "runfiles/CPendingFile.h"

namespace quarlo {

namespace {

[[noreturn]] void WriteFailed(const std::string& target, const char* what) {
  throw QuarloError(ErrorKind::kOutputFailed, target + ": " + what + ": " + std::strerror(errno));
}

}  // namespace

void WritePendingFile(const std::string& target, const std::vector<std::string>& inputs, const FileWriter& write) {
  CPendingFile pending(target);
  for (const std::string& input : inputs) pending.CheckNotInput(input, ErrorKind::kUsage);
  pending.CheckReplaceable();
  std::FILE* file = std::fopen(pending.Path().c_str(), "wb");
  if (file == nullptr) WriteFailed(target, "cannot be created");
  try {
    write(file, target);
  } catch (...) {
    std::fclose(file);
    throw;
  }
  if (std::fflush(file) != 0 || std::fclose(file) != 0) WriteFailed(target, "cannot be written");
  pending.Commit();
}

}  // namespace quarlo
