// Run settling, escapes and budget refusals of CAcPlusRlcEnc.
#include "entropy/CAcPlusRlcEnc.h"

namespace quarlo {

CAcPlusRlcEnc::CAcPlusRlcEnc(ArithEncoder& encoderIn, int valueCountIn, int zeroThresholdIn, int runBitsIn,
                             bool adaptiveRunsIn)
    : CAcPlusRlc(valueCountIn, zeroThresholdIn, runBitsIn),
      encoder(encoderIn),
      symbols(encoderIn, SymbolCount(), SymbolLimit()),
      runs(encoderIn, RunSymbolCount(), RunSymbolLimit()),
      escape(-zeroThreshold),
      adaptiveRuns(adaptiveRunsIn) {}

void CAcPlusRlcEnc::Reset() {
  runs.ResetModel();
  symbols.ResetModel();
  run = escape = -zeroThreshold;
  halted = false;
}

// Mirror: CAcPlusRlcDec reads the settled run, then the value.
bool CAcPlusRlcEnc::EncodeNonZero(int value) {
  if (SettleRun()) return true;
  if (OverBudget()) return true;  // the run is settled, the value is not coded
  symbols.Encode(value);
  return false;
}

// A zero with at least B - 1 zeros pending (run mode only).
bool CAcPlusRlcEnc::EncodeZeroInRun() {
  assert(runMode);
  ++run;
  if (escape < 0) {
    // The escape has no budget test: at most one is coded past the budget.
    symbols.Encode(valueCount);
    escape = 0;
  }
  if (run == maxRun) {
    if (OverBudget()) {
      halted = true;  // r and e stay; coding this run later would need Reset
      return true;
    }
    CodeRunLength(run);
    run = escape = -zeroThreshold;
  }
  return false;
}

bool CAcPlusRlcEnc::CodeOutLongRun() {
  if (!SettleRun()) return false;
  // A partly coded run cannot be resumed without coding its zeros twice.
  halted = true;
  return true;
}

// Codes the run held by the counter: the run length after an escape, else the
// pending zeros one by one. A refusal leaves r as it was; zeros already coded
// stay coded.
bool CAcPlusRlcEnc::SettleRun() {
  if (run >= 0) {
    if (OverBudget()) {
      halted = true;
      return true;
    }
    CodeRunLength(run);
  } else {
    for (int i = run + zeroThreshold; i > 0; --i) {
      if (OverBudget()) return true;
      symbols.Encode(0);
    }
  }
  run = escape = -zeroThreshold;
  return false;
}

void CAcPlusRlcEnc::CodeRunLength(int length) {
  assert(0 <= length && length <= maxRun);
  if (adaptiveRuns) {
    runs.Encode(length);
  } else {
    runs.EncodeBits(static_cast<uint32_t>(length), runBits);
  }
}

// NOLINTNEXTLINE(readability-convert-member-functions-to-static): its assert reads the budget.
bool CAcPlusRlcEnc::RefuseWhileHalted() const {
  // Within a pass the budget only shrinks, so a halted coder is over budget;
  // a raised limit without Reset is a caller error.
  assert(OverBudget() && "a halted run-length coder needs Reset before coding again");
  return true;
}

}  // namespace quarlo
