// Test support for the kind-6 coder: small frames, one coding run with its
// console text and payload captured.
#pragma once

#include <string>
#include <vector>

#include "base/QuarloError.h"
#include "bitio/COutBitBuffer.h"
#include "entropy/ArithEncoder.h"
#include "frame/CFrameDWT.h"
#include "framelet/CFrameletRlcEnc.h"
#include "support/ScratchFile.h"

namespace quarlo::test {

inline float& Coef(CFrameDWT& frame, int level, int band, int x, int y) {
  return frame.Band(level, band).Row(static_cast<uint32_t>(y))[x];
}

// Layer settings as the image encoder hands them over: fractions, not percent.
struct LayerPlan {
  std::vector<float> bitFractions;
  std::vector<float> coefFractions;
};

struct RlcRun {
  std::string console;
  std::vector<uint8_t> payload;  // the arithmetic code, flushed
  uint32_t startBits = 0;        // BitsUsed when the coder started
  uint32_t endBits = 0;          // BitsUsed when it returned or threw
  unsigned returned = 0;
  std::string error;  // message of a QuarloError out of Encode, else empty
};

// Codes frame with the plan after preBits equiprobable 1 bits, so that the
// coder starts at BitsUsed = 2 + preBits.
inline RlcRun RunRlc(CFrameDWT& frame, int budget, const LayerPlan& plan, int preBits = 0) {
  COutBitBuffer sink;
  ArithEncoder encoder(sink);
  for (int i = 0; i < preBits; ++i) encoder.EncodeBit(1);
  const ScratchFile console;
  RlcRun run;
  {
    const int layers = static_cast<int>(plan.bitFractions.size());
    CFrameletRlcEnc coder(frame.width, frame.height, layers, plan.bitFractions.data(), console.get());
    for (int i = 0; i < layers; ++i) coder.coefFractions[i] = plan.coefFractions[static_cast<size_t>(i)];
    run.startBits = encoder.BitsUsed();
    try {
      run.returned = coder.Encode(frame, encoder, budget);
    } catch (const QuarloError& error) {
      run.error = error.what();
    }
    run.endBits = encoder.BitsUsed();
  }
  run.console = console.Text();
  encoder.Flush();
  run.payload = sink.FinishPayload();
  return run;
}

}  // namespace quarlo::test
