// One encoder run: run files in, outputs moved into place only on success.
#include "app/RunEncoder.h"

#include <optional>
#include <string>
#include <utility>

#include "app/CImageEnc.h"
#include "app/CPendingFile.h"
#include "app/ExitStatus.h"
#include "app/QualityLayers.h"
#include "app/RunParameters.h"
#include "base/QuarloError.h"
#include "bitio/COutBitFile.h"
#include "frame/CFrameDWT.h"
#include "frame/CFrameRawY.h"

namespace quarlo {

namespace {

const char* const kParameterFile = "param.asc";
const char* const kInputFile = "inp.dat";
const char* const kStreamFile = "comp.dat";
const char* const kDumpFile = "_temp.in.txt";
constexpr float kMean = 0.0f;
constexpr int kHeaderTag = 18;

// A failed step of the run: the exit status that tells its kind, and the
// message of the error that stopped it.
struct RunFailure {
  int status;
  std::string message;
};

// Runs step, turning a library error into a failure of the given status;
// context goes before the message where the error cannot know it.
template <class Step>
auto Guarded(int status, Step&& step, const std::string& context = "") -> decltype(step()) {
  try {
    return std::forward<Step>(step)();
  } catch (const QuarloError& e) {
    throw RunFailure{status, context + e.what()};
  }
}

// dump is null when the run writes no dump.
void EncodeFiles(const RunParameters& p, const RunOptions& options, CPendingFile& stream, CPendingFile* dump,
                 std::FILE* in, std::FILE* out, std::FILE* err) {
  const int kind = options.kind;
  COutBitFile bits = Guarded(kExitOutputFailed, [&] { return COutBitFile(stream.Path(), options.payloadLimit); });
  CFrameDWT frame = Guarded(kExitBadParameters, [&] {
    return CFrameDWT(p.width, p.height, static_cast<unsigned>(p.levels), kMean, kHeaderTag);
  });
  Guarded(kExitBadInput, [&] { frame.LoadCoefficients(kInputFile); });
  Guarded(
      kExitBadInput, [&] { frame.CheckCoefficients(); }, std::string(kInputFile) + ": ");
  if (dump != nullptr) Guarded(kExitOutputFailed, [&] { frame.DumpText(dump->Path(), false, false); });
  CFrameRawY rawFrame(static_cast<uint32_t>(p.width), static_cast<uint32_t>(p.height));
  CImageEnc encoder(bits, rawFrame, in, out);
  const QualityLayers layers =
      UsesQualityLayers(kind) ? Guarded(kExitBadAnswer, [&] { return ReadQualityLayers(in, out); }) : QualityLayers{};
  Guarded(
      kExitCannotCode, [&] { encoder.Encode(p.budget, frame, kind, layers); },
      "coder kind " + std::to_string(kind) + ": ");
  Guarded(kExitOutputFailed, [&] {
    bits.Finish();
    // Both targets are checked before either is replaced, so a failure here
    // leaves the earlier pair as it was.
    stream.CheckReplaceable();
    if (dump != nullptr) {
      dump->CheckReplaceable();
      dump->Commit();
    }
    stream.Commit();
  });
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
  CPendingFile stream = Guarded(kExitOutputFailed, [] { return CPendingFile(kStreamFile); });
  std::optional<CPendingFile> dump;
  if (options.writeDump) Guarded(kExitOutputFailed, [&] { dump.emplace(kDumpFile); });
  try {
    EncodeFiles(p, options, stream, dump ? &*dump : nullptr, in, out, err);
  } catch (RunFailure& failure) {
    failure.message = stream.NameTarget(dump ? dump->NameTarget(failure.message) : failure.message);
    throw;
  }
}

}  // namespace

int RunEncoder(const RunOptions& options, std::FILE* in, std::FILE* out, std::FILE* err) {
  std::fputs("Quarlo: \n", out);
  std::fputs(" Encode:\n", out);
  try {
    const RunParameters p = Guarded(kExitBadParameters, [] { return ReadRunParameters(kParameterFile); });
    std::fprintf(out, "%d x %d L=%d Budget=%d\n", p.width, p.height, p.levels, p.budget);
    EncodeToPendingFiles(p, options, in, out, err);
  } catch (const RunFailure& failure) {
    std::fflush(out);
    std::fprintf(err, "quarlo: %s\n", failure.message.c_str());
    return failure.status;
  }
  std::fflush(out);
  return kExitSuccess;
}

}  // namespace quarlo
