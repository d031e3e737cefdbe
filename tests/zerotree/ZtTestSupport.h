// Helpers for the zero-tree coder tests: frames built from a pyramid-layout
// image, a bit sink that keeps every bit, and scripted symbol streams coded
// through plain models to compare with what a coder wrote.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bitio/IOutBitStreamer.h"
#include "entropy/ArithEncoder.h"
#include "frame/CFrameDWT.h"
#include "zerotree/CZeroTree.h"
#include "zerotree/CZeroTreeEnc.h"

namespace quarlo::test {

// A W x H coefficient image in the pyramid layout of the input file: the
// value at (x, y) is what the pyramid holds at the level where (x, y) lies
// outside the cleared quadrant.
struct TestImage {
  TestImage(int w, int h, int l) : width(w), height(h), levels(l), values(static_cast<size_t>(w) * h, 0.0f) {}
  float& At(int x, int y) { return values[static_cast<size_t>(y) * width + x]; }
  float At(int x, int y) const { return values[static_cast<size_t>(y) * width + x]; }

  int width;
  int height;
  int levels;
  std::vector<float> values;
};

std::unique_ptr<CFrameDWT> MakeFrame(const TestImage& image);

// Random coefficients: a third zero, the rest of geometric-like magnitude
// with fractions in eighths (so exact halves occur) and random signs.
// Magnitudes in [2^k - 1/2, 2^k) for k >= 2 are left out: there the
// refinement saturates and the closed form of the refinement no longer holds.
TestImage RandomImage(int width, int height, int levels, uint32_t seed, int maxExponent);

// A sink that keeps every bit it is given.
class BitRecorder final : public IOutBitStreamer {
 public:
  int PutBit(int bit) override {
    bits.push_back(bit != 0 ? 1 : 0);
    return 1;
  }
  int PutBits(uint32_t value, int n) override {
    for (int k = n - 1; k >= 0; --k) PutBit(static_cast<int>((value >> k) & 1u));
    return n;
  }
  uint32_t GetBitCount() const override { return static_cast<uint32_t>(bits.size()); }

  std::vector<uint8_t> bits;
};

// What a coding run has left at some point: every emitted bit and the
// arithmetic coder's registers.
struct StreamState {
  std::vector<uint8_t> bits;
  int32_t low = 0;
  int32_t high = 0;
  int32_t pending = 0;
  bool operator==(const StreamState&) const = default;
};
StreamState Snapshot(const BitRecorder& sink, const ArithEncoder& encoder);

// Puts headerBits bits (alternating 1, 0, ...) before the coefficient data,
// so that budgets start from a non-zero byte count.
void CodeHeader(ArithEncoder& encoder, int headerBits);

enum class ModelSet { kSpiht, kZeroTree };

// Codes a script with fresh models of one coder's set (limit 256), after the
// same header: tokens "NAME:SYMBOL" (optionally "xN" to repeat), "|" ends a
// pass (state recorded, then every model reset) and "*" moves symbol 3's
// count onto symbol 0 in D0..D3. Returns the state after each "|" and, last,
// at the end of the script.
std::vector<StreamState> ReplayScript(ModelSet set, const std::string& script, int headerBits);

struct CoderRun {
  std::vector<StreamState> passes;  // after each complete pass pair
  StreamState end;
  int32_t result = 0;
  uint32_t bitsUsed = 0;  // at the end, before any flush
};

// Runs coder.Encode after the header and records the state after each pass,
// then calls atEachPass (when given) with the pass's threshold.
CoderRun RunCoder(CZeroTreeEnc& coder, int32_t budget, int headerBits, const ZtPassObserver& atEachPass = nullptr);

// Pyramid values as loaded, level by level, to compare against after a run
// that consumes them.
std::vector<std::vector<float>> PyramidValues(const CZeroTree& tree);

}  // namespace quarlo::test
