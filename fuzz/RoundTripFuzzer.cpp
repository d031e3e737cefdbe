// Fuzz target: encode -> decode. The input draws a coder kind (bit 3 of the
// selector: kind 8, else its low bits pick 0, 1, 6 or 7), its quality
// layers, a prefix length and a small frame of usable values; the frame is
// coded with a budget that finishes every bit plane and decoded with that
// budget. Kinds 0, 1 and 8, and the layered kinds with one layer over every
// coefficient, must give back exactly what docs/decoding.md states for them; other
// layer settings must decode cleanly. A prefix of the stream must decode to
// a coarser frame: every value it gives is the original's sign and near it.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "FuzzFrame.h"
#include "FuzzInput.h"
#include "FuzzLayers.h"
#include "FuzzMemFile.h"
#include "app/CImageEnc.h"
#include "base/QuarloError.h"
#include "bitio/COutBitBuffer.h"
#include "decoder/CImageDec.h"
#include "decoder/StreamHeader.h"
#include "frame/CFrameRawY.h"

namespace {

using quarlo::fuzz::Finding;
using quarlo::fuzz::FuzzFrame;

constexpr int kFullBudget = 1 << 24;  // far beyond any stream of a 128 x 128 frame

struct RoundTripCase {
  int kind = 1;
  bool oneFullLayer = true;  // the layered kinds: one layer over every coefficient
  quarlo::QualityLayers layers;
  uint32_t prefixSelector = 0;
  FuzzFrame frame;
};

RoundTripCase DrawCase(quarlo::fuzz::FuzzInput& input) {
  static const int kKinds[] = {0, 1, 6, 7};
  RoundTripCase c;
  const uint8_t selector = input.Byte();
  c.kind = (selector & 8) != 0 ? 8 : kKinds[selector % 4];
  c.oneFullLayer = (selector & 4) == 0;
  if (c.oneFullLayer) {
    c.layers.coefPercent[0] = 100.0f;
    c.layers.bitPercent[0] = 100.0f;
  } else {
    c.layers = quarlo::fuzz::DrawLayers(input);
  }
  c.prefixSelector = input.Word32();
  c.frame = quarlo::fuzz::DrawFrame(input, quarlo::fuzz::ValueSet::kUsable);
  return c;
}

float LargestMagnitude(const FuzzFrame& frame) {
  float largest = 0.0f;
  for (const float v : frame.values) largest = std::fmax(largest, std::fabs(v));
  return largest;
}

// The exponent of the first bit plane, as the header carries it: kind 8
// takes it from the largest rounded magnitude, the others from the
// truncated one.
int TopExponent(const FuzzFrame& frame, int kind) {
  const float largest = LargestMagnitude(frame);
  const auto truncated = static_cast<uint32_t>(kind == 8 ? std::floor(static_cast<double>(largest) + 0.5) : largest);
  return truncated < 2 ? 0 : static_cast<int>(std::bit_width(truncated)) - 1;
}

// What docs/decoding.md states a kind gives back for v at full budget, from the
// coders' decision rules; M is the rounded magnitude floor(|v| + 0.5).
double FullBudgetValue(int kind, float v, int topExponent) {
  const double a = std::fabs(static_cast<double>(v));
  const double m = std::floor(a + 0.5);
  const double t0 = std::ldexp(1.0, topExponent);
  double r = 0;
  if (kind == 8) {
    r = m;
  } else if (kind == 1 || kind == 7) {
    r = std::min(m, 2 * t0 - 1);
  } else if (kind == 6) {
    r = m >= 2 ? m : 0;
  } else if (a >= 2) {
    const double t = std::ldexp(1.0, std::ilogb(a));
    const double mm = std::min(m, 2 * t - 1);
    r = mm == t ? t + 0.25 : mm == 2 * t - 1 ? 2 * t - 0.75 : mm;
  } else if (a >= 1) {
    r = 1.5;
  }
  return v < 0 ? -r : r;
}

// The kind-6 statement holds when the frame's largest value is also its
// largest magnitude, so that its one layer starts from the frame's top plane
// T0, and no rounded magnitude reaches 2 T0, which that coder cannot give
// back.
bool ExactCase(const RoundTripCase& c) {
  if (c.kind == 0 || c.kind == 1 || c.kind == 8) return true;
  if (!c.oneFullLayer) return false;
  if (c.kind == 7) return true;
  const float largest = *std::max_element(c.frame.values.begin(), c.frame.values.end());
  const double top = std::ldexp(1.0, TopExponent(c.frame, c.kind));
  return largest == LargestMagnitude(c.frame) && std::floor(static_cast<double>(largest) + 0.5) < 2 * top;
}

// The payload, or empty when the coder refuses the frame as it may: kind 6
// when its layer exponent field cannot hold the frame's top plane.
std::vector<uint8_t> EncodeCase(const RoundTripCase& c) {
  const auto frame = c.frame.Build();
  quarlo::COutBitBuffer sink;
  quarlo::CFrameRawY raw(static_cast<uint32_t>(c.frame.width), static_cast<uint32_t>(c.frame.height));
  quarlo::fuzz::MemoryOutput console;
  quarlo::CImageEnc encoder(sink, raw, stdin, console.get());
  try {
    encoder.Encode(kFullBudget, *frame, c.kind, c.layers);
  } catch (const quarlo::QuarloError& error) {
    if (c.kind == 6 && LargestMagnitude(c.frame) >= 65536.0f) return {};
    Finding(std::string("encoding failed: ") + error.what());
  }
  return sink.FinishPayload();
}

quarlo::DecodeResult DecodeCase(const quarlo::ChunkPayload& payload, std::optional<uint64_t> bytes) {
  quarlo::DecodeOptions options;
  options.budget = kFullBudget;
  options.bytes = bytes;
  try {
    return quarlo::CImageDec(payload, "comp.dat").Decode(options);
  } catch (const quarlo::QuarloError& error) {
    Finding(std::string("decoding failed") + (bytes ? " at a prefix of " + std::to_string(*bytes) + " bytes" : "") +
            ": " + error.what());
  }
}

void ExpectFullBudgetValues(const RoundTripCase& c, const quarlo::DecodeResult& result) {
  const quarlo::CDecodedFrame& decoded = *result.frame;
  const int e = TopExponent(c.frame, c.kind);
  for (size_t i = 0; i < c.frame.values.size(); ++i) {
    const float expected = static_cast<float>(FullBudgetValue(c.kind, c.frame.values[i], e));
    if (decoded[i] != expected) {
      Finding("kind " + std::to_string(c.kind) + ": " + std::to_string(c.frame.values[i]) + " at index " +
              std::to_string(i) + " came back as " + std::to_string(decoded[i]) + ", not " + std::to_string(expected) +
              (result.note.empty() ? "" : " (decoder: " + result.note + ")"));
    }
  }
}

// A coarser frame: each value a prefix gives is 0 or has the original's sign
// and lies in the interval the decisions so far imply, of which it is the
// middle, so it is never further from the original than half its size.
void ExpectCoarser(const RoundTripCase& c, const quarlo::CDecodedFrame& decoded, uint64_t bytes) {
  for (size_t i = 0; i < c.frame.values.size(); ++i) {
    const double x = decoded[i];
    const double v = c.frame.values[i];
    if (x == 0) continue;
    if ((x < 0) != (v < 0) || std::fabs(std::fabs(x) - std::fabs(v)) > std::fabs(x) / 2 + 1) {
      Finding("a prefix of " + std::to_string(bytes) + " bytes gives " + std::to_string(x) + " for " +
              std::to_string(v) + " at index " + std::to_string(i));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quarlo::fuzz::FuzzInput input(data, size);
  const RoundTripCase c = DrawCase(input);
  quarlo::ChunkPayload payload;
  payload.bytes = EncodeCase(c);
  if (payload.bytes.empty()) return 0;
  const bool exact = ExactCase(c);

  const quarlo::DecodeResult full = DecodeCase(payload, std::nullopt);
  if (exact) ExpectFullBudgetValues(c, full);

  const uint64_t bytes = c.prefixSelector % (payload.bytes.size() + 1);
  quarlo::StreamHeader header;
  header.kind = c.kind;
  header.layerCount = c.layers.count;
  if (bytes * 8 < static_cast<uint64_t>(header.BitCount())) return 0;  // no header to read: an error, rightly
  const quarlo::DecodeResult prefix = DecodeCase(payload, bytes);
  if (exact && c.kind != 6) ExpectCoarser(c, *prefix.frame, bytes);
  return 0;
}
