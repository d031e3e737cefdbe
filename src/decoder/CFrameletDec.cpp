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

// The first sorting pass visits every top-level coefficient, one symbol
// each, before any set: a hostile header's frame gets only as many entries
// as its data can reach, and sets only once every coefficient is listed.
void CFrameletDec::InitLists() {
  const uint64_t room = limit->ReachableSymbols() + 2;
  const int top = levels - 1;
  FrameletStartLists(
      top, width >> levels, height >> levels,
      [&](const FrameletPos& pos) {
        if (lip.Count() < room) lip.Append(pos);
      },
      [](const FrameletSetEntry& /*set*/) {});
  if (lip.Count() == room) return;
  FrameletStartLists(
      top, width >> levels, height >> levels, [](const FrameletPos& /*pos*/) {},
      [&](const FrameletSetEntry& set) { lis.Append(set); });
}

bool CFrameletDec::DecodeLayer(ArithDecoder& decoder, CDecodeLimit& limitIn, int exponent) {
  limit = &limitIn;
  InitLists();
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
