// The SPIHT coder's pass loop, sorting pass and refinement pass.
#include "zerotree/CZtSPIHTEnc.h"

#include <cmath>

#include "frame/QuadScan.h"

namespace quarlo {

CZtSPIHTEnc::CZtSPIHTEnc(int width, int height, int levels)
    : CZeroTreeEnc(width, height, levels), lip(lsp.Capacity()), lis(lsp.Capacity()), maxima(pyramid) {}

// Mirror: the kind-1 coefficient decoder builds the same initial lists and
// runs the same pass loop, resetting its models at the same points.
int32_t CZtSPIHTEnc::Encode(ArithEncoder& encoderIn, int32_t budget) {
  BeginEncode(encoderIn);
  lis.Clear();
  lip.Clear();
  // The values stay fixed from here on, so the maxima below each cell answer
  // every set test of the run.
  maxima.Build(*this);
  CBasicEncoder refinement(encoderIn, 2, kModelLimit);
  CBasicEncoder significance(encoderIn, 3, kModelLimit);
  CBasicEncoder setA(encoderIn, 2, kModelLimit);
  CBasicEncoder setB(encoderIn, 2, kModelLimit);
  const ZtSpihtModels models{significance, setA, setB};

  // Every level-0 coefficient starts in both lists, in quad-split order.
  const CZtLevel& root = pyramid.Level(0);
  QuadScan(0, 0, root.Cols() - 1, root.Rows() - 1, [this](int col, int row) {
    lis.Append({col, row, 0, ZtSetEntry::kTypeA});
    lip.Append({col, row, 0});
    return false;
  });

  for (int32_t T = threshold; T != 0; T >>= 1) {
    if (SortingPass(T, budget, models)) break;
    refineCount = lsp.Count();  // includes this pass's new coefficients
    if (RefinementPass(T, budget, refinement)) break;
    PassDone(T);
    for (CBasicEncoder* m : {&refinement, &significance, &setA, &setB}) m->ResetModel();
  }
  return EndEncode();
}

// Mirror: the kind-1 decoder's sorting pass walks the same lists and reads
// a symbol wherever one is written here.
bool CZtSPIHTEnc::SortingPass(int32_t T, int32_t budget, const ZtSpihtModels& models) {
  const bool spent = lip.Walk([&](ZtPoint& p) {
    if (BudgetSpent(budget)) return true;
    if (CodeSignificance(T, models.S, p) != 0) {
      lsp.Append({p.col, p.row, p.level, std::fabs(pyramid.Level(p.level).At(p.col, p.row).value)});
      lip.Remove(p);
    }
    return false;
  });
  if (spent) return true;

  // Sets appended while walking are reached in this same walk.
  return lis.Walk([&](ZtSetEntry& e) {
    if (BudgetSpent(budget)) return true;
    if (e.type == ZtSetEntry::kTypeA) {
      const bool significant = TypeASignificant(T, e);
      models.A.Encode(significant ? 1 : 0);
      return significant && SplitTypeA(T, budget, models.S, e);
    }
    const bool significant = TypeBSignificant(T, e);
    models.B.Encode(significant ? 1 : 0);
    if (significant) SplitTypeB(e);
    return false;
  });
}

bool CZtSPIHTEnc::SplitTypeA(int32_t T, int32_t budget, CBasicEncoder& S, ZtSetEntry& e) {
  const ZtOffspring offspring = Offspring(e.level, e.col, e.row);
  for (int k = 0; k < ZtOffspring::kMax; ++k) {
    if (offspring.cells[k] == nullptr || InClearedQuadrant(e.level, offspring.Col(k), offspring.Row(k))) continue;
    // A stop here leaves the set in lis as type A with the offspring coded
    // so far already in lsp or lip.
    if (BudgetSpent(budget)) return true;
    const ZtPoint child{offspring.Col(k), offspring.Row(k), e.level + 1};
    if (CodeSignificance(T, S, child) != 0) {
      lsp.Append({child.col, child.row, child.level, std::fabs(offspring.cells[k]->value)});
    } else {
      lip.Append(child);
    }
  }
  if (e.level + 2 < pyramid.levelCount) lis.Append({e.col, e.row, e.level, ZtSetEntry::kTypeB});
  lis.Remove(e);
  return false;
}

void CZtSPIHTEnc::SplitTypeB(ZtSetEntry& e) {
  const ZtOffspring offspring = Offspring(e.level, e.col, e.row);
  for (int k = 0; k < ZtOffspring::kMax; ++k) {
    if (offspring.cells[k] == nullptr || InClearedQuadrant(e.level, offspring.Col(k), offspring.Row(k))) continue;
    lis.Append({offspring.Col(k), offspring.Row(k), e.level + 1, ZtSetEntry::kTypeA});
  }
  lis.Remove(e);
}

int32_t CZtSPIHTEnc::CodeSignificance(int32_t T, CBasicEncoder& S, const ZtPoint& p) {
  const float v = pyramid.Level(p.level).At(p.col, p.row).value;
  if (!IsSignificant(v, T)) {
    S.Encode(0);
    return 0;
  }
  S.Encode(v > 0.0f ? 1 : 2);  // a significant v is never 0 since T >= 1
  return v >= 0.0f ? 1 : -1;
}

// Mirror: the kind-1 decoder's refinement pass reads one symbol for each of
// the same refineCount entries.
bool CZtSPIHTEnc::RefinementPass(int32_t T, int32_t budget, CBasicEncoder& refinement) {
  if (T <= 1) return false;
  for (uint32_t i = 0; i < refineCount; ++i) {
    if (BudgetSpent(budget)) return true;
    RefineEntry(T, refinement, lsp[i]);
  }
  return false;
}

bool CZtSPIHTEnc::TypeASignificant(int32_t T, const ZtSetEntry& e) const {
  return maxima.DescendantsSignificant(T, e.col, e.row, e.level);
}

bool CZtSPIHTEnc::TypeBSignificant(int32_t T, const ZtSetEntry& e) const {
  return maxima.GrandDescendantsSignificant(T, e.col, e.row, e.level);
}

}  // namespace quarlo
