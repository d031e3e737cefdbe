// Decoder of coder kind 1, the set-partitioning (SPIHT) coder: the same
// lists as the encoder, moved by decoded decisions instead of tested values.
// Mirror of CZtSPIHTEnc: the same set-partitioning skeleton with the same
// offspring, Significance <- Significance, the models R, S, A, B and their
// resets.
#pragma once

#include "decoder/CZeroTreeDec.h"
#include "geometry/CZtList.h"
#include "geometry/TSetPartitioning.h"
#include "geometry/ZtListEntry.h"

namespace quarlo {

class CZtSPIHTDec final : public CZeroTreeDec {
 public:
  CZtSPIHTDec(int width, int height, int levels, int exponent);

  void Decode(ArithDecoder& decoderIn, CDecodeLimit& limitIn);

 private:
  friend class TSetPartitioning<CZtSPIHTDec>;
  using Point = ZtPoint;
  using Set = ZtSetEntry;
  struct Models {
    CBasicDecoder& R;  // refinement bits
    CBasicDecoder& S;  // 0 insignificant, 1 positive, 2 negative
    CBasicDecoder& A;  // type-A set significant
    CBasicDecoder& B;  // type-B set significant
  };

  // The skeleton's policy (see TSetPartitioning.h): each decision is read
  // from the stream.
  bool Stop() { return CZeroTreeDec::Stop(); }
  void BeginPlane(int tLog2In) { tLog2 = tLog2In; }
  // Mirror of Significance.
  PointSignificance Significance(const ZtPoint& p);
  bool SetSignificant(const ZtSetEntry& e) const { return (e.type == kSetTypeA ? models->A : models->B).Decode() != 0; }
  template <class Visit>
  bool ForOffspringPoints(const ZtSetEntry& e, Visit&& visit);
  template <class Visit>
  void ForOffspringSets(const ZtSetEntry& e, Visit&& visit);
  bool HasTypeB(const ZtSetEntry& e) const { return e.level + 2 < pyramid.levelCount; }
  static ZtSetEntry TypeB(const ZtSetEntry& e) { return {e.col, e.row, e.level, kSetTypeB}; }
  uint32_t SignificantCount() const { return sigCount; }
  void Refine(uint32_t i) { RefineEntry(1 << tLog2, models->R, sig[i]); }
  void EndPlane(int tLog2Done);
  static constexpr uint32_t kLookAhead = 0;
  static void Ahead(const ZtSetEntry&) {}

  // Whether offspring (col, row) of a level-0 set lies in level 1's cleared
  // quadrant, where nothing is coded.
  bool Cleared(int parentLevel, int col, int row) const {
    return parentLevel == 0 && col < pyramid.Level(0).Cols() && row < pyramid.Level(0).Rows();
  }

  CZtList<ZtPoint> lip;
  CZtList<ZtSetEntry> lis;
  // Set only while Decode runs.
  const Models* models = nullptr;
  int tLog2 = 0;
};

}  // namespace quarlo
