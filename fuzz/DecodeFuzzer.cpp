// Fuzz target: the decoder over arbitrary bytes. The first byte picks the
// options (a budget, a byte limit, both or neither), the next four give their
// value, the rest is the comp.dat file. Decoding must end with a clean
// library error naming the file, or with a frame of the header's size whose
// values are finite and within the header's first threshold; a second
// decoding must give the same.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "base/QuarloError.h"
#include "decoder/CImageDec.h"
#include "decoder/ChunkReader.h"
#include "decoder/DecodeMemory.h"
#include "decoder/StreamHeader.h"

namespace {

using quarlo::fuzz::Expect;
using quarlo::fuzz::Finding;

const std::string kName = "comp.dat";

// Frames above this many coefficients only have their header read: decoding
// them costs seconds under the sanitizers. A long campaign raises the cap
// with QUARLO_FUZZ_MAX_COEFFICIENTS (up to 8188 x 8188 = 67043344).
uint64_t MaxDecodedCoefficients() {
  static const uint64_t cap = [] {
    const char* text = std::getenv("QUARLO_FUZZ_MAX_COEFFICIENTS");
    return text != nullptr ? std::strtoull(text, nullptr, 10) : uint64_t{1} << 18;
  }();
  return cap;
}

// Resident memory now and at its peak so far, in bytes.
uint64_t ResidentBytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  unsigned long long pages = 0;
  unsigned long long resident = 0;
  if (statm != nullptr) {
    if (std::fscanf(statm, "%llu %llu", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return resident * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

uint64_t PeakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<uint64_t>(usage.ru_maxrss) * 1024;
}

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
  uint64_t bound = 0;
  try {
    payload = quarlo::ParseChunk(file, kName);
    const quarlo::StreamHeader h = quarlo::ParseStreamHeader(payload.bytes, kName);
    if (static_cast<uint64_t>(h.width) * static_cast<uint64_t>(h.height) > MaxDecodedCoefficients()) return 0;
    bound = quarlo::DecodeMemoryBound(
        h, options.bytes ? std::min<uint64_t>(*options.bytes, payload.bytes.size()) : payload.bytes.size());
  } catch (const quarlo::QuarloError& error) {
    ExpectCleanError(error.what());
    return 0;
  }
  // The default --max-memory admits every header; what decoding holds stays
  // within the bound that limit is checked against (with room for the
  // sanitizers' shadow and the process around it). Only a new peak tells
  // what this input took.
  Expect(bound <= quarlo::LargestLegalDecodeMemory(), "a header needs more than the default memory limit");
  const uint64_t residentBefore = ResidentBytes();
  const uint64_t peakBefore = PeakResidentBytes();
  const Decoded first = DecodeOnce(payload, options);
  const uint64_t peakAfter = PeakResidentBytes();
  if (peakAfter > peakBefore && peakAfter > residentBefore) {
    constexpr uint64_t kSlack = uint64_t{64} << 20;
    if (peakAfter - residentBefore > bound + bound / 4 + kSlack) {
      Finding("decoding held " + std::to_string(peakAfter - residentBefore) + " bytes, above its bound of " +
              std::to_string(bound));
    }
  }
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
