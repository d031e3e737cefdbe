// Run-length plus arithmetic encoder of small values in which 0 dominates.
// Mirror: CAcPlusRlcDec (decoder library).
//
// Code of a run of n zeros (B = zero threshold, M = maximum run length):
//   n < B            n symbols 0, coded when the run ends
//   n = B + m, m < M the escape (coded as the B-th zero arrives), then the run
//                    length m when the run ends
//   n >= B + M       the escape, then M as the (B+M)-th zero arrives; the rest
//                    start a new run
// A run ends at a nonzero value (coded after it) or at Flush. Without run mode
// there is no escape: zeros are coded as 0 symbols when the run ends, or as
// soon as B - 1 of them are pending.
#pragma once

#include <cassert>
#include <cstdint>

#include "entropy/ArithEncoder.h"
#include "entropy/CBasicEncoder.h"
#include "format/ModelParameters.h"
#include "model/CAcPlusRlc.h"

namespace quarlo {

class CAcPlusRlcEnc final : public CAcPlusRlc {
 public:
  CAcPlusRlcEnc(ArithEncoder& encoderIn, int valueCountIn, int zeroThresholdIn, int runBitsIn, bool adaptiveRunsIn);
  CAcPlusRlcEnc(ArithEncoder& encoderIn, const RunLengthParameters& p)
      : CAcPlusRlcEnc(encoderIn, p.valueCount, p.zeroThreshold, p.runBits, p.adaptiveRuns) {}

  // Both models back to all-ones counts and an empty run. Lifts the halt.
  void Reset();

  // Takes the next value (0 <= value < ValueCount()). True when the budget
  // refused a coding step, as every coding step of the library answers.
  [[nodiscard]] bool Encode(int value) {
    assert(0 <= value && value < valueCount);
    if (halted) return RefuseWhileHalted();
    return value == 0 ? EncodeZero() : EncodeNonZero(value);
  }

  // Codes whatever the run counter holds, ending the block. True when the
  // budget refused.
  [[nodiscard]] bool Flush() {
    if (halted) return RefuseWhileHalted();
    return SettleRun();
  }

  // True after a refused run-length step (or a refused code-out of a long
  // run); nothing is coded until Reset.
  bool Halted() const { return halted; }

  const CBasicEncoder& SymbolCoder() const { return symbols; }
  const CBasicEncoder& RunCoder() const { return runs; }
  bool AdaptiveRuns() const { return adaptiveRuns; }

 private:
  bool OverBudget() const { return encoder.BitsUsed() >= bitLimit; }

  bool EncodeZero() {
    if (run < -1) {
      if (OverBudget()) return true;  // the zero is not counted
      ++run;
      // Without run mode the next zero would reach the escape step, and that
      // model has no escape: code the pending zeros out now.
      if (run == -1 && !runMode) return CodeOutLongRun();
      return false;
    }
    return EncodeZeroInRun();
  }

  bool EncodeNonZero(int value);
  bool EncodeZeroInRun();
  bool CodeOutLongRun();
  bool SettleRun();
  void CodeRunLength(int length);
  bool RefuseWhileHalted() const;

  ArithEncoder& encoder;
  CBasicEncoder symbols;
  CBasicEncoder runs;
  int escape;  // e: negative until the escape of the current run is coded
  const bool adaptiveRuns;
  bool halted = false;
};

}  // namespace quarlo
