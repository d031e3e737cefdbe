// The embedded zero-tree coder's dominant pass: classify every cell finest
// level first, then code the cells not inside a zero tree coarsest level
// first, each in quad-split scan order.
#include <cmath>

#include "frame/QuadScan.h"
#include "zerotree/CZeroTreeEnc.h"

namespace quarlo {

// Mirror: the kind-0 coefficient decoder scans the levels in the same order
// and reads one dominant symbol wherever CodeCell writes one.
bool CZeroTreeEnc::DominantPass(int32_t T, int32_t budget, const ZtDominantModels& models) {
  ZtDominantContext context{this, 0, T, budget, models, false, false};
  for (int l = pyramid.Finest(); l >= 0; --l) {
    context.level = l;
    const CZtLevel& level = pyramid.Level(l);
    QuadScan(0, 0, level.Cols() - 1, level.Rows() - 1,
             [&context](int col, int row) { return ClassifyCell(col, row, context); });
  }
  for (int l = 0; l < pyramid.levelCount; ++l) {
    context.level = l;
    const CZtLevel& level = pyramid.Level(l);
    if (QuadScan(0, 0, level.Cols() - 1, level.Rows() - 1,
                 [&context](int col, int row) { return CodeCell(col, row, context); })) {
      return true;
    }
  }
  return false;
}

// Unrounded comparisons: the cell is significant when |v| >= T. A cell whose
// offspring (classified just before) are not all roots is an isolated zero.
bool CZeroTreeEnc::ClassifyCell(int col, int row, ZtDominantContext& context) {
  CZeroTreeEnc& z = *context.coder;
  const int l = context.level;
  bool significantBelow = false;
  if (l < z.pyramid.Finest()) {
    for (const ZtCell* child : z.Offspring(l, col, row).cells) {
      if (child != nullptr && child->state != kZeroTreeRoot) {
        significantBelow = true;
        break;
      }
    }
  }
  ZtCell& cell = z.pyramid.Level(l).At(col, row);
  const auto T = static_cast<float>(context.threshold);
  if (cell.value >= T) {
    cell.state = kPositive;
  } else if (cell.value <= -T) {
    cell.state = kNegative;
  } else {
    cell.state = significantBelow ? kIsolatedZero : kZeroTreeRoot;
  }
  return false;
}

bool CZeroTreeEnc::CodeCell(int col, int row, ZtDominantContext& context) {
  CZeroTreeEnc& z = *context.coder;
  const int l = context.level;
  const bool hasOffspring = l < z.pyramid.Finest();
  ZtCell& cell = z.pyramid.Level(l).At(col, row);

  // Inside a zero tree: pass the mark down, code nothing.
  if (cell.state == kInsideZeroTree) {
    if (hasOffspring) z.Offspring(l, col, row).SetState(kInsideZeroTree);
    return false;
  }
  // The cleared top-left quadrant of level 1 stands for the approximation
  // and is never coded; it and everything below it are skipped.
  const CZtLevel& root = z.pyramid.Level(0);
  if (l == 1 && col < root.Cols() && row < root.Rows()) {
    context.prevSignificant = false;
    if (hasOffspring) z.Offspring(l, col, row).SetState(kInsideZeroTree);
    return false;
  }
  if (z.BudgetSpent(context.budget)) return true;

  // Finest cells have no offspring and are never isolated zeros: once per
  // pass, symbol 3's count goes to symbol 0 in every dominant model.
  if (!hasOffspring && !context.finestAdjusted) {
    context.finestAdjusted = true;
    for (CBasicEncoder* d : context.models) {
      const int f = d->model.Frequency(kIsolatedZero);
      d->model.Add(-f, kIsolatedZero);
      d->model.Add(f, kZeroTreeRoot);
    }
  }

  // A parent classified significant in this pass is newly significant:
  // earlier significant cells hold 0 and classify as 0 or 3.
  const int32_t parentState = l > 0 ? z.Parent(l, col, row).state : kZeroTreeRoot;
  const bool parentNew = parentState == kPositive || parentState == kNegative;
  const int modelIndex = (parentNew ? 0 : 2) + (context.prevSignificant ? 0 : 1);
  context.models[static_cast<size_t>(modelIndex)]->Encode(cell.state);

  if (cell.state == kPositive || cell.state == kNegative) {
    z.lsp.Append({col, row, l, std::fabs(cell.value)});
    cell.value = 0.0f;  // counts as zero in later classifications
    context.prevSignificant = true;
  } else {
    context.prevSignificant = false;
  }
  if (cell.state == kZeroTreeRoot && hasOffspring) z.Offspring(l, col, row).SetState(kInsideZeroTree);
  return false;
}

}  // namespace quarlo
