// The SPIHT coder's intake, pass loop, sorting pass and refinement pass.
#include "zerotree/CZtSPIHTEnc.h"

#include <cmath>
#include <new>

#include "frame/CFrameDWT.h"
#include "frame/QuadScan.h"
#include "format/SetPartitionFormat.h"

namespace quarlo {

namespace {

// Look-ahead distances of the list walks, in entries: far enough for a load
// from memory to arrive before the walk gets there.
constexpr uint32_t kFar = 64;
constexpr uint32_t kNear = 32;

void Prefetch(const void* p) {
  if (p != nullptr) __builtin_prefetch(p);
}

}  // namespace

CZtSPIHTEnc::CZtSPIHTEnc(int width, int height, int levels)
    : CZeroTreeEnc(width, height, levels), lip(lsp.Capacity()), lis(lsp.Capacity()), maxima(pyramid) {
  for (int l = 0; l < pyramid.levelCount; ++l) {
    const size_t n = static_cast<size_t>(pyramid.Level(l).width) * pyramid.Level(l).height;
    classes.emplace_back(static_cast<uint8_t*>(std::calloc(n, 1)));
    if (!classes.back()) throw std::bad_alloc();
  }
}

// The same cells as CZeroTree::LoadFrame fills, each as its class; the
// cleared quadrants keep the class 0 of their zero value.
void CZtSPIHTEnc::LoadFrame(const CFrameDWT& frame) {
  TakeGeometryAndThreshold(frame);
  source = &frame;
  const int L = pyramid.levelCount - 1;
  for (int t = 0; t < L; ++t) {
    const CDWTLevel& band = *frame.levels[t];
    const size_t w = band.width;
    const size_t stride = 2 * w;
    uint8_t* const out = classes[static_cast<size_t>(L - t)].get();
    for (uint32_t j = 0; j < band.height; ++j) {
      const float* topRight = band.bands[1]->Row(j);
      const float* bottomLeft = band.bands[2]->Row(j);
      const float* bottomRight = band.bands[3]->Row(j);
      uint8_t* const upper = out + j * stride;
      uint8_t* const lower = out + (j + band.height) * stride;
      for (size_t k = 0; k < w; ++k) {
        upper[w + k] = CellClass(topRight[k]);
        lower[k] = CellClass(bottomLeft[k]);
        lower[w + k] = CellClass(bottomRight[k]);
      }
    }
  }
  const BandMatrix& approximation = *frame.levels[L - 1]->bands[0];
  uint8_t* const root = classes[0].get();
  const size_t rootWidth = pyramid.Level(0).width;
  for (uint32_t j = 0; j < pyramid.Level(0).height; ++j) {
    const float* row = approximation.Row(j);
    for (size_t k = 0; k < rootWidth; ++k) root[j * rootWidth + k] = CellClass(row[k]);
  }
}

// Mirror: the kind-1 coefficient decoder builds the same initial lists and
// runs the same pass loop, resetting its models at the same points.
int32_t CZtSPIHTEnc::Encode(ArithEncoder& encoderIn, int32_t budget) {
  BeginEncode(encoderIn);
  lis.Clear();
  lip.Clear();
  // The values stay fixed from here on, so the maxima below each cell answer
  // every set test of the run.
  maxima.BuildFrom(*this,
                   [this](int l, int col, int row) { return static_cast<uint8_t>(Class(l, col, row) & kWidthBits); });
  CBasicEncoder refinement(encoderIn, kSetRefinementModel);
  CBasicEncoder significance(encoderIn, kSignificanceModel);
  CBasicEncoder setA(encoderIn, kSetTypeAModel);
  CBasicEncoder setB(encoderIn, kSetTypeBModel);
  const ZtSpihtModels models{significance, setA, setB};

  // Every level-0 coefficient starts in both lists, in quad-split order.
  const CZtLevel& root = pyramid.Level(0);
  QuadScan(0, 0, root.Cols() - 1, root.Rows() - 1, [this](int col, int row) {
    lis.Append({col, row, 0, kSetTypeA});
    lip.Append({col, row, 0});
    return false;
  });

  for (int32_t T = threshold; T != 0; T >>= 1) {
    if (SortingPass(CZtSubtreeMaxima::WidthOf(T), budget, models)) break;
    refineCount = lsp.Count();  // includes this pass's new coefficients
    if (RefinementPass(T, budget, refinement)) break;
    PassDone(T);
    for (CBasicEncoder* m : {&refinement, &significance, &setA, &setB}) m->ResetModel();
  }
  return EndEncode();
}

// Mirror: the kind-1 decoder's sorting pass walks the same lists and reads
// a symbol wherever one is written here.
bool CZtSPIHTEnc::SortingPass(uint8_t tWidth, int32_t budget, const ZtSpihtModels& models) {
  const auto pointTest = [this](const ZtPoint& p) { PrefetchPointTest(p); };
  const auto pointCoding = [this, tWidth](const ZtPoint& p) { PrefetchPointCoding(tWidth, p); };
  const bool spent = lip.WalkAhead(kFar, pointTest, kNear, pointCoding, [&](ZtPoint& p) {
    if (BudgetSpent(budget)) return true;
    if (CodeSignificance(tWidth, models.S, p.level, p.col, p.row) != 0) {
      lsp.Append({p.col, p.row, p.level, Magnitude(p.level, p.col, p.row)});
      lip.Remove(p);
    }
    return false;
  });
  if (spent) return true;

  // Sets appended while walking are reached in this same walk.
  const auto setTest = [this](const ZtSetEntry& e) { PrefetchSetTest(e); };
  const auto setSplit = [this, tWidth](const ZtSetEntry& e) { PrefetchSetSplit(tWidth, e); };
  return lis.WalkAhead(kFar, setTest, kNear, setSplit, [&](ZtSetEntry& e) {
    if (BudgetSpent(budget)) return true;
    if (e.type == kSetTypeA) {
      const bool significant = TypeASignificant(tWidth, e);
      models.A.Encode(significant ? 1 : 0);
      return significant && SplitTypeA(tWidth, budget, models.S, e);
    }
    const bool significant = TypeBSignificant(tWidth, e);
    models.B.Encode(significant ? 1 : 0);
    if (significant) SplitTypeB(e);
    return false;
  });
}

bool CZtSPIHTEnc::SplitTypeA(uint8_t tWidth, int32_t budget, CBasicEncoder& S, ZtSetEntry& e) {
  const int child = e.level + 1;
  // A stop here leaves the set in lis as type A with the offspring coded so
  // far already in lsp or lip.
  const bool spent = ForEachSplitChild(e, [&](int col, int row) {
    if (BudgetSpent(budget)) return true;
    if (CodeSignificance(tWidth, S, child, col, row) != 0) {
      lsp.Append({col, row, child, Magnitude(child, col, row)});
    } else {
      lip.Append({col, row, child});
    }
    return false;
  });
  if (spent) return true;
  if (e.level + 2 < pyramid.levelCount) lis.Append({e.col, e.row, e.level, kSetTypeB});
  lis.Remove(e);
  return false;
}

void CZtSPIHTEnc::SplitTypeB(ZtSetEntry& e) {
  ForEachSplitChild(e, [&](int col, int row) {
    lis.Append({col, row, e.level + 1, kSetTypeA});
    return false;
  });
  lis.Remove(e);
}

int32_t CZtSPIHTEnc::CodeSignificance(uint8_t tWidth, CBasicEncoder& S, int l, int col, int row) {
  const uint8_t c = Class(l, col, row);
  if ((c & kWidthBits) < tWidth) {
    S.Encode(0);
    return 0;
  }
  // A significant value is never 0 since T >= 1: not positive is negative.
  const bool positive = (c & kPositiveBit) != 0;
  S.Encode(positive ? 1 : 2);
  return positive ? 1 : -1;
}


void CZtSPIHTEnc::PrefetchPointTest(const ZtPoint& p) const {
  if (p.level != kZtRemoved) Prefetch(ClassAddress(p.level, p.col, p.row));
}

void CZtSPIHTEnc::PrefetchPointCoding(uint8_t tWidth, const ZtPoint& p) const {
  if (p.level != kZtRemoved && (Class(p.level, p.col, p.row) & kWidthBits) >= tWidth) {
    Prefetch(FrameCell(*source, p.level, p.col, p.row));
  }
}

void CZtSPIHTEnc::PrefetchSetTest(const ZtSetEntry& e) const {
  if (e.level == kZtRemoved) return;
  Prefetch(e.type == kSetTypeA ? maxima.DescendantsEntry(e.col, e.row, e.level)
                                        : maxima.GrandDescendantsEntry(e.col, e.row, e.level));
}

void CZtSPIHTEnc::PrefetchSetSplit(uint8_t tWidth, const ZtSetEntry& e) const {
  // Only a type-A split reads the offspring; its first four sit in two rows.
  if (e.level == kZtRemoved || e.type != kSetTypeA || !TypeASignificant(tWidth, e)) return;
  const int l = e.level + 1;
  for (int dy = 0; dy < 2; ++dy) {
    Prefetch(ClassAddress(l, 2 * e.col, 2 * e.row + dy));
    Prefetch(FrameCell(*source, l, 2 * e.col, 2 * e.row + dy));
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
