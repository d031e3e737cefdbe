// One decoder run: the stream and its budget in, the coefficients out.
#include "decoder/RunDecoder.h"

#include <sys/stat.h>

#include <algorithm>

#include "base/PrintableText.h"
#include "base/QuarloError.h"
#include "decoder/CImageDec.h"
#include "decoder/ChunkReader.h"
#include "decoder/DecodeMemory.h"
#include "decoder/StreamHeader.h"
#include "format/CoderKind.h"
#include "runfiles/PendingWrite.h"
#include "runfiles/RunParameters.h"

namespace quarlo {

namespace {

std::string Folder(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The largest payload a run with this budget writes: the coder stops once
// floor(BitsUsed / 8) reaches its start byte plus the budget, its last symbol
// and the flush add at most 4 bytes, the chunk 2 zero bytes. Proven for the
// zero-tree kinds only; the framelet coders' layer limits are not mirrored here.
std::optional<uint64_t> LongestPayload(const StreamHeader& h, int64_t budget) {
  if (h.kind != kKindZeroTree && h.kind != kKindSetPartition && h.kind != kKindContextSets) return std::nullopt;
  return static_cast<uint64_t>((h.BitCount() + 2) / 8 + budget + 6);
}

// The budget of a param.asc beside the input, when there is one. It must
// describe the stream's frame and allow the stream's length, or it belongs to
// another run.
std::optional<int64_t> BudgetBeside(const std::string& input, const ChunkPayload& payload, const StreamHeader& h) {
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
  const std::optional<uint64_t> longest = LongestPayload(h, p.budget);
  if (longest && payload.declaredLength > *longest) {
    throw QuarloError(ErrorKind::kBadParameters,
                      file + ": budget " + std::to_string(p.budget) + " allows a payload of at most " +
                          std::to_string(*longest) + " bytes, but " + input + " holds " +
                          std::to_string(payload.declaredLength) + "; give the budget with --budget");
  }
  return p.budget;
}

// One note when the input is not all there or --bytes asks for more than it
// holds; empty otherwise.
std::string InputNote(const DecodeRunOptions& options, const ChunkPayload& payload) {
  const uint64_t held = payload.bytes.size();
  if (held < payload.declaredLength) return CutNote(payload);
  if (options.bytes && *options.bytes > held) {
    return "--bytes " + std::to_string(*options.bytes) + " is beyond the payload's " + std::to_string(held) +
           " bytes: decoding all of them";
  }
  return "";
}

// Notes of a successful run share its one line on standard error.
void AddNote(std::string& notes, const std::string& note) {
  if (note.empty()) return;
  notes += (notes.empty() ? "" : "; ") + note;
}

void WriteFrame(const CDecodedFrame& frame, const std::string& target, const std::string& input) {
  WritePendingFile(target, {input}, [&](std::FILE* file, const std::string& name) { frame.Write(file, name); });
}

// Refuses, before anything is allocated for it, a stream whose decoding may
// take more memory than the limit allows.
void CheckMemory(const StreamHeader& h, uint64_t payloadBytes, const DecodeRunOptions& options) {
  constexpr uint64_t kMB = uint64_t{1} << 20;
  const uint64_t limit = options.maxMemoryMB ? *options.maxMemoryMB * kMB : LargestLegalDecodeMemory();
  const uint64_t need = DecodeMemoryBound(h, payloadBytes);
  if (need <= limit) return;
  throw QuarloError(ErrorKind::kOutOfMemory, options.input + ": decoding " + std::to_string(h.width) + " x " +
                                                 std::to_string(h.height) + " kind " + std::to_string(h.kind) +
                                                 " from " + std::to_string(payloadBytes) + " payload bytes may take " +
                                                 std::to_string((need + kMB - 1) / kMB) + " MB, above the limit of " +
                                                 std::to_string(limit / kMB) + " MB (--max-memory)");
}

}  // namespace

void RunDecoder(const DecodeRunOptions& options, std::FILE* out, std::FILE* err) {
  const ChunkPayload payload = ReadChunkFile(options.input);
  std::string notes = InputNote(options, payload);
  // Errors in a cut file say so: its end is where the data stop.
  const std::string name = payload.bytes.size() < payload.declaredLength
                               ? options.input + " (" + notes.substr(0, notes.find(':')) + ")"
                               : options.input;
  const StreamHeader header = ParseStreamHeader(payload.bytes, name);
  // A stream from another writer decodes all the same, with a warning.
  const std::string foreign = ForeignHeaderFields(header);
  if (!foreign.empty()) AddNote(notes, "warning: stream header " + foreign);
  CheckMemory(header, options.bytes ? std::min<uint64_t>(*options.bytes, payload.bytes.size()) : payload.bytes.size(),
              options);
  DecodeOptions decode;
  decode.bytes = options.bytes;
  decode.budget = options.budget;
  decode.reconstruction = options.reconstruction;
  if (!decode.budget) {
    decode.budget = BudgetBeside(options.input, payload, header);
    if (decode.budget)
      AddNote(notes, "budget " + std::to_string(*decode.budget) + " from " + Folder(options.input) + "param.asc");
  }
  const DecodeResult result = CImageDec(payload, name).Decode(decode);
  AddNote(notes, result.note);
  WriteFrame(*result.frame, options.output, options.input);
  const StreamHeader& h = result.header;
  // With the coefficients on standard output, the result line goes beside
  // the messages.
  std::fprintf(options.output == "-" ? err : out, "%d x %d L=%d kind %d: %llu bytes read, %d bit planes completed\n",
               h.width, h.height, h.levels, h.kind, static_cast<unsigned long long>(result.bytesRead),
               result.planesCompleted);
  std::fflush(out);
  if (!notes.empty()) std::fprintf(err, "quarlo-decode: %s: %s\n", Printable(options.input).c_str(), notes.c_str());
}

}  // namespace quarlo
