// Decoder of coder kind 0, the embedded zero-tree coder, and the frame its
// set-partitioning sibling shares: the arithmetic decoder and stopping rule in
// use, the list of significant coefficients with their intervals, and the
// refinement step.
// Mirror of CZeroTreeEnc: DominantPass <- DominantPass, SubordinatePass <-
// SubordinatePass, RefineEntry <- RefineEntry, CodeCell <- CodeCell.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "decoder/ArithDecoder.h"
#include "decoder/CBasicDecoder.h"
#include "decoder/CDecodeLimit.h"
#include "decoder/CDecodedFrame.h"
#include "decoder/DecodedSig.h"
#include "geometry/CZeroTree.h"

namespace quarlo {

class CZeroTreeDec : public CZeroTree {
 public:
  // The frame's size and level count, as the stream header gives them, and
  // the header's magnitude exponent: T0 = 2^exponent.
  CZeroTreeDec(int width, int height, int levels, int exponent);

  // Decodes bit planes from T0 down until the coding ends or limit stops it.
  void Decode(ArithDecoder& decoderIn, CDecodeLimit& limitIn);

  // Writes every significant coefficient into out (the rest stay 0).
  void Reconstruct(CDecodedFrame& out, IntervalRule rule) const;

  // Bit planes whose every pass was decoded.
  int PlanesCompleted() const { return planesCompleted; }

 protected:
  struct DominantModels {
    CBasicDecoder* d[4];  // by (parent newly significant, previous significant)
  };

  // Whether the next test point stops decoding.
  [[nodiscard]] bool Stop() { return limit->Stop(); }
  // A newly significant coefficient of level l at (col, row), at threshold
  // 2^tLog2. True when decoding must stop: the coefficient was significant
  // already, which the encoder cannot have coded.
  [[nodiscard]] bool AddSignificant(int l, int col, int row, int tLog2, bool negative);
  // Mirror of RefineEntry: one bit of R halves the entry's interval. Inline:
  // the refinement passes run it once per significant coefficient.
  static void RefineEntry(int T, CBasicDecoder& R, DecodedSig& entry) {
    if (T > 1) entry.Refine(R.Decode());
  }

  ArithDecoder* decoder = nullptr;  // set while Decode runs
  CDecodeLimit* limit = nullptr;
  std::unique_ptr<DecodedSig[]> sig;  // capacity W x H, each coefficient once
  uint32_t sigCount = 0;
  uint32_t sigCapacity;
  std::vector<uint64_t> significant;  // one bit per frame index, set once it is significant
  int planesCompleted = 0;

 private:
  [[nodiscard]] bool DominantPass(int tLog2, DominantModels& models);
  [[nodiscard]] bool SubordinatePass(int T, CBasicDecoder& R);
  // Mirror of CodeCell; true when decoding must stop.
  [[nodiscard]] bool DecodeCell(int l, int col, int row, int tLog2, DominantModels& models);
  void MarkOffspring(int l, int col, int row) { Offspring(l, col, row).SetState(mark); }

  // Marks of "inside a zero tree" carry the pass they belong to, so the marks
  // of an earlier pass need no clearing.
  static constexpr int32_t kMarkBase = 256;
  int32_t mark = kMarkBase;
  bool prevSignificant = false;
  bool finestAdjusted = false;
};

}  // namespace quarlo
