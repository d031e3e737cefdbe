// Helpers for the framelet coder tests: small frames with placed values, an
// encoder over a recording sink, and a symbol script that codes a
// hand-written decision sequence through fresh models of the coder's sizes so
// a coder's stream can be checked against it bit for bit.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "entropy/ArithEncoder.h"
#include "entropy/CBasicEncoder.h"
#include "frame/CFrameDWT.h"
#include "support/BitRecorder.h"

namespace quarlo::test {

struct PlacedValue {
  int16_t x;
  int16_t y;
  int16_t level;
  int16_t band;
  float value;
};

inline std::unique_ptr<CFrameDWT> MakeFrame(int side, unsigned levels, const std::vector<PlacedValue>& values) {
  auto frame = std::make_unique<CFrameDWT>(side, side, levels, 0.0f, 18);
  for (const PlacedValue& v : values) frame->Band(v.level, v.band).At(v.x, v.y) = v.value;
  return frame;
}

inline float ValueAt(const CFrameDWT& frame, int16_t x, int16_t y, int16_t level, int16_t band) {
  return frame.Band(level, band).At(x, y);
}

// An encoder over a recorder, with everything a comparison needs.
struct RecordedStream {
  BitRecorder sink;
  ArithEncoder encoder{sink};

  // Codes n plain zero bits, as a header before the coder would.
  void Prefix(int n) {
    for (int k = 0; k < n; ++k) encoder.EncodeBit(0);
  }
};

enum class Model { kSignificance, kTypeA, kTypeB, kRefinement };

// The decisions a framelet zero-tree run is expected to code, in order. Every
// model symbol is guarded by the budget rule (stop once BitsUsed reaches the
// layer's limit, skipping the rest of the layer); plain bits are not.
class SymbolScript final {
 public:
  // A layer run starts: fresh models, limit = BitsUsed now + 8 x budget.
  SymbolScript& Layer(int64_t budget = int64_t{1} << 40) {
    steps.push_back({Kind::kLayer, Model::kSignificance, 0, budget});
    return *this;
  }
  SymbolScript& Code(Model model, int symbol, int count = 1) {
    for (int k = 0; k < count; ++k) steps.push_back({Kind::kSymbol, model, symbol, 0});
    return *this;
  }
  // The next bit plane: every model back to its fresh counts.
  SymbolScript& NextPlane() {
    steps.push_back({Kind::kPlane, Model::kSignificance, 0, 0});
    return *this;
  }
  SymbolScript& Bits(uint32_t value, int n) {
    steps.push_back({Kind::kBits, Model::kSignificance, n, value});
    return *this;
  }

  void Replay(RecordedStream& out) const {
    ArithEncoder& encoder = out.encoder;
    CBasicEncoder significance(encoder, 3, 256);
    CBasicEncoder typeA(encoder, 2, 256);
    CBasicEncoder typeB(encoder, 2, 256);
    CBasicEncoder refinement(encoder, 2, 256);
    CBasicEncoder* const models[4] = {&significance, &typeA, &typeB, &refinement};
    uint32_t limit = UINT32_MAX;
    bool stopped = false;
    for (const Step& step : steps) {
      switch (step.kind) {
        case Kind::kLayer: {
          const int64_t end = static_cast<int64_t>(encoder.BitsUsed()) + 8 * step.wide;
          limit = static_cast<uint32_t>(std::clamp<int64_t>(end, 0, UINT32_MAX));
          stopped = false;
          for (CBasicEncoder* model : models) model->ResetModel();
          break;
        }
        case Kind::kPlane:
          for (CBasicEncoder* model : models) model->ResetModel();
          break;
        case Kind::kSymbol:
          if (stopped || encoder.BitsUsed() >= limit) {
            stopped = true;
            break;
          }
          models[static_cast<int>(step.model)]->Encode(step.symbol);
          break;
        case Kind::kBits:
          significance.EncodeBits(static_cast<uint32_t>(step.wide), step.symbol);
          break;
      }
    }
  }

 private:
  enum class Kind { kLayer, kSymbol, kPlane, kBits };
  struct Step {
    Kind kind;
    Model model;
    int symbol;    // the symbol, or the bit count of kBits
    int64_t wide;  // the layer budget, or the value of kBits
  };
  std::vector<Step> steps;
};

// Replays script after prefix plain zero bits (as the coder's stream began)
// and expects actual to stand at the same registers and, both flushed, to
// hold the same bits.
inline void ExpectScriptedStream(RecordedStream& actual, const SymbolScript& script, int prefix = 0) {
  RecordedStream expected;
  expected.Prefix(prefix);
  script.Replay(expected);
  EXPECT_EQ(actual.encoder.BitsUsed(), expected.encoder.BitsUsed());
  EXPECT_EQ(actual.encoder.Low(), expected.encoder.Low());
  EXPECT_EQ(actual.encoder.High(), expected.encoder.High());
  EXPECT_EQ(actual.encoder.Pending(), expected.encoder.Pending());
  actual.encoder.Flush();
  expected.encoder.Flush();
  EXPECT_EQ(actual.sink.bits, expected.sink.bits);
}

}  // namespace quarlo::test
