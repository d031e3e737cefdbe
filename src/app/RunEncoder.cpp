// One encoder run: run files in, outputs moved into place only on success.
#include "app/RunEncoder.h"

#include <cerrno>
#include <cstring>
#include <future>
#include <optional>
#include <string>
#include <utility>

#include "app/CImageEnc.h"
#include "app/QualityLayers.h"
#include "base/QuarloError.h"
#include "bitio/COutBitFile.h"
#include "format/CoderKind.h"
#include "format/StreamHeaderFields.h"
#include "frame/CFrameDWT.h"
#include "frame/CFrameRawY.h"
#include "frame/TextFileWriter.h"
#include "runfiles/CPendingFile.h"
#include "runfiles/RunParameters.h"
#include "runfiles/TemporaryRegistry.h"

namespace quarlo {

namespace {

const char* const kParameterFile = "param.asc";
const char* const kInputFile = "inp.dat";
const char* const kStreamFile = "comp.dat";
const char* const kDumpFile = "_temp.in.txt";

// Runs step, putting context before the message of a library error where
// the error cannot know it.
template <class Step>
auto WithContext(const std::string& context, Step&& step) -> decltype(step()) {
  try {
    return std::forward<Step>(step)();
  } catch (const QuarloError& e) {
    throw QuarloError(e.Kind(), context + e.what());
  }
}

// Whether the kind's coder leaves the frame's values as they are, so that the
// dump can be written from them while it codes.
bool CoderKeepsFrame(int kind) {
  return kind == kKindZeroTree || kind == kKindSetPartition || kind == kKindContextSets;
}

// dump is null when the text dump is not wanted. Beside a coder that keeps
// the frame it is written on a thread of its own, off the coder's path.
void EncodeFiles(const RunParameters& p, const RunOptions& options, CPendingFile& stream, CPendingFile* dump,
                 std::FILE* in, std::FILE* out, std::FILE* err) {
  const int kind = options.kind;
  COutBitFile bits(stream.Path(), options.payloadLimit);
  CFrameDWT frame(p.width, p.height, static_cast<unsigned>(p.levels), kEncoderHeaderMean, kEncoderHeaderTag);
  frame.LoadCoefficients(kInputFile);
  WithContext(std::string(kInputFile) + ": ", [&] { frame.CheckCoefficients(); });
  // Declared after the frame: an early exit waits for the dump before the
  // frame and its file go.
  std::optional<TextFileWriter> dumpFile;
  std::future<void> dumping;
  if (dump != nullptr && CoderKeepsFrame(kind)) {
    // Opened before the thread starts: an ending signal's handler removes
    // the temporaries, and a thread still opening one by name beside it
    // would make the file anew.
    dumpFile.emplace(dump->Path());
    dumping = std::async(std::launch::async, [&frame, &dumpFile] { frame.DumpText(*dumpFile, false, false); });
  } else if (dump != nullptr) {
    frame.DumpText(dump->Path(), false, false);
  }
  CFrameRawY rawFrame(static_cast<uint32_t>(p.width), static_cast<uint32_t>(p.height));
  CImageEnc encoder(bits, rawFrame, in, out);
  try {
    const QualityLayers layers = HasLayerFields(kind) ? ReadQualityLayers(in, out) : QualityLayers{};
    WithContext("coder kind " + std::to_string(kind) + ": ", [&] { encoder.Encode(p.budget, frame, kind, layers); });
  } catch (...) {
    // A failed dump is reported first, as when it is written before coding.
    if (dumping.valid()) dumping.get();
    throw;
  }
  if (dumping.valid()) dumping.get();
  bits.Finish();
  // A console that cannot take the run's lines (a closed pipe) fails the run.
  if (std::fflush(out) != 0 || std::ferror(out) != 0) {
    throw QuarloError(ErrorKind::kOutputFailed,
                      std::string("standard output: cannot be written: ") + std::strerror(errno));
  }
  // Both targets are checked before either is replaced, and the stream goes
  // first: when its move fails, the earlier pair is left as it was. Signals
  // wait until both are in place.
  stream.CheckReplaceable();
  if (dump != nullptr) dump->CheckReplaceable();
  const CHeldSignals held;
  stream.Commit();
  if (dump != nullptr) dump->Commit();
  if (bits.Truncated()) {
    std::fflush(out);
    std::fprintf(err, "quarlo: warning: %s: the stream reached the limit of %u payload bytes and was cut there\n",
                 kStreamFile, static_cast<unsigned>(options.payloadLimit));
  }
}

// Declared first, destroyed last: whatever fails, the temporaries go. Errors
// name the outputs, never their temporaries.
void EncodeToPendingFiles(const RunParameters& p, const RunOptions& options, std::FILE* in, std::FILE* out,
                          std::FILE* err) {
  CPendingFile stream(kStreamFile);
  std::optional<CPendingFile> dump;
  if (options.dump) dump.emplace(kDumpFile);
  for (const char* input : {kParameterFile, kInputFile}) {
    stream.CheckNotInput(input, ErrorKind::kOutputFailed);
    if (dump) dump->CheckNotInput(input, ErrorKind::kOutputFailed);
  }
  try {
    EncodeFiles(p, options, stream, dump ? &*dump : nullptr, in, out, err);
  } catch (const QuarloError& e) {
    throw QuarloError(e.Kind(), stream.NameTarget(dump ? dump->NameTarget(e.what()) : e.what()));
  }
}

}  // namespace

void RunEncoder(const RunOptions& options, std::FILE* in, std::FILE* out, std::FILE* err) {
  std::fputs("Quarlo: \n", out);
  std::fputs(" Encode:\n", out);
  try {
    const RunParameters p = ReadRunParameters(kParameterFile);
    std::fprintf(out, "%d x %d L=%d Budget=%d\n", p.width, p.height, p.levels, p.budget);
    EncodeToPendingFiles(p, options, in, out, err);
  } catch (const QuarloError&) {
    std::fflush(out);
    throw;
  }
  std::fflush(out);
}

}  // namespace quarlo
