// Fuzz target: the decoder over arbitrary bytes. The first byte picks the
// options (a budget, a byte limit, both or neither), the next four give their
// value, the rest is the comp.dat file. Decoding must end with a clean
// library error naming the file, or with a frame of the header's size whose
// values are finite and within the header's first threshold; a second
// decoding must give the same.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "base/QuarloError.h"
#include "decoder/CImageDec.h"
#include "decoder/ChunkReader.h"
#include "decoder/StreamHeader.h"

namespace {

using quarlo::fuzz::Expect;
using quarlo::fuzz::Finding;

const std::string kName = "comp.dat";

// Frames above this many coefficients only have their header read: decoding
// them costs seconds under the sanitizers. The hardening tests decode the
// largest frame a header can describe.
constexpr uint64_t kMaxDecodedCoefficients = uint64_t{1} << 18;

quarlo::DecodeOptions DrawOptions(quarlo::fuzz::FuzzInput& input, size_t fileSize) {
  const uint8_t mode = input.Byte();
  const uint32_t value = input.Word32();
  quarlo::DecodeOptions options;
  if ((mode & 1) != 0) options.budget = (mode & 4) != 0 ? value & 0x7fffffff : value & 0xffff;
  if ((mode & 2) != 0) options.bytes = value % (fileSize + 8);
  return options;
}

// The result of one decoding, or the error that ended it.
struct Decoded {
  std::string error;
  quarlo::DecodeResult result;
};

Decoded DecodeOnce(const quarlo::ChunkPayload& payload, const quarlo::DecodeOptions& options) {
  Decoded d;
  try {
    d.result = quarlo::CImageDec(payload, kName).Decode(options);
  } catch (const quarlo::QuarloError& error) {
    d.error = error.what();
  }
  return d;
}

void ExpectCleanError(const std::string& message) {
  quarlo::fuzz::ExpectOneLineMessage(message, "decoder");
  // The file, perhaps with the part of it that was read: "comp.dat (first 9 bytes): ...".
  if (message.rfind(kName + ":", 0) != 0 && message.rfind(kName + " (", 0) != 0) {
    Finding("message does not name the file: " + message);
  }
}

void ExpectSane(const quarlo::DecodeResult& r, size_t payloadSize) {
  const quarlo::StreamHeader& h = r.header;
  Expect(r.frame != nullptr, "no frame decoded");
  Expect(r.frame->Width() == h.width && r.frame->Height() == h.height, "frame size differs from the header");
  Expect(r.bytesRead <= payloadSize, "read more bytes than the payload holds");
  Expect(r.planesCompleted >= 0, "negative plane count");
  // No magnitude reaches 2^(e+1): the header's threshold 2^e is the top
  // bit plane.
  const float bound = std::ldexp(1.0f, h.exponent + 1);
  for (size_t i = 0; i < r.frame->Size(); ++i) {
    const float v = (*r.frame)[i];
    if (!(std::fabs(v) <= bound)) {
      Finding("decoded value " + std::to_string(v) + " at index " + std::to_string(i) + " outside +-2^" +
              std::to_string(h.exponent + 1));
    }
  }
}

bool SameResult(const quarlo::DecodeResult& a, const quarlo::DecodeResult& b) {
  return a.bytesRead == b.bytesRead && a.planesCompleted == b.planesCompleted && a.note == b.note &&
         a.reason == b.reason && std::memcmp(&(*a.frame)[0], &(*b.frame)[0], a.frame->Size() * sizeof(float)) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quarlo::fuzz::FuzzInput input(data, size);
  const quarlo::DecodeOptions options = DrawOptions(input, size);
  const std::span<const uint8_t> file = input.Rest();
  quarlo::ChunkPayload payload;
  try {
    payload = quarlo::ParseChunk(file, kName);
    const quarlo::StreamHeader h = quarlo::ParseStreamHeader(payload.bytes, kName);
    if (static_cast<uint64_t>(h.width) * static_cast<uint64_t>(h.height) > kMaxDecodedCoefficients) return 0;
  } catch (const quarlo::QuarloError& error) {
    ExpectCleanError(error.what());
    return 0;
  }
  const Decoded first = DecodeOnce(payload, options);
  const Decoded second = DecodeOnce(payload, options);
  if (first.error != second.error) Finding("two decodings end differently: " + first.error + " / " + second.error);
  if (!first.error.empty()) {
    ExpectCleanError(first.error);
    return 0;
  }
  ExpectSane(first.result, payload.bytes.size());
  Expect(SameResult(first.result, second.result), "two decodings give different results");
  if (!first.result.note.empty()) quarlo::fuzz::ExpectOneLineMessage(first.result.note, "decoder note");
  return 0;
}
