// Outputs written under a temporary name and moved into place when complete.
#include "runfiles/PendingWrite.h"

#include <cerrno>
#include <cstring>
#include <deque>

#include "base/QuarloError.h"
#include "runfiles/CPendingFile.h"
#include "runfiles/TemporaryRegistry.h"

namespace quarlo {

namespace {

// Reads errno, so it must be called straight after the failing call, before anything else can
// change it.
[[noreturn]] void WriteFailed(const std::string& target, const char* what) {
  throw QuarloError(ErrorKind::kOutputFailed, target + ": " + what + ": " + std::strerror(errno));
}

void WriteInto(const CPendingFile& pending, const FileWriter& write) {
  std::FILE* file = std::fopen(pending.Path().c_str(), "wb");
  if (file == nullptr) WriteFailed(pending.Target(), "cannot be created");
  try {
    write(file, pending.Target());
  } catch (...) {
    // The stream is closed here, while the temporary itself goes when the caller's CPendingFile is
    // destroyed during unwinding.
    std::fclose(file);
    throw;
  }
  if (std::fflush(file) != 0 || std::fclose(file) != 0) WriteFailed(pending.Target(), "cannot be written");
}

}  // namespace

void WritePendingFiles(const std::vector<PendingOutput>& outputs, const std::vector<std::string>& inputs) {
  // A deque, as a CPendingFile neither copies nor moves.
  std::deque<CPendingFile> pending;
  // Creates every temporary before any writer runs, so an unusable folder fails the run before
  // content is produced.
  for (const PendingOutput& output : outputs) pending.emplace_back(output.target);
  // Must precede the writing, because an in-place target is opened directly and has no temporary
  // to shield an input.
  for (const CPendingFile& file : pending) {
    for (const std::string& input : inputs) file.CheckNotInput(input, ErrorKind::kUsage);
  }
  for (size_t i = 0; i < outputs.size(); ++i) WriteInto(pending[i], outputs[i].write);
  // Renames are not undone, so with three outputs a directory as the third target must be found
  // before the first moves.
  for (const CPendingFile& file : pending) file.CheckReplaceable();
  const CHeldSignals held;
  for (CPendingFile& file : pending) file.Commit();
}

void WritePendingFile(const std::string& target, const std::vector<std::string>& inputs, const FileWriter& write) {
  WritePendingFiles({{target, write}}, inputs);
}

}  // namespace quarlo
