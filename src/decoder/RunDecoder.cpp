// One decoder run: the stream and its budget in, the coefficients out.
#include "decoder/RunDecoder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/PrintableText.h"
#include "base/QuarloError.h"
#include "decoder/CImageDec.h"
#include "decoder/ChunkReader.h"
#include "decoder/DecodeMemory.h"
#include "decoder/StreamHeader.h"
#include "runfiles/CPendingFile.h"
#include "runfiles/RunParameters.h"

namespace quarlo {

namespace {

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
    throw QuarloError(ErrorKind::kBadParameters,
                      file + ": " + std::to_string(p.width) + " x " + std::to_string(p.height) +
                          " L=" + std::to_string(p.levels) + " does not describe the stream's " +
                          std::to_string(h.width) + " x " + std::to_string(h.height) +
                          " L=" + std::to_string(h.levels) + "; give the budget with --budget");
  }
  return p.budget;
}

void WriteFrame(const CDecodedFrame& frame, const std::string& target, const std::string& input) {
  CPendingFile pending(target);
  pending.CheckNotInput(input, ErrorKind::kUsage);
  pending.CheckReplaceable();
  std::FILE* file = std::fopen(pending.Path().c_str(), "wb");
  if (file == nullptr) {
    throw QuarloError(ErrorKind::kOutputFailed, target + ": cannot be created: " + std::strerror(errno));
  }
  try {
    frame.Write(file, target);
  } catch (...) {
    std::fclose(file);
    throw;
  }
  if (std::fflush(file) != 0 || std::fclose(file) != 0) {
    throw QuarloError(ErrorKind::kOutputFailed, target + ": cannot be written: " + std::strerror(errno));
  }
  pending.Commit();
}

// Refuses, before anything is allocated for it, a stream whose decoding may
// take more memory than the limit allows.
void CheckMemory(const StreamHeader& h, uint64_t payloadBytes, const DecodeRunOptions& options) {
  constexpr uint64_t kMB = uint64_t{1} << 20;
  const uint64_t limit = options.maxMemoryMB ? *options.maxMemoryMB * kMB : LargestLegalDecodeMemory();
  const uint64_t need = DecodeMemoryBound(h, payloadBytes);
  if (need <= limit) return;
  throw QuarloError(ErrorKind::kOutOfMemory,
                    options.input + ": decoding " + std::to_string(h.width) + " x " + std::to_string(h.height) +
                        " kind " + std::to_string(h.kind) + " from " + std::to_string(payloadBytes) +
                        " payload bytes may take " + std::to_string((need + kMB - 1) / kMB) +
                        " MB, above the limit of " + std::to_string(limit / kMB) + " MB (--max-memory)");
}

}  // namespace

void RunDecoder(const DecodeRunOptions& options, std::FILE* out, std::FILE* err) {
  const ChunkPayload payload = ReadChunkFile(options.input);
  const StreamHeader header = ParseStreamHeader(payload.bytes, options.input);
  CheckMemory(header,
              options.bytes ? std::min<uint64_t>(*options.bytes, payload.bytes.size()) : payload.bytes.size(),
              options);
  DecodeOptions decode;
  decode.bytes = options.bytes;
  decode.budget = options.budget;
  if (!decode.budget) decode.budget = BudgetBeside(options.input, header);
  const DecodeResult result = CImageDec(payload, options.input).Decode(decode);
  WriteFrame(*result.frame, options.output, options.input);
  const StreamHeader& h = result.header;
  // With the coefficients on standard output, the result line goes beside
  // the messages.
  std::fprintf(options.output == "-" ? err : out, "%d x %d L=%d kind %d: %llu bytes read, %d bit planes completed\n", h.width, h.height, h.levels,
               h.kind, static_cast<unsigned long long>(result.bytesRead), result.planesCompleted);
  std::fflush(out);
  // A stream from another writer decodes all the same, with a warning.
  const std::string foreign = ForeignHeaderFields(header);
  if (!foreign.empty()) {
    std::fprintf(err, "quarlo-decode: %s: warning: stream header %s\n", Printable(options.input).c_str(),
                 foreign.c_str());
  }
  if (!result.note.empty()) {
    std::fprintf(err, "quarlo-decode: %s: %s\n", Printable(options.input).c_str(), result.note.c_str());
  }
}

}  // namespace quarlo
