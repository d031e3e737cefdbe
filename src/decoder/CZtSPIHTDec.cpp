// Set-partitioning decoding (kind 1): sorting and refinement passes.
#include "decoder/CZtSPIHTDec.h"

#include <cassert>

#include "base/FloorLog2.h"
#include "frame/QuadScan.h"
#include "format/SetPartitionFormat.h"

namespace quarlo {

namespace {

uint32_t ListCapacity(int width, int height) {
  return static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 3u / 2u;
}

}  // namespace

CZtSPIHTDec::CZtSPIHTDec(int width, int height, int levels, int exponent)
    : CZeroTreeDec(width, height, levels, exponent),
      lip(ListCapacity(width, height)),
      lis(ListCapacity(width, height)) {}

void CZtSPIHTDec::Decode(ArithDecoder& decoderIn, CDecodeLimit& limitIn) {
  decoder = &decoderIn;
  limit = &limitIn;
  CBasicDecoder R(decoderIn, kSetRefinementModel), S(decoderIn, kSignificanceModel), A(decoderIn, kSetTypeAModel),
      B(decoderIn, kSetTypeBModel);
  const Models m{S, A, B};
  ListCoarsest();
  for (int tLog2 = FloorLog2(static_cast<uint32_t>(threshold));; --tLog2) {
    const int T = 1 << tLog2;
    if (SortingPass(tLog2, m)) return;
    refineCount = sigCount;
    if (RefinementPass(T, R)) return;
    ++planesCompleted;
    for (CBasicDecoder* model : {&R, &S, &A, &B}) model->ResetModel();
    if (tLog2 == 0) break;
  }
  limit->AtNaturalEnd();
}

// The first sorting pass visits every coarsest coefficient, one symbol
// each, before any set: a hostile header's frame gets only as many entries
// as its data can reach, and sets only once every coefficient is listed.
void CZtSPIHTDec::ListCoarsest() {
  const CZtLevel& coarsest = pyramid.Level(0);
  const uint64_t room = limit->ReachableSymbols() + 2;
  setsListed = !QuadScan(0, 0, coarsest.Cols() - 1, coarsest.Rows() - 1, [&](int col, int row) {
    lip.Append({col, row, 0});
    return lip.Count() == room;
  });
  if (!setsListed) return;
  QuadScan(0, 0, coarsest.Cols() - 1, coarsest.Rows() - 1, [&](int col, int row) {
    lis.Append({col, row, 0, kSetTypeA});
    return false;
  });
}

CZtSPIHTDec::Significance CZtSPIHTDec::DecodeSignificance(int tLog2, CBasicDecoder& S, int col, int row,
                                                          int level) {
  const int symbol = S.Decode();
  if (symbol == 0) return Significance::kInsignificant;
  return AddSignificant(level, col, row, tLog2, symbol == 2) ? Significance::kStop : Significance::kSignificant;
}

bool CZtSPIHTDec::SortingPass(int tLog2, const Models& m) {
  const bool stopped = lip.Walk([&](ZtPoint& p) {
    if (Stop()) return true;
    const Significance s = DecodeSignificance(tLog2, m.S, p.col, p.row, p.level);
    if (s == Significance::kSignificant) lip.Remove(p);
    return s == Significance::kStop;
  });
  if (stopped) return true;
  assert(setsListed);  // the data reached past the coefficients listed
  return lis.Walk([&](ZtSetEntry& e) {
    if (Stop()) return true;
    if (e.type == kSetTypeA) {
      if (m.A.Decode() == 0) return false;
      if (SplitTypeA(tLog2, m, e)) return true;
      lis.Remove(e);
      return false;
    }
    if (m.B.Decode() == 0) return false;
    const ZtOffspring o = Offspring(e.level, e.col, e.row);
    for (int k = 0; k < ZtOffspring::kMax; ++k) {
      if (o.cells[k] == nullptr || Cleared(e.level, o.Col(k), o.Row(k))) continue;
      lis.Append({o.Col(k), o.Row(k), e.level + 1, kSetTypeA});
    }
    lis.Remove(e);
    return false;
  });
}

bool CZtSPIHTDec::SplitTypeA(int tLog2, const Models& m, const ZtSetEntry& e) {
  const ZtOffspring o = Offspring(e.level, e.col, e.row);
  for (int k = 0; k < ZtOffspring::kMax; ++k) {
    if (o.cells[k] == nullptr || Cleared(e.level, o.Col(k), o.Row(k))) continue;
    if (Stop()) return true;
    const Significance s = DecodeSignificance(tLog2, m.S, o.Col(k), o.Row(k), e.level + 1);
    if (s == Significance::kStop) return true;
    if (s == Significance::kInsignificant) lip.Append({o.Col(k), o.Row(k), e.level + 1});
  }
  if (e.level + 2 < pyramid.levelCount) lis.Append({e.col, e.row, e.level, kSetTypeB});
  return false;
}

bool CZtSPIHTDec::RefinementPass(int T, CBasicDecoder& R) {
  if (T <= 1) return false;
  for (uint32_t i = 0; i < refineCount; ++i) {
    if (Stop()) return true;
    RefineEntry(T, R, sig[i]);
  }
  return false;
}

}  // namespace quarlo
