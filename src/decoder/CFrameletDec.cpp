// Framelet zero-tree decoding: one layer's sorting and refinement passes.
#include "decoder/CFrameletDec.h"

#include <cassert>

#include "format/FrameletLayersFormat.h"
#include "format/SetPartitionFormat.h"
#include "frame/QuadScan.h"
#include "geometry/FrameletOffspring.h"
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
  const int top = levels - 1;
  const auto scanTop = [&](auto&& visit) { return QuadScan(0, 0, (width >> levels) - 1, (height >> levels) - 1, visit); };
  const uint64_t room = limit->ReachableSymbols() + 2;
  setsListed = false;
  for (const int band : kFrameletStartBands) {
    const bool full = scanTop([&](int col, int row) {
      lip.Append({col, row, top, band});
      return lip.Count() == room;
    });
    if (full) return;
  }
  setsListed = true;
  for (const int band : kFrameletStartBands) {
    if (band == 0) continue;
    scanTop([&](int col, int row) {
      lis.Append({col, row, top, band, kSetTypeA});
      return false;
    });
  }
}

bool CFrameletDec::DecodeLayer(ArithDecoder& decoder, CDecodeLimit& limitIn, int exponent) {
  limit = &limitIn;
  InitLists();
  CBasicDecoder refinement(decoder, kSetRefinementModel), significance(decoder, kSignificanceModel),
      typeA(decoder, kSetTypeAModel), typeB(decoder, kSetTypeBModel);
  const Models m{significance, typeA, typeB};
  for (int tLog2 = exponent;; --tLog2) {
    const int T = 1 << tLog2;
    if (SortingPass(tLog2, m) || RefinementPass(T, refinement)) return false;
    ++planesCompleted;
    for (CBasicDecoder* model : {&refinement, &significance, &typeA, &typeB}) model->ResetModel();
    if (tLog2 == 0) return true;
  }
}

bool CFrameletDec::DecodeSignificance(int tLog2, CBasicDecoder& significance, const Point& p) {
  const int symbol = significance.Decode();
  if (symbol == 0) return false;
  sig[sigCount++] = DecodedSig::Significant(LayoutIndex(width, height, p.Pos()), tLog2, symbol == 2);
  return true;
}

bool CFrameletDec::SortingPass(int tLog2, const Models& m) {
  const bool stopped = lip.Walk([&](Point& p) {
    if (limit->Stop()) return true;
    if (DecodeSignificance(tLog2, m.significance, p)) lip.Remove(p);
    return false;
  });
  if (stopped) return true;
  assert(setsListed);  // the data reached past the coefficients listed
  return lis.Walk([&](Set& s) {
    if (limit->Stop()) return true;
    if (s.type == kSetTypeA) {
      if (m.typeA.Decode() == 0) return false;
      if (SplitSet(tLog2, s, m.significance)) return true;
    } else {
      if (m.typeB.Decode() == 0) return false;
      const FrameletOffspring o = FrameletOffspringOf(s.AsPoint().Pos());
      for (int k = 0; k < o.count; ++k) {
        lis.Append({o.pos[k].x, o.pos[k].y, o.pos[k].level, o.pos[k].band, kSetTypeA});
      }
    }
    lis.Remove(s);
    return false;
  });
}

bool CFrameletDec::SplitSet(int tLog2, const Set& s, CBasicDecoder& significance) {
  const FrameletOffspring o = FrameletOffspringOf(s.AsPoint().Pos());
  for (int k = 0; k < o.count; ++k) {
    if (limit->Stop()) return true;
    const Point child{o.pos[k].x, o.pos[k].y, o.pos[k].level, o.pos[k].band};
    if (!DecodeSignificance(tLog2, significance, child)) lip.Append(child);
  }
  if (s.level >= 2) lis.Append({s.x, s.y, s.level, s.band, kSetTypeB});
  return false;
}

bool CFrameletDec::RefinementPass(int T, CBasicDecoder& model) {
  if (T <= 1) return false;
  for (uint32_t i = 0; i < sigCount; ++i) {
    if (limit->Stop()) return true;
    sig[i].Refine(model.Decode());
  }
  return false;
}

void CFrameletDec::Reconstruct(CDecodedFrame& out) const {
  for (uint32_t i = 0; i < sigCount; ++i) out[sig[i].index] = sig[i].Value(IntervalRule::kRounded);
}

}  // namespace quarlo
