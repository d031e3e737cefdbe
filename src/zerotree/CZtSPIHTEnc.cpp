// The SPIHT coder's intake and its side of the set-partitioning skeleton.
#include "zerotree/CZtSPIHTEnc.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "base/FloorLog2.h"
#include "base/Prefetch.h"
#include "format/SetPartitionFormat.h"
#include "frame/CFrameDWT.h"
#include "frame/QuadScan.h"

namespace quarlo {

namespace {

void Prefetch(const void* p) {
  if (p != nullptr) PrefetchLine(p);
}

}  // namespace

CZtSPIHTEnc::CZtSPIHTEnc(int width, int height, int levels)
    : CZeroTreeEnc(width, height, levels, ZtCells::kNone), lip(lsp.Capacity()), lis(lsp.Capacity()), maxima(pyramid) {}

// The maxima come from the frame's values in one sweep down the levels, row
// by row. The frame's geometry gives every cell four offspring.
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
// runs the same skeleton, resetting its models at the same points.
int32_t CZtSPIHTEnc::Encode(ArithEncoder& encoderIn, int32_t budget) {
  BeginEncode(encoderIn);
  lis.Clear();
  lip.Clear();
  SetPartitionModels<CBasicEncoder> planeModels(encoderIn);
  models = &planeModels;
  runBudget = budget;

  // Every level-0 coefficient starts in both lists, in quad-split order.
  const CZtLevel& root = pyramid.Level(0);
  QuadScan(0, 0, root.Cols() - 1, root.Rows() - 1, [this](int col, int row) {
    lis.Append(TypeASet(col, row, 0));
    lip.Append({*FrameCell(*source, 0, col, row), col, row, 0});
    return false;
  });
  TSetPartitioning<CZtSPIHTEnc>(*this, lip, lis).Run(FloorLog2(static_cast<uint32_t>(threshold)));
  models = nullptr;
  return EndEncode();
}

void CZtSPIHTEnc::EndPlane(int tLog2) {
  PassDone(int32_t{1} << tLog2);
  models->Reset();
}

PointSignificance CZtSPIHTEnc::Significance(const ZtValuePoint& p) {
  if (!Reaches(p.value, plane.reach)) {
    models->significance.Encode(0);
    return PointSignificance::kInsignificant;
  }
  // A significant value is never 0 since T >= 1: not positive is negative.
  models->significance.Encode(p.value > 0.0f ? 1 : 2);
  lsp.Append({p.Col(), p.Row(), p.Level(), std::fabs(p.value)});
  return PointSignificance::kSignificant;
}

// The four offspring of a loaded coder's set in their 2 x 2 block, none
// when they lie in the cleared quadrant.
template <class Visit>
bool CZtSPIHTEnc::ForOffspringPoints(const ZtSetWidth& e, Visit&& visit) const {
  assert(OffspringMask(e.level, e.col, e.row) == 0x0fu);
  const float* const rows[2] = {OffspringRow(e, 0), OffspringRow(e, 1)};
  if (rows[0] == nullptr) return false;
  for (int k = 0; k < 4; ++k) {
    const int dx = ZtOffspring::kDx[k];
    const int dy = ZtOffspring::kDy[k];
    if (visit(ZtValuePoint(rows[dy][dx], 2 * e.col + dx, 2 * e.row + dy, e.level + 1))) return true;
  }
  return false;
}

template <class Visit>
void CZtSPIHTEnc::ForOffspringSets(const ZtSetWidth& e, Visit&& visit) const {
  for (int k = 0; k < 4; ++k) {
    const int col = 2 * e.col + ZtOffspring::kDx[k];
    const int row = 2 * e.row + ZtOffspring::kDy[k];
    if (!InClearedQuadrant(e.level, col, row)) visit(TypeASet(col, row, e.level + 1));
  }
}

void CZtSPIHTEnc::Ahead(const ZtSetWidth& e) const {
  if (e.width < plane.tWidth) return;
  if (e.type == kSetTypeA) {
    for (int dy = 0; dy < 2; ++dy) Prefetch(OffspringRow(e, dy));
  } else {
    for (int dy = 0; dy < 2; ++dy) Prefetch(maxima.PairEntry(2 * e.col, 2 * e.row + dy, e.level + 1));
  }
}

}  // namespace quarlo
