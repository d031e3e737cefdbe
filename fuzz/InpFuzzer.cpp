// Fuzz target: the inp.dat loader and the coefficient check. The geometry
// comes from the first bytes, the file from the rest. Both loaders (from
// memory and from a file) must put every float where the pyramid layout says
// and agree with each other; the check must reject exactly the frames with a
// value that is NaN, infinite or of magnitude 2^31 or more, naming the first.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "FuzzScratchFile.h"
#include "base/QuarloError.h"
#include "frame/CFrameDWT.h"

namespace {

using quarlo::CFrameDWT;
using quarlo::fuzz::Finding;

// Where file column x, row y lands: the first level (finest first) whose
// half-size it passes, in band 1, 2 or 3 by the halves passed; else band 0
// of the coarsest level.
const float& BandValue(const CFrameDWT& frame, uint32_t x, uint32_t y) {
  const unsigned L = frame.GetLevelCount();
  for (unsigned i = 0; i < L; ++i) {
    const uint32_t bw = static_cast<uint32_t>(frame.width) >> (i + 1);
    const uint32_t bh = static_cast<uint32_t>(frame.height) >> (i + 1);
    if (x >= bw || y >= bh) {
      const int band = (x >= bw ? 1 : 0) + (y >= bh ? 2 : 0);
      return frame.Band(i, band).Row(y - (y >= bh ? bh : 0))[x - (x >= bw ? bw : 0)];
    }
  }
  return frame.Band(L - 1, 0).Row(y)[x];
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void ExpectLayout(const CFrameDWT& frame, std::span<const uint8_t> file) {
  const uint32_t W = static_cast<uint32_t>(frame.width);
  for (uint32_t y = 0; y < static_cast<uint32_t>(frame.height); ++y) {
    for (uint32_t x = 0; x < W; ++x) {
      float expected;
      std::memcpy(&expected, file.data() + 4 * (size_t{y} * W + x), sizeof expected);
      if (!SameBits(BandValue(frame, x, y), expected)) {
        Finding("file column " + std::to_string(x) + ", row " + std::to_string(y) + " landed elsewhere");
      }
    }
  }
}

void ExpectSameFrames(const CFrameDWT& a, const CFrameDWT& b) {
  for (uint32_t y = 0; y < static_cast<uint32_t>(a.height); ++y) {
    for (uint32_t x = 0; x < static_cast<uint32_t>(a.width); ++x) {
      if (!SameBits(BandValue(a, x, y), BandValue(b, x, y))) Finding("the two loaders disagree");
    }
  }
}

// Byte offset of the first value the coders cannot take, if any.
std::optional<uint64_t> FirstBadOffset(std::span<const uint8_t> file, size_t count) {
  for (size_t k = 0; k < count; ++k) {
    float v;
    std::memcpy(&v, file.data() + 4 * k, sizeof v);
    if (!std::isfinite(v) || std::fabs(v) >= 2147483648.0f) return 4 * uint64_t{k};
  }
  return std::nullopt;
}

// A short input must be refused by both loaders, naming the sizes.
void ExpectRefused(CFrameDWT& frame, std::span<const uint8_t> file, const std::string& path) {
  const std::string needed =
      std::to_string(4 * uint64_t{static_cast<uint32_t>(frame.width)} * static_cast<uint32_t>(frame.height));
  const auto expectError = [&](const auto& load, const char* where) {
    try {
      load();
    } catch (const quarlo::QuarloError& error) {
      const std::string message = error.what();
      quarlo::fuzz::ExpectOneLineMessage(message, where);
      if (message.find(std::to_string(file.size()) + " bytes") == std::string::npos ||
          message.find("need " + needed + " bytes") == std::string::npos) {
        Finding(std::string(where) + ": message does not give the sizes: " + message);
      }
      return;
    }
    Finding(std::string(where) + ": accepted " + std::to_string(file.size()) + " bytes, " + needed + " needed");
  };
  expectError([&] { frame.LoadCoefficients(file.data(), file.size()); }, "memory loader");
  expectError([&] { frame.LoadCoefficients(path); }, "file loader");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static quarlo::fuzz::ScratchFile scratch("inp.dat");
  quarlo::fuzz::FuzzInput input(data, size);
  const int L = input.Range(1, 7);
  const int unit = 1 << (L + 1);
  const int width = unit * input.Range(1, 256 / unit);
  const int height = unit * input.Range(1, 256 / unit);
  const std::span<const uint8_t> file = input.Rest();
  const std::string& path = scratch.Write(file);

  CFrameDWT frame(width, height, static_cast<unsigned>(L), 0.0f, 18);
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (file.size() < 4 * count) {
    ExpectRefused(frame, file, path);
    return 0;
  }
  frame.LoadCoefficients(file.data(), file.size());
  ExpectLayout(frame, file);
  CFrameDWT fromFile(width, height, static_cast<unsigned>(L), 0.0f, 18);
  fromFile.LoadCoefficients(path);
  ExpectSameFrames(frame, fromFile);

  const std::optional<uint64_t> bad = FirstBadOffset(file, count);
  try {
    frame.CheckCoefficients();
    if (bad) Finding("the check passed a value it must refuse at byte offset " + std::to_string(*bad));
  } catch (const quarlo::QuarloError& error) {
    const std::string message = error.what();
    quarlo::fuzz::ExpectOneLineMessage(message, "coefficient check");
    if (!bad) Finding("the check refused a frame of usable values: " + message);
    if (message.find("byte offset " + std::to_string(*bad) + ")") == std::string::npos) {
      Finding("the check does not name the first bad value, at byte offset " + std::to_string(*bad) + ": " + message);
    }
  }
  return 0;
}
