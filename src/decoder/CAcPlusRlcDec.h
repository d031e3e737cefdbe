// Mirror of CAcPlusRlcEnc for a decoder that knows the bit limit.
//
// The encoder codes a run of zeros when the run ends, so this decoder reads
// ahead: from the first Decode of a block to its Flush no other model may
// decode from the same arithmetic decoder (the encoder's owner codes nothing
// else inside a block either). EncoderBitsUsed() gives, before each position,
// the BitsUsed the encoder's owner saw before the same position, for its own
// budget tests.
#pragma once

#include <cstdint>

#include "decoder/ArithDecoder.h"
#include "decoder/CBasicDecoder.h"
#include "format/ModelParameters.h"
#include "model/CAcPlusRlc.h"

namespace quarlo {

enum class RlcStatus {
  kDecoded,      // the value is the one the encoder took (Flush: it was not refused)
  kRefused,      // the budget refused: nothing more of the block is coded, so
                 // the values from here are not in the stream (Flush: refused)
  kUndecidable,  // the stream cannot say: a refusal inside a run of deferred
                 // zeros whose length the decoder cannot know, or a stream that
                 // breaks the encoder's rules
};

class CAcPlusRlcDec final : public CAcPlusRlc {
 public:
  CAcPlusRlcDec(ArithDecoder& decoderIn, int valueCountIn, int zeroThresholdIn, int runBitsIn, bool adaptiveRunsIn);
  CAcPlusRlcDec(ArithDecoder& decoderIn, const RunLengthParameters& p)
      : CAcPlusRlcDec(decoderIn, p.valueCount, p.zeroThreshold, p.runBits, p.adaptiveRuns) {}

  // Mirror: CAcPlusRlcEnc::Reset.
  void Reset();

  // Mirror: CAcPlusRlcEnc::Encode. Sets value only with kDecoded. After any
  // other status the block is over until Reset.
  [[nodiscard]] RlcStatus Decode(int& value);

  // Mirror: CAcPlusRlcEnc::Flush.
  [[nodiscard]] RlcStatus Flush();

  // The encoder's BitsUsed() before its call for the next position (exact
  // unless a call returned kUndecidable). Without a run read ahead it is the
  // arithmetic decoder's own count.
  uint32_t EncoderBitsUsed() const { return ReadAhead() ? visibleBits : decoder.BitsUsed(); }

  const CBasicDecoder& SymbolCoder() const { return symbols; }
  const CBasicDecoder& RunCoder() const { return runs; }

 private:
  // What the decoder knows about the positions ahead.
  enum class Phase {
    kRunStart,       // no run pending
    kZeroBurst,      // burstZeros 0 symbols read; a value or Flush ends the run
    kEscaped,        // escape read; zerosLeft of its B zeros still to hand out
    kNeedRunLength,  // the B zeros are out; the run length is next in the stream
    kRunZeros,       // run length read; zerosLeft zeros still to hand out
    kStopped,        // the block is over; stopStatus tells why
  };

  bool OverBudget() const { return decoder.BitsUsed() >= bitLimit; }
  bool ReadAhead() const {
    return phase != Phase::kRunStart && !(phase == Phase::kStopped && stopStatus == RlcStatus::kRefused);
  }
  RlcStatus Stop(RlcStatus decodeStatus, RlcStatus flushStatus);
  [[nodiscard]] RlcStatus DecodeAtRunStart(int& value);
  [[nodiscard]] RlcStatus DecodeInBurst(int& value);
  [[nodiscard]] RlcStatus DecodeRunEnd(int& value);
  [[nodiscard]] RlcStatus TakeBurstZero(int& value);
  void HandOutEscapeZero();
  void HandOutRunZero();
  [[nodiscard]] bool ReadRunLength();
  void EndRun();

  ArithDecoder& decoder;
  CBasicDecoder symbols;
  CBasicDecoder runs;
  const bool adaptiveRuns;
  Phase phase = Phase::kRunStart;
  int burstZeros = 0;
  int zerosLeft = 0;
  bool endsAtValue = false;  // run length below M: a value or Flush ends the run
  uint32_t visibleBits = 0;  // while reading ahead: the encoder's BitsUsed here
  uint32_t escapeBits = 0;   // BitsUsed once the escape is coded
  RlcStatus stopStatus = RlcStatus::kDecoded;
  RlcStatus flushAfterStop = RlcStatus::kDecoded;
};

}  // namespace quarlo
