// Decoder of one framelet zero-tree run (one layer of coder kind 7): the
// lists over the frame's bands moved by decoded decisions.
// Mirror of CFrameletEnc: the same set-partitioning skeleton and starting
// lists, Significance <- Significance, DecodeLayer <- EncodeLayer.
#pragma once

#include <cstdint>
#include <memory>

#include "decoder/ArithDecoder.h"
#include "decoder/CBasicDecoder.h"
#include "decoder/CDecodeLimit.h"
#include "decoder/CDecodedFrame.h"
#include "decoder/DecodedSig.h"
#include "format/SetPartitionFormat.h"
#include "frame/FrameletOrderEntry.h"
#include "geometry/CZtList.h"
#include "geometry/FrameletOffspring.h"
#include "geometry/FrameletSets.h"
#include "geometry/TSetPartitioning.h"

namespace quarlo {

class CFrameletDec final : private FrameletSetGeometry {
 public:
  CFrameletDec(int widthIn, int heightIn, int levelsIn);

  // Decodes bit planes from 2^exponent down to 1 until they end or limit
  // stops them. Returns true when every bit plane was decoded.
  [[nodiscard]] bool DecodeLayer(ArithDecoder& decoderIn, CDecodeLimit& limitIn, int exponent);

  void Reconstruct(CDecodedFrame& out) const;
  int PlanesCompleted() const { return planesCompleted; }

  // Bytes of one entry of each list.
  static constexpr uint64_t kListEntryBytes = sizeof(FrameletPos) + sizeof(FrameletSetEntry);

 private:
  friend class TSetPartitioning<CFrameletDec>;

  void InitLists();

  // The skeleton's policy (see TSetPartitioning.h): each decision is read
  // from the stream; the geometry is FrameletSetGeometry.
  bool Stop() { return limit->Stop(); }
  void BeginPlane(int tLog2In) { tLog2 = tLog2In; }
  // Mirror of Significance: the sign with the significance.
  PointSignificance Significance(const FrameletPos& pos);
  bool SetSignificant(const FrameletSetEntry& set) const {
    return (set.type == kSetTypeA ? models->typeA : models->typeB).Decode() != 0;
  }
  uint32_t SignificantCount() const { return sigCount; }
  void Refine(uint32_t i, int /*tLog2*/) const { sig[i].Refine(models->refinement.Decode()); }
  void EndPlane(int tLog2Done);

  int width;
  int height;
  int levels;
  CZtList<FrameletPos> lip;
  CZtList<FrameletSetEntry> lis;
  std::unique_ptr<DecodedSig[]> sig;  // each coefficient once
  uint32_t sigCount = 0;
  CDecodeLimit* limit = nullptr;
  int planesCompleted = 0;
  // Set only while DecodeLayer runs.
  SetPartitionModels<CBasicDecoder>* models = nullptr;
  int tLog2 = 0;
};

}  // namespace quarlo
