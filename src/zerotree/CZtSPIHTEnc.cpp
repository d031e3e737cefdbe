// The SPIHT coder's intake, pass loop, sorting pass and refinement pass.
#include "zerotree/CZtSPIHTEnc.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "frame/CFrameDWT.h"
#include "format/SetPartitionFormat.h"
#include "frame/QuadScan.h"

namespace quarlo {

namespace {

// Look-ahead of the set sweep, in entries: far enough for a load from
// memory to arrive before the sweep gets there.
constexpr uint32_t kAhead = 32;

void Prefetch(const void* p) {
  if (p != nullptr) __builtin_prefetch(p);
}

}  // namespace

CZtSPIHTEnc::CZtSPIHTEnc(int width, int height, int levels)
    : CZeroTreeEnc(width, height, levels), lip(lsp.Capacity()), lis(lsp.Capacity()), maxima(pyramid) {}

// The maxima come from the frame's values in one sweep down the levels, row
// by row; the pyramid's cells stay untouched. The frame's geometry gives
// every cell four offspring.
void CZtSPIHTEnc::LoadFrame(const CFrameDWT& frame) {
  TakeGeometryAndThreshold(frame);
  source = &frame;
  maxima.BuildFromRows(*this, [this](int l, int row, uint8_t* out) { WidthRow(l, row, out); });
}

void CZtSPIHTEnc::WidthRow(int l, int row, uint8_t* out) const {
  const auto widths = [](const float* values, size_t n, uint8_t* to) {
    for (size_t k = 0; k < n; ++k) to[k] = RoundedWidthFast(values[k]);
  };
  const int L = pyramid.levelCount - 1;
  if (l == 0) {
    widths(source->Band(L - 1, 0).Row(static_cast<uint32_t>(row)), pyramid.Level(0).width, out);
    return;
  }
  // The row crosses the top-left quadrant (cleared) and band 1, or bands 2 and 3.
  const CDWTLevel& band = source->Level(L - l);
  const size_t w = band.width;
  const auto r = static_cast<uint32_t>(row);
  if (r < band.height) {
    std::fill_n(out, w, uint8_t{0});
    widths(source->Band(L - l, 1).Row(r), w, out + w);
  } else {
    widths(source->Band(L - l, 2).Row(r - band.height), w, out);
    widths(source->Band(L - l, 3).Row(r - band.height), w, out + w);
  }
}

// Mirror: the kind-1 coefficient decoder builds the same initial lists and
// runs the same pass loop, resetting its models at the same points.
int32_t CZtSPIHTEnc::Encode(ArithEncoder& encoderIn, int32_t budget) {
  BeginEncode(encoderIn);
  lis.Clear();
  lip.Clear();
  CBasicEncoder refinement(encoderIn, kSetRefinementModel);
  CBasicEncoder significance(encoderIn, kSignificanceModel);
  CBasicEncoder setA(encoderIn, kSetTypeAModel);
  CBasicEncoder setB(encoderIn, kSetTypeBModel);
  const ZtSpihtModels models{significance, setA, setB};

  // Every level-0 coefficient starts in both lists, in quad-split order.
  const CZtLevel& root = pyramid.Level(0);
  QuadScan(0, 0, root.Cols() - 1, root.Rows() - 1, [this](int col, int row) {
    lis.Append(TypeASet(col, row, 0));
    lip.Append({*FrameCell(*source, 0, col, row), col, row, 0});
    return false;
  });

  for (int32_t T = threshold; T != 0; T >>= 1) {
    if (SortingPass({T - 0.5, CZtSubtreeMaxima::WidthOf(T)}, budget, models)) break;
    refineCount = lsp.Count();  // includes this pass's new coefficients
    if (RefinementPass(T, budget, refinement)) break;
    PassDone(T);
    for (CBasicEncoder* m : {&refinement, &significance, &setA, &setB}) m->ResetModel();
  }
  return EndEncode();
}

// Mirror: the kind-1 decoder's sorting pass walks the same lists and reads
// a symbol wherever one is written here.
bool CZtSPIHTEnc::SortingPass(const Plane& plane, int32_t budget, const ZtSpihtModels& models) {
  using PointSweep = CZtList<ZtValuePoint>::Sweep;
  const auto nothing = [](const ZtValuePoint&) {};
  const bool spent = lip.SweepAhead(0, nothing, [&](ZtValuePoint& p) {
    if (BudgetSpent(budget)) return PointSweep::kStop;
    if (CodeSignificance(plane, models.S, p.value) == 0) return PointSweep::kKeep;
    lsp.Append({p.Col(), p.Row(), p.Level(), std::fabs(p.value)});
    return PointSweep::kDrop;
  });
  if (spent) return true;

  // Sets appended while sweeping are reached in this same sweep.
  using SetSweep = CZtList<ZtSetWidth>::Sweep;
  const auto split = [this, &plane](const ZtSetWidth& e) { PrefetchSplit(plane.tWidth, e); };
  return lis.SweepAhead(kAhead, split, [&](ZtSetWidth& e) {
    if (BudgetSpent(budget)) return SetSweep::kStop;
    const bool significant = e.width >= plane.tWidth;
    if (e.type == kSetTypeA) {
      models.A.Encode(significant ? 1 : 0);
      if (!significant) return SetSweep::kKeep;
      return SplitTypeA(plane, budget, models.S, e) ? SetSweep::kStop : SetSweep::kDrop;
    }
    models.B.Encode(significant ? 1 : 0);
    if (!significant) return SetSweep::kKeep;
    SplitTypeB(e);
    return SetSweep::kDrop;
  });
}

// A stop here leaves the set in lis as type A with the offspring coded so
// far already in lsp or lip.
bool CZtSPIHTEnc::SplitTypeA(const Plane& plane, int32_t budget, CBasicEncoder& S, const ZtSetWidth& e) {
  assert(OffspringMask(e.level, e.col, e.row) == 0x0fu);
  const int child = e.level + 1;
  const float* const rows[2] = {OffspringRow(e, 0), OffspringRow(e, 1)};
  if (rows[0] != nullptr) {  // else all four lie in the cleared quadrant
    for (int k = 0; k < 4; ++k) {
      if (BudgetSpent(budget)) return true;
      const int dx = ZtOffspring::kDx[k];
      const int dy = ZtOffspring::kDy[k];
      const float v = rows[dy][dx];
      if (CodeSignificance(plane, S, v) != 0) {
        lsp.Append({2 * e.col + dx, 2 * e.row + dy, child, std::fabs(v)});
      } else {
        lip.Append({v, 2 * e.col + dx, 2 * e.row + dy, child});
      }
    }
  }
  if (e.level + 2 < pyramid.levelCount) {
    lis.Append({e.col, e.row, e.level, kSetTypeB, e.grand});
  }
  return false;
}

void CZtSPIHTEnc::SplitTypeB(const ZtSetWidth& e) {
  const int child = e.level + 1;
  for (int k = 0; k < 4; ++k) {
    const int col = 2 * e.col + ZtOffspring::kDx[k];
    const int row = 2 * e.row + ZtOffspring::kDy[k];
    if (InClearedQuadrant(e.level, col, row)) continue;
    lis.Append(TypeASet(col, row, child));
  }
}

int32_t CZtSPIHTEnc::CodeSignificance(const Plane& plane, CBasicEncoder& S, float v) {
  if (!Reaches(v, plane.reach)) {
    S.Encode(0);
    return 0;
  }
  // A significant value is never 0 since T >= 1: not positive is negative.
  const bool positive = v > 0.0f;
  S.Encode(positive ? 1 : 2);
  return positive ? 1 : -1;
}

void CZtSPIHTEnc::PrefetchSplit(uint8_t tWidth, const ZtSetWidth& e) const {
  if (e.width < tWidth) return;
  if (e.type == kSetTypeA) {
    for (int dy = 0; dy < 2; ++dy) Prefetch(OffspringRow(e, dy));
  } else {
    for (int dy = 0; dy < 2; ++dy) Prefetch(maxima.PairEntry(2 * e.col, 2 * e.row + dy, e.level + 1));
  }
}

// Mirror: the kind-1 decoder's refinement pass reads one symbol for each of
// the same refineCount entries.
bool CZtSPIHTEnc::RefinementPass(int32_t T, int32_t budget, CBasicEncoder& refinement) {
  if (T <= 1) return false;
  for (uint32_t i = 0; i < refineCount; ++i) {
    if (BudgetSpent(budget)) return true;
    RefineStep(T, refinement, lsp[i]);
  }
  return false;
}

}  // namespace quarlo
