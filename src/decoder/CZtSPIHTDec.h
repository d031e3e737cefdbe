// Decoder of coder kind 1, the set-partitioning (SPIHT) coder: the same
// lists as the encoder, moved by decoded decisions instead of tested values.
// Mirror of CZtSPIHTEnc: the same set-partitioning skeleton with the same
// offspring and models, Significance <- Significance.
#pragma once

#include "decoder/CZeroTreeDec.h"
#include "format/SetPartitionFormat.h"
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

  // The skeleton's policy (see TSetPartitioning.h): each decision is read
  // from the stream.
  bool Stop() { return CZeroTreeDec::Stop(); }
  void BeginPlane(int tLog2In) { tLog2 = tLog2In; }
  // Mirror of Significance.
  PointSignificance Significance(const ZtPoint& p);
  void ListCoarsest();
  bool SetSignificant(const ZtSetEntry& e) const {
    return (e.type == kSetTypeA ? models->typeA : models->typeB).Decode() != 0;
  }
  template <class Visit>
  bool ForOffspringPoints(const ZtSetEntry& e, Visit&& visit) const;
  template <class Visit>
  void ForOffspringSets(const ZtSetEntry& e, Visit&& visit) const;
  bool HasTypeB(const ZtSetEntry& e) const { return e.level + 2 < pyramid.levelCount; }
  static ZtSetEntry TypeB(const ZtSetEntry& e) { return {e.col, e.row, e.level, kSetTypeB}; }
  uint32_t SignificantCount() const { return sigCount; }
  void Refine(uint32_t i, int planeLog2) { RefineEntry(1 << planeLog2, models->refinement, sig[i]); }
  void EndPlane(int tLog2Done);
  static constexpr uint32_t kLookAhead = 0;
  static void Ahead(const ZtSetEntry& /*e*/) {}

  CZtList<ZtPoint> lip;
  CZtList<ZtSetEntry> lis;
  // Set only while Decode runs.
  SetPartitionModels<CBasicDecoder>* models = nullptr;
  int tLog2 = 0;
};

}  // namespace quarlo
