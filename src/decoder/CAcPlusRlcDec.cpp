// Reading runs ahead of the positions they cover, and the budget stops that
// mirror CAcPlusRlcEnc's refusals.
#include "decoder/CAcPlusRlcDec.h"

#include <cassert>

namespace quarlo {

CAcPlusRlcDec::CAcPlusRlcDec(ArithDecoder& decoderIn, int valueCountIn, int zeroThresholdIn, int runBitsIn,
                             bool adaptiveRunsIn)
    : CAcPlusRlc(valueCountIn, zeroThresholdIn, runBitsIn),
      decoder(decoderIn),
      symbols(decoderIn, SymbolCount(), SymbolLimit()),
      runs(decoderIn, RunSymbolCount(), RunSymbolLimit()),
      adaptiveRuns(adaptiveRunsIn) {}

void CAcPlusRlcDec::Reset() {
  runs.ResetModel();
  symbols.ResetModel();
  run = -zeroThreshold;
  phase = Phase::kRunStart;
}

RlcStatus CAcPlusRlcDec::Decode(int& value) {
  switch (phase) {
    case Phase::kStopped:
      return stopStatus;
    case Phase::kRunStart:
      return DecodeAtRunStart(value);
    case Phase::kZeroBurst:
      return DecodeInBurst(value);
    case Phase::kEscaped:
      HandOutEscapeZero();
      value = 0;
      return RlcStatus::kDecoded;
    case Phase::kNeedRunLength:
      if (!ReadRunLength()) return stopStatus;
      break;
    case Phase::kRunZeros:
      break;
  }
  if (zerosLeft == 0) return DecodeRunEnd(value);
  HandOutRunZero();
  value = 0;
  return RlcStatus::kDecoded;
}

RlcStatus CAcPlusRlcDec::Flush() {
  switch (phase) {
    case Phase::kStopped:
      return flushAfterStop;
    case Phase::kRunStart:
      return RlcStatus::kDecoded;
    case Phase::kZeroBurst:
      EndRun();  // the zeros were all read at their own positions
      return RlcStatus::kDecoded;
    case Phase::kEscaped:  // fewer than B zeros cannot have coded an escape
      return Stop(RlcStatus::kUndecidable, RlcStatus::kUndecidable);
    case Phase::kNeedRunLength:
      if (!ReadRunLength()) return flushAfterStop;
      break;
    case Phase::kRunZeros:
      break;
  }
  // Flush codes the run length of the zeros seen so far: it must say none are left.
  if (zerosLeft != 0 || !endsAtValue) return Stop(RlcStatus::kUndecidable, RlcStatus::kUndecidable);
  EndRun();
  return RlcStatus::kDecoded;
}

// After kRefused nothing more of the block is coded, so the encoder's count
// stands where the arithmetic decoder's does.
RlcStatus CAcPlusRlcDec::Stop(RlcStatus decodeStatus, RlcStatus flushStatus) {
  phase = Phase::kStopped;
  stopStatus = decodeStatus;
  flushAfterStop = flushStatus;
  return decodeStatus;
}

void CAcPlusRlcDec::EndRun() {
  run = -zeroThreshold;
  phase = Phase::kRunStart;
}

// The first symbol of a run: a value, a 0 of a short run, or the escape.
RlcStatus CAcPlusRlcDec::DecodeAtRunStart(int& value) {
  if (OverBudget()) {
    // Over budget the encoder counts no zero and codes no value, so the block
    // ends here and Flush finds nothing. With B = 1 the first zero codes the
    // escape untested, which the stream may or may not hold.
    if (runMode && zeroThreshold == 1) return Stop(RlcStatus::kUndecidable, RlcStatus::kUndecidable);
    return Stop(RlcStatus::kRefused, RlcStatus::kDecoded);
  }
  visibleBits = decoder.BitsUsed();  // until the run is coded
  const int symbol = symbols.Decode();
  if (symbol == 0) {
    burstZeros = 0;
    phase = Phase::kZeroBurst;
    return TakeBurstZero(value);
  }
  if (runMode && symbol == valueCount) {
    escapeBits = decoder.BitsUsed();
    zerosLeft = zeroThreshold;
    phase = Phase::kEscaped;
    HandOutEscapeZero();
    value = 0;
    return RlcStatus::kDecoded;
  }
  value = symbol;
  EndRun();
  return RlcStatus::kDecoded;
}

// A later symbol of a short run: another 0, or the value that ends it.
RlcStatus CAcPlusRlcDec::DecodeInBurst(int& value) {
  // A refusal here fell somewhere in the rest of the run, at a position the
  // stream does not record.
  if (OverBudget()) return Stop(RlcStatus::kUndecidable, RlcStatus::kUndecidable);
  const int symbol = symbols.Decode();
  if (symbol == 0) return TakeBurstZero(value);
  if (runMode && symbol == valueCount) return Stop(RlcStatus::kUndecidable, RlcStatus::kUndecidable);
  value = symbol;
  EndRun();
  return RlcStatus::kDecoded;
}

RlcStatus CAcPlusRlcDec::TakeBurstZero(int& value) {
  if (runMode && burstZeros == zeroThreshold - 1) {
    return Stop(RlcStatus::kUndecidable, RlcStatus::kUndecidable);  // B zeros would have been an escape
  }
  ++burstZeros;
  ++run;
  value = 0;
  // Mirror: CAcPlusRlcEnc::CodeOutLongRun, coded at this very position.
  if (!runMode && burstZeros == zeroThreshold - 1) EndRun();
  return RlcStatus::kDecoded;
}

// One of the B zeros an escape stands for; the encoder codes the escape at the last.
void CAcPlusRlcDec::HandOutEscapeZero() {
  assert(zerosLeft > 0);
  --zerosLeft;
  ++run;
  if (zerosLeft != 0) return;
  visibleBits = escapeBits;
  phase = Phase::kNeedRunLength;
  // With M = 0 the run length goes out in the same call as the escape; a
  // refusal is kept by Stop and reported by the next call.
  if (maxRun == 0) static_cast<void>(ReadRunLength());
}

// The run length after an escape. False when the budget refused it: the
// encoder then halts, so the block is over and its Flush refuses too.
bool CAcPlusRlcDec::ReadRunLength() {
  if (OverBudget()) {
    Stop(RlcStatus::kRefused, RlcStatus::kRefused);
    return false;
  }
  zerosLeft = adaptiveRuns ? runs.Decode() : static_cast<int>(runs.DecodeBits(runBits));
  endsAtValue = zerosLeft < maxRun;
  phase = Phase::kRunZeros;
  if (zerosLeft == 0 && !endsAtValue) EndRun();
  return true;
}

// One zero after the escape's B; a maximal run is settled at its last zero.
void CAcPlusRlcDec::HandOutRunZero() {
  assert(zerosLeft > 0);
  --zerosLeft;
  ++run;
  if (zerosLeft == 0 && !endsAtValue) EndRun();  // nothing was read since its length
}

// The value that ends a run whose length was below M.
RlcStatus CAcPlusRlcDec::DecodeRunEnd(int& value) {
  assert(phase == Phase::kRunZeros && endsAtValue);
  if (OverBudget()) return Stop(RlcStatus::kRefused, RlcStatus::kDecoded);  // run settled, value refused
  const int symbol = symbols.Decode();
  if (symbol == 0 || (runMode && symbol == valueCount)) {
    return Stop(RlcStatus::kUndecidable, RlcStatus::kUndecidable);  // only a value can end such a run
  }
  value = symbol;
  EndRun();
  return RlcStatus::kDecoded;
}

}  // namespace quarlo
