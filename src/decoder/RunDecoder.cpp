// One decoder run: the stream and its budget in, the coefficients out.
#include "decoder/RunDecoder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "base/QuarloError.h"
#include "decoder/CImageDec.h"
#include "decoder/ChunkReader.h"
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

void WriteFrame(const CDecodedFrame& frame, const std::string& target) {
  CPendingFile pending(target);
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

}  // namespace

void RunDecoder(const DecodeRunOptions& options, std::FILE* out, std::FILE* err) {
  const ChunkPayload payload = ReadChunkFile(options.input);
  DecodeOptions decode;
  decode.bytes = options.bytes;
  decode.budget = options.budget;
  decode.reconstruction = options.reconstruction;
  if (!decode.budget) decode.budget = BudgetBeside(options.input, ParseStreamHeader(payload.bytes, options.input));
  const DecodeResult result = CImageDec(payload, options.input).Decode(decode);
  WriteFrame(*result.frame, options.output);
  const StreamHeader& h = result.header;
  std::fprintf(out, "%d x %d L=%d kind %d: %llu bytes read, %d bit planes completed\n", h.width, h.height, h.levels,
               h.kind, static_cast<unsigned long long>(result.bytesRead), result.planesCompleted);
  std::fflush(out);
  if (!result.note.empty()) std::fprintf(err, "quarlo-decode: %s: %s\n", options.input.c_str(), result.note.c_str());
}

}  // namespace quarlo
