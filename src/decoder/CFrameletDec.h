// Decoder of one framelet zero-tree run (one layer of coder kind 7): the
// lists over the frame's bands moved by decoded decisions.
// Mirror of CFrameletEnc: SortingPass <- SortingPass, RefinementPass <-
// RefinementPass, InitLists <- InitLists, DecodeLayer <- EncodeLayer.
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

namespace quarlo {

class CFrameletDec final {
 public:
  CFrameletDec(int widthIn, int heightIn, int levelsIn);

  // Decodes bit planes from 2^exponent down to 1 until they end or limit
  // stops them. Returns true when every bit plane was decoded.
  [[nodiscard]] bool DecodeLayer(ArithDecoder& decoderIn, CDecodeLimit& limitIn, int exponent);

  void Reconstruct(CDecodedFrame& out) const;
  int PlanesCompleted() const { return planesCompleted; }

 private:
  // List entries with the level field CZtList marks removed slots in.
  struct Point {
    int32_t x, y, level, band;
    FrameletPos Pos() const {
      return {static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(level),
              static_cast<int16_t>(band)};
    }
  };
  struct Set {
    int32_t x, y, level, band, type;  // type kSetTypeA or kSetTypeB
    Point AsPoint() const { return {x, y, level, band}; }
  };
  struct Models {
    CBasicDecoder& significance;
    CBasicDecoder& typeA;
    CBasicDecoder& typeB;
  };

  void InitLists();
  [[nodiscard]] bool SortingPass(int tLog2, const Models& m);
  [[nodiscard]] bool RefinementPass(int T, CBasicDecoder& model);
  // Type-A split: the offspring's decisions, then the type-B set.
  [[nodiscard]] bool SplitSet(int tLog2, const Set& s, CBasicDecoder& significance);
  // Mirror of CodeSignificance with the sign: true when p became significant.
  [[nodiscard]] bool DecodeSignificance(int tLog2, CBasicDecoder& significance, const Point& p);

  int width;
  int height;
  int levels;
  CZtList<Point> lip;
  CZtList<Set> lis;
  std::unique_ptr<DecodedSig[]> sig;  // each coefficient once
  uint32_t sigCount = 0;
  CDecodeLimit* limit = nullptr;
  int planesCompleted = 0;
};

}  // namespace quarlo
