// The quarlo-decode program: reads a comp.dat chunk, decodes it and writes
// the coefficients in the layout of inp.dat. Exit statuses: 0 decoded (also
// when a layered stream could be decoded only in part: a line on standard
// error says where and why), 2 usage error, 3 unreadable or invalid input
// (chunk, header, damaged stream, param.asc), 5 output not written, 7 out of
// memory.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "app/CPendingFile.h"
#include "app/RunParameters.h"
#include "base/QuarloError.h"
#include "decoder/CImageDec.h"
#include "decoder/ChunkReader.h"
#include "decoder/DecodeCommandLine.h"
#include "decoder/DecodeMemory.h"
#include "decoder/StreamHeader.h"

namespace {

using namespace quarlo;

enum DecodeExit : int {
  kDecodeSuccess = 0,
  kDecodeUsage = 2,
  kDecodeBadInput = 3,
  kDecodeOutputFailed = 5,
  kDecodeOutOfMemory = 7,
};

// Failure of one step, with the exit status it maps to.
struct StepFailure {
  int status;
  std::string message;
};

std::string Folder(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The budget of a param.asc beside the input, when there is one. It must
// describe the stream's frame, or it belongs to another run.
std::optional<int64_t> BudgetBeside(const std::string& input, const StreamHeader& h) {
  const std::string file = Folder(input) + "param.asc";
  struct stat info {};
  if (stat(file.c_str(), &info) != 0) return std::nullopt;
  const RunParameters p = ReadRunParameters(file);
  if (p.width != h.width || p.height != h.height || p.levels != h.levels) {
    throw QuarloError(file + ": " + std::to_string(p.width) + " x " + std::to_string(p.height) + " L=" +
                      std::to_string(p.levels) + " does not describe the stream's " + std::to_string(h.width) +
                      " x " + std::to_string(h.height) + " L=" + std::to_string(h.levels) +
                      "; give the budget with --budget");
  }
  return p.budget;
}

void WriteFrame(const CDecodedFrame& frame, const std::string& target) {
  CPendingFile pending(target);
  pending.CheckReplaceable();
  std::FILE* file = std::fopen(pending.Path().c_str(), "wb");
  if (file == nullptr) throw QuarloError(target + ": cannot be created: " + std::strerror(errno));
  try {
    frame.Write(file, target);
  } catch (...) {
    std::fclose(file);
    throw;
  }
  if (std::fflush(file) != 0 || std::fclose(file) != 0) {
    throw QuarloError(target + ": cannot be written: " + std::strerror(errno));
  }
  pending.Commit();
}

// Refuses, before anything is allocated for it, a stream whose decoding may
// take more memory than the limit allows.
void CheckMemory(const StreamHeader& h, uint64_t payloadBytes, const DecodeCommandLine& line) {
  constexpr uint64_t kMB = uint64_t{1} << 20;
  const uint64_t limit = line.maxMemoryMB ? *line.maxMemoryMB * kMB : LargestLegalDecodeMemory();
  const uint64_t need = DecodeMemoryBound(h, payloadBytes);
  if (need <= limit) return;
  throw QuarloError(line.input + ": decoding " + std::to_string(h.width) + " x " + std::to_string(h.height) +
                    " kind " + std::to_string(h.kind) + " from " + std::to_string(payloadBytes) +
                    " payload bytes may take " + std::to_string((need + kMB - 1) / kMB) +
                    " MB, above the limit of " + std::to_string(limit / kMB) + " MB (--max-memory)");
}

int Run(const DecodeCommandLine& line) {
  int stage = kDecodeBadInput;
  try {
    const ChunkPayload payload = ReadChunkFile(line.input);
    const StreamHeader header = ParseStreamHeader(payload.bytes, line.input);
    stage = kDecodeOutOfMemory;
    CheckMemory(header, line.bytes ? std::min<uint64_t>(*line.bytes, payload.bytes.size()) : payload.bytes.size(),
                line);
    stage = kDecodeBadInput;
    DecodeOptions options;
    options.bytes = line.bytes;
    options.budget = line.budget;
    if (!options.budget) options.budget = BudgetBeside(line.input, header);
    const DecodeResult result = CImageDec(payload, line.input).Decode(options);
    stage = kDecodeOutputFailed;
    WriteFrame(*result.frame, line.output);
    const StreamHeader& h = result.header;
    std::printf("%d x %d L=%d kind %d: %llu bytes read, %d bit planes completed\n", h.width, h.height, h.levels,
                h.kind, static_cast<unsigned long long>(result.bytesRead), result.planesCompleted);
    std::fflush(stdout);
    // A stream from another writer decodes all the same, with a warning.
    const std::string foreign = ForeignHeaderFields(header);
    if (!foreign.empty()) {
      std::fprintf(stderr, "quarlo-decode: %s: warning: stream header %s\n", line.input.c_str(), foreign.c_str());
    }
    if (!result.note.empty()) std::fprintf(stderr, "quarlo-decode: %s: %s\n", line.input.c_str(), result.note.c_str());
    return kDecodeSuccess;
  } catch (const QuarloError& e) {
    std::fprintf(stderr, "quarlo-decode: %s\n", e.what());
    return stage;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const DecodeCommandLine line =
      ParseDecodeCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  switch (line.action) {
    case DecodeCommandLine::kHelp:
      std::fputs(kDecodeHelpText, stdout);
      return kDecodeSuccess;
    case DecodeCommandLine::kUsageError:
      std::fprintf(stderr, "quarlo-decode: %s; %s\n", line.error.c_str(), kDecodeUsageLine);
      return kDecodeUsage;
    case DecodeCommandLine::kRun:
      break;
  }
  try {
    return Run(line);
  } catch (const std::bad_alloc&) {
    std::fputs("quarlo-decode: out of memory\n", stderr);
    return kDecodeOutOfMemory;
  }
}
