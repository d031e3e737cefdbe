// Framelet zero-tree decoding: one layer's side of the set-partitioning skeleton.
#include "decoder/CFrameletDec.h"

#include <cassert>

#include "format/SetPartitionFormat.h"
#include "geometry/PyramidLayout.h"

namespace quarlo {

namespace {

size_t Coefficients(int width, int height) { return static_cast<size_t>(width) * static_cast<size_t>(height); }

}  // namespace

CFrameletDec::CFrameletDec(int widthIn, int heightIn, int levelsIn)
    : width(widthIn),
      height(heightIn),
      levels(levelsIn),
      // Each coefficient enters lip once; each set is type A once and type B
      // once, and only coefficients of levels above the finest have sets.
      lip(static_cast<uint32_t>(Coefficients(widthIn, heightIn))),
      lis(static_cast<uint32_t>(Coefficients(widthIn, heightIn))),
      sig(new DecodedSig[Coefficients(widthIn, heightIn)]) {}

bool CFrameletDec::DecodeLayer(ArithDecoder& decoder, CDecodeLimit& limitIn, int exponent) {
  limit = &limitIn;
  FrameletStartLists(
      levels - 1, width >> levels, height >> levels, [this](const FrameletPos& pos) { lip.Append(pos); },
      [this](const FrameletSetEntry& set) { lis.Append(set); });
  SetPartitionModels<CBasicDecoder> planeModels(decoder);
  models = &planeModels;
  const bool complete = TSetPartitioning<CFrameletDec>(*this, lip, lis).Run(exponent);
  models = nullptr;
  return complete;
}

void CFrameletDec::EndPlane(int /*tLog2Done*/) {
  ++planesCompleted;
  models->Reset();
}

PointSignificance CFrameletDec::Significance(const FrameletPos& pos) {
  const int symbol = models->significance.Decode();
  if (symbol == 0) return PointSignificance::kInsignificant;
  sig[sigCount++] = DecodedSig::Significant(LayoutIndex(width, height, pos), tLog2, symbol == 2);
  return PointSignificance::kSignificant;
}

void CFrameletDec::Reconstruct(CDecodedFrame& out) const {
  for (uint32_t i = 0; i < sigCount; ++i) out[sig[i].index] = sig[i].Value(IntervalRule::kRounded);
}

}  // namespace quarlo
