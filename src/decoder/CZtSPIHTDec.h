// Decoder of coder kind 1, the set-partitioning (SPIHT) coder: the same
// lists as the encoder, moved by decoded decisions instead of tested values.
// Mirror of CZtSPIHTEnc: SortingPass <- SortingPass, RefinementPass <-
// RefinementPass, the models R, S, A, B and their resets.
#pragma once

#include "decoder/CZeroTreeDec.h"
#include "geometry/CZtList.h"
#include "geometry/ZtListEntry.h"

namespace quarlo {

class CZtSPIHTDec final : public CZeroTreeDec {
 public:
  CZtSPIHTDec(int width, int height, int levels, int exponent);

  void Decode(ArithDecoder& decoderIn, CDecodeLimit& limitIn);

 private:
  struct Models {
    CBasicDecoder& S;  // 0 insignificant, 1 positive, 2 negative
    CBasicDecoder& A;  // type-A set significant
    CBasicDecoder& B;  // type-B set significant
  };

  [[nodiscard]] bool SortingPass(int tLog2, const Models& m);
  [[nodiscard]] bool RefinementPass(int T, CBasicDecoder& R);
  enum class Significance { kInsignificant, kSignificant, kStop };
  // Mirror of CodeSignificance.
  [[nodiscard]] Significance DecodeSignificance(int tLog2, CBasicDecoder& S, int col, int row, int level);
  // The type-A split: the offspring's decisions, then the type-B set.
  [[nodiscard]] bool SplitTypeA(int tLog2, const Models& m, const ZtSetEntry& e);
  // Whether offspring (col, row) of a level-0 set lies in level 1's cleared
  // quadrant, where nothing is coded.
  bool Cleared(int parentLevel, int col, int row) const {
    return parentLevel == 0 && col < pyramid.Level(0).Cols() && row < pyramid.Level(0).Rows();
  }

  CZtList<ZtPoint> lip;
  CZtList<ZtSetEntry> lis;
  uint32_t refineCount = 0;
};

}  // namespace quarlo
