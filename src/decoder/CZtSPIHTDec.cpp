// Set-partitioning decoding (kind 1): sorting and refinement passes.
#include "decoder/CZtSPIHTDec.h"

#include <bit>
#include <cassert>

#include "base/FloorLog2.h"
#include "format/SetPartitionFormat.h"
#include "frame/QuadScan.h"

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
  SetPartitionModels<CBasicDecoder> planeModels(decoderIn);
  models = &planeModels;
  ListCoarsest();
  const bool complete = TSetPartitioning<CZtSPIHTDec>(*this, lip, lis).Run(FloorLog2(static_cast<uint32_t>(threshold)));
  models = nullptr;
  if (complete) limit->AtNaturalEnd();
}

// The first sorting pass visits every coarsest coefficient, one symbol
// each, before any set: a hostile header's frame gets only as many entries
// as its data can reach, and sets only once every coefficient is listed.
void CZtSPIHTDec::ListCoarsest() {
  const CZtLevel& coarsest = pyramid.Level(0);
  const uint64_t room = limit->ReachableSymbols() + 2;
  const bool full = QuadScan(0, 0, coarsest.Cols() - 1, coarsest.Rows() - 1, [&](int col, int row) {
    lip.Append({col, row, 0});
    return lip.Count() == room;
  });
  if (full) return;
  QuadScan(0, 0, coarsest.Cols() - 1, coarsest.Rows() - 1, [&](int col, int row) {
    lis.Append({col, row, 0, kSetTypeA});
    return false;
  });
}

void CZtSPIHTDec::EndPlane(int /*tLog2Done*/) {
  ++planesCompleted;
  models->Reset();
}

PointSignificance CZtSPIHTDec::Significance(const ZtPoint& p) {
  const int symbol = models->significance.Decode();
  if (symbol == 0) return PointSignificance::kInsignificant;
  return AddSignificant(p.level, p.col, p.row, tLog2, symbol == 2) ? PointSignificance::kStop
                                                                   : PointSignificance::kSignificant;
}

// Every offspring entry the level's geometry gives, but those in the cleared
// quadrant.
template <class Visit>
bool CZtSPIHTDec::ForOffspringPoints(const ZtSetEntry& e, Visit&& visit) const {
  // The mask's entries in ascending order, lowest set bit first.
  for (uint32_t mask = OffspringMask(e.level, e.col, e.row); mask != 0; mask &= mask - 1u) {
    const int k = std::countr_zero(mask);
    const int col = 2 * e.col + ZtOffspring::kDx[k];
    const int row = 2 * e.row + ZtOffspring::kDy[k];
    if (InClearedQuadrant(e.level, col, row)) continue;
    if (visit(ZtPoint(col, row, e.level + 1))) return true;
  }
  return false;
}

template <class Visit>
void CZtSPIHTDec::ForOffspringSets(const ZtSetEntry& e, Visit&& visit) const {
  ForOffspringPoints(e, [&](const ZtPoint& p) {
    visit(ZtSetEntry(p.col, p.row, p.level, kSetTypeA));
    return false;
  });
}

}  // namespace quarlo
