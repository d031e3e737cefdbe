// The quarlo-decode program: reads a comp.dat chunk, decodes it and writes
// the coefficients in the layout of inp.dat. Exit statuses: 0 decoded (also
// when a layered stream could be decoded only in part: a line on standard
// error says where and why), 2 usage error, 3 unreadable or invalid input
// (chunk, header, damaged stream, param.asc), 5 output not written, 7 out of
// memory.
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

// The largest payload a run with this budget writes: the coder stops once
// floor(BitsUsed / 8) reaches its start byte plus the budget, its last symbol
// and the flush add at most 4 bytes, the chunk 2 zero bytes. Proven for the
// zero-tree kinds only; the framelet coders' layer limits are not mirrored here.
std::optional<uint64_t> LongestPayload(const StreamHeader& h, int64_t budget) {
  if (HasLayerFields(h.kind)) return std::nullopt;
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
    throw QuarloError(file + ": " + std::to_string(p.width) + " x " + std::to_string(p.height) + " L=" +
                      std::to_string(p.levels) + " does not describe the stream's " + std::to_string(h.width) +
                      " x " + std::to_string(h.height) + " L=" + std::to_string(h.levels) +
                      "; give the budget with --budget");
  }
  const std::optional<uint64_t> longest = LongestPayload(h, p.budget);
  if (longest && payload.declaredLength > *longest) {
    throw QuarloError(file + ": budget " + std::to_string(p.budget) + " allows a payload of at most " +
                      std::to_string(*longest) + " bytes, but " + input + " holds " +
                      std::to_string(payload.declaredLength) + "; give the budget with --budget");
  }
  return p.budget;
}

// One line when the input is not all there or --bytes asks for more than it
// holds; empty otherwise.
std::string InputWarning(const DecodeCommandLine& line, const ChunkPayload& payload) {
  const uint64_t held = payload.bytes.size();
  if (held < payload.declaredLength) {
    return "cut at " + std::to_string(held + 4) + " of " + std::to_string(payload.declaredLength + 4) +
           " bytes: decoding the prefix";
  }
  if (line.bytes && *line.bytes > held) {
    return "--bytes " + std::to_string(*line.bytes) + " is beyond the payload's " + std::to_string(held) +
           " bytes: decoding all of them";
  }
  return "";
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

// Notes of a successful run share its one line on standard error.
void AddNote(std::string& notes, const std::string& note) {
  if (note.empty()) return;
  notes += (notes.empty() ? "" : "; ") + note;
}

int Run(const DecodeCommandLine& line) {
  int stage = kDecodeBadInput;
  try {
    const ChunkPayload payload = ReadChunkFile(line.input);
    std::string notes = InputWarning(line, payload);
    const std::string name =
        payload.bytes.size() < payload.declaredLength ? line.input + " (" + notes.substr(0, notes.find(':')) + ")"
                                                      : line.input;
    DecodeOptions options;
    options.bytes = line.bytes;
    options.budget = line.budget;
    if (!options.budget) {
      options.budget = BudgetBeside(line.input, payload, ParseStreamHeader(payload.bytes, name));
      if (options.budget) AddNote(notes, "budget " + std::to_string(*options.budget) + " from " + Folder(line.input) + "param.asc");
    }
    const DecodeResult result = CImageDec(payload, name).Decode(options);
    AddNote(notes, result.note);
    stage = kDecodeOutputFailed;
    WriteFrame(*result.frame, line.output);
    const StreamHeader& h = result.header;
    std::printf("%d x %d L=%d kind %d: %llu bytes read, %d bit planes completed\n", h.width, h.height, h.levels,
                h.kind, static_cast<unsigned long long>(result.bytesRead), result.planesCompleted);
    std::fflush(stdout);
    if (!notes.empty()) std::fprintf(stderr, "quarlo-decode: %s: %s\n", line.input.c_str(), notes.c_str());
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
