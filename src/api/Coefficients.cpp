// The public coefficient calls over the image encoder and decoder: the frame
// is built from memory, the layer settings come as data, and the stream goes
// to and from memory.
#include "quarlo/coefficients.h"

#include <bit>
#include <string>

#include "api/ApiStep.h"
#include "app/CImageEnc.h"
#include "app/QualityLayers.h"
#include "bitio/COutBitBuffer.h"
#include "decoder/CImageDec.h"
#include "decoder/ChunkReader.h"
#include "decoder/Kind8Reconstruction.h"
#include "format/CoderKind.h"
#include "frame/CFrameDWT.h"
#include "frame/CFrameRawY.h"

namespace quarlo {

namespace {

constexpr float kMean = 0.0f;  // what the program codes into the header
constexpr int kHeaderTag = 18;
// Kind8Rule falls back to kFixed; if the decoder's default changes, the build stops here instead
// of the two drifting apart.
static_assert(kDefaultKind8Reconstruction == Kind8Reconstruction::kFixed, "the public default is quarlo-decode's");
const char* const kStreamName = "stream";  // what decoding errors name

// Stricter than the encoder's own test, which accepts any number that fits the 4-bit field. There
// a kind such as 3 would get layer fields but no coefficient data. The kinds named in the message
// are written by hand and have to follow IsCodingKind.
void CheckKind(int kind) {
  if (!IsCodingKind(kind)) {
    throw Error(ErrorKind::kUsage, "coder kind " + std::to_string(kind) + " is not one of 0, 1, 6, 7, 8");
  }
}

// Without a default label, a compiler that checks enum switches can report a rule added to the
// public enum but not mapped here.
Kind8Reconstruction Kind8Rule(Reconstruction rule) {
  switch (rule) {
    case Reconstruction::kAdaptive:
      return Kind8Reconstruction::kAdaptive;
    case Reconstruction::kMiddle:
      return Kind8Reconstruction::kMiddle;
    case Reconstruction::kFixed:
      break;
  }
  return Kind8Reconstruction::kFixed;
}

void CheckPercent(float value, const char* table, size_t layer) {
  // Written as a negated range so that NaN is refused too: both comparisons with NaN are false.
  // Layers are numbered from 1 in the message, so index 0 is reported as layer 1.
  if (!(value >= 0.0f && value <= 100.0f)) {
    throw Error(ErrorKind::kBadAnswer, std::string("quality layers: ") + table + " percentage of layer " +
                                           std::to_string(layer + 1) + " (" + std::to_string(value) +
                                           ") is outside 0..100");
  }
}

// The settings the dialogue would have read, checked by its rules.
QualityLayers ToQualityLayers(const CoefficientEncoding& e) {
  QualityLayers layers;
  // Layers given to a kind that has none are an error rather than being silently ignored.
  if (!HasLayerFields(e.kind)) {
    if (!e.layers.empty()) {
      throw Error(ErrorKind::kBadAnswer, "quality layers: coder kind " + std::to_string(e.kind) + " takes none, " +
                                             std::to_string(e.layers.size()) + " given");
    }
    return layers;
  }
  // Only the first entry is filled in. The count is not set here, so the single layer rests on the
  // default count of QualityLayers.
  if (e.layers.empty()) {
    layers.coefPercent[0] = 100.0f;
    layers.bitPercent[0] = 100.0f;
    return layers;
  }
  // Has to come before the loop, where it keeps the index i below kMaxLayers.
  if (e.layers.size() > QualityLayers::kMaxLayers) {
    throw Error(ErrorKind::kBadAnswer,
                "quality layers: " + std::to_string(e.layers.size()) + " given, a stream holds 1..8");
  }
  layers.count = static_cast<int>(e.layers.size());
  // The pairs (50, 40) and (50, 60) give coefPercent 50, 50 and bitPercent 40, 60.
  for (size_t i = 0; i < e.layers.size(); ++i) {
    CheckPercent(e.layers[i].coefPercent, "coefficient budget", i);
    CheckPercent(e.layers[i].bitPercent, "bit budget", i);
    layers.coefPercent[i] = e.layers[i].coefPercent;
    layers.bitPercent[i] = e.layers[i].bitPercent;
  }
  return layers;
}

void CheckValueCount(std::span<const float> values, int width, int height) {
  // Both sides are widened before multiplying: 50000 x 50000 is 2500000000, which would overflow
  // int.
  const size_t needed = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (values.size() != needed) {
    throw Error(ErrorKind::kBadInput, "coefficients: " + std::to_string(values.size()) + " values given, " +
                                          std::to_string(width) + " x " + std::to_string(height) + " = " +
                                          std::to_string(needed) + " needed");
  }
}

bool StoppedEarly(const DecodeResult& r) {
  using Reason = CDecodeLimit::Reason;
  // These three reasons count as an early stop even without a note.
  if (r.reason == Reason::kCutData || r.reason == Reason::kUncertainLimit || r.reason == Reason::kAmbiguous) {
    return true;
  }
  // A note after the end of the data says only that the budget was larger.
  return !r.note.empty() && r.reason != Reason::kEndOfData;
}

}  // namespace

// Kind, budget and layers are checked before the frame is built, so bad settings fail without that
// work.
std::vector<uint8_t> EncodeCoefficients(std::span<const float> values, const CoefficientEncoding& e) {
  CheckKind(e.kind);
  if (e.budget < 0) {
    throw Error(ErrorKind::kBadParameters, "budget " + std::to_string(e.budget) + " is negative");
  }
  const QualityLayers layers = ToQualityLayers(e);
  // With an empty context an Error passes through unchanged and only running out of memory is
  // translated. The inner steps add their own prefix first, so a failed allocation in
  // CheckCoefficients arrives as "coefficients: out of memory".
  return ApiStep("", [&] {
    // A negative level count becomes 0, as a plain cast would turn -1 into 4294967295.
    CFrameDWT frame(e.width, e.height, e.levels < 0 ? 0u : static_cast<unsigned>(e.levels), kMean, kHeaderTag);
    // Comes before loading, so that the frame is filled only from a buffer of the matching length.
    CheckValueCount(values, e.width, e.height);
    // The frame's loader reads the little-endian bytes of a coefficient
    // file, which is how floats lie in memory here.
    static_assert(std::endian::native == std::endian::little);
    frame.LoadCoefficients(reinterpret_cast<const uint8_t*>(values.data()), values.size_bytes());
    ApiStep("coefficients: ", [&] { frame.CheckCoefficients(); });
    COutBitBuffer stream;
    CFrameRawY rawFrame(static_cast<uint32_t>(e.width), static_cast<uint32_t>(e.height));
    // The null input is never read, because the Encode overload called below takes the layers as
    // an argument instead of asking for them.
    CImageEnc encoder(stream, rawFrame, nullptr, nullptr);
    ApiStep("coder kind " + std::to_string(e.kind) + ": ", [&] { encoder.Encode(e.budget, frame, e.kind, layers); });
    // Must follow Encode, which flushes the arithmetic coder into stream before it returns. The
    // byte count Encode returns is not needed here.
    return stream.FinishChunk();
  });
}

DecodedCoefficients DecodeCoefficients(std::span<const uint8_t> stream, const CoefficientDecoding& decoding) {
  return ApiStep("", [&] {
    const ChunkPayload payload = ParseChunk(stream, kStreamName);
    DecodeOptions options;
    options.budget = decoding.budget;
    options.bytes = decoding.payloadBytes;
    options.reconstruction = Kind8Rule(decoding.reconstruction);
    // The decoder is a temporary and gone after this statement, so r and its frame must not depend
    // on it.
    const DecodeResult r = CImageDec(payload, kStreamName).Decode(options);
    DecodedCoefficients out;
    out.width = r.header.width;
    out.height = r.header.height;
    out.levels = r.header.levels;
    out.kind = r.header.kind;
    // Sized by the frame itself, which keeps the loop's indices within both containers.
    out.values.resize(r.frame->Size());
    for (size_t i = 0; i < out.values.size(); ++i) out.values[i] = (*r.frame)[i];
    out.planesCompleted = r.planesCompleted;
    out.bytesRead = r.bytesRead;
    const std::string cut = CutNote(payload);
    // A chunk with a cut note counts as stopped early even when the decoder reports no early stop
    // itself.
    out.stoppedEarly = StoppedEarly(r) || !cut.empty();
    // Joins only what is there: notes "a" and "b" give "a; b", one alone stands without a
    // separator, and two empty ones stay empty.
    out.note = cut.empty() || r.note.empty() ? cut + r.note : cut + "; " + r.note;
    return out;
  });
}

}  // namespace quarlo
