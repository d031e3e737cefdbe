// The embedded zero-tree coder's dominant pass: code the cells not inside a
// zero tree coarsest level first, each level in quad-split scan order, each
// cell classified as it is reached.
#include <algorithm>
#include <bit>
#include <cmath>

#include "base/RoundedMagnitude.h"
#include "frame/QuadScan.h"
#include "zerotree/CZeroTreeEnc.h"

namespace quarlo {

uint8_t CZeroTreeEnc::OffspringWidth(int l, int col, int row) const {
  const uint32_t mask = OffspringMask(l, col, row);
  const CZtLevel& finer = pyramid.Level(l + 1);
  const std::vector<uint8_t>* const finerBelow =
      l + 1 < pyramid.Finest() ? &below[static_cast<size_t>(l) + 1] : nullptr;
  uint8_t width = 0;
  for (int k = 0; k < ZtOffspring::kMax; ++k) {
    if (((mask >> k) & 1u) == 0) continue;
    const int childCol = 2 * col + ZtOffspring::kDx[k];
    const int childRow = 2 * row + ZtOffspring::kDy[k];
    width = std::max(width, TruncatedWidth(finer.At(childCol, childRow).value));
    if (finerBelow != nullptr) {
      width =
          std::max(width, (*finerBelow)[static_cast<size_t>(childRow) * finer.width + static_cast<size_t>(childCol)]);
    }
  }
  return width;
}

void CZeroTreeEnc::BuildBelow() {
  below.resize(static_cast<size_t>(pyramid.Finest()));
  for (int l = pyramid.Finest() - 1; l >= 0; --l) {
    const CZtLevel& level = pyramid.Level(l);
    std::vector<uint8_t>& widths = below[static_cast<size_t>(l)];
    widths.resize(static_cast<size_t>(level.width) * level.height);
    for (int row = 0; row < level.Rows(); ++row) {
      for (int col = 0; col < level.Cols(); ++col) {
        widths[static_cast<size_t>(row) * level.width + static_cast<size_t>(col)] = OffspringWidth(l, col, row);
      }
    }
  }
}

void CZeroTreeEnc::LowerAncestors(int l, int col, int row) {
  for (; l > 0; --l) {
    ParentPlace(l, col, row);
    uint8_t& entry = below[static_cast<size_t>(l - 1)]
                          [static_cast<size_t>(row) * pyramid.Level(l - 1).width + static_cast<size_t>(col)];
    const uint8_t width = OffspringWidth(l - 1, col, row);
    if (width == entry) return;  // and so are the entries further up
    entry = width;
  }
}

// Mirror: the kind-0 coefficient decoder scans the levels in the same order
// and reads one dominant symbol wherever CodeCell writes one.
bool CZeroTreeEnc::DominantPass(int32_t T, int32_t budget, const ZtDominantModels& models) {
  const uint8_t width = ThresholdWidth(T);
  ZtDominantContext context{this, 0, T, width, budget, models, false, false};
  for (int l = 0; l < pyramid.levelCount; ++l) {
    context.level = l;
    const CZtLevel& level = pyramid.Level(l);
    const bool doubled =
        l > 0 && level.width == 2 * pyramid.Level(l - 1).width && level.height == 2 * pyramid.Level(l - 1).height;
    if (doubled ? ScanByParents(l, context)
                : QuadScanFlat(0, 0, level.Cols() - 1, level.Rows() - 1,
                               [&context](int col, int row) { return context.coder->CodeCell(col, row, context); })) {
      return true;
    }
  }
  return false;
}

// With sides twice those of the parents', the quad-split scan of level l
// cuts it into blocks of the same size as QuadScanFlat cuts level l - 1
// into, one split deeper: block 4 m + q is quadrant q of what the parents of
// block m hold. So a parent block whose cells all close their offspring
// stands for four blocks inside a zero tree, marked without a visit.
bool CZeroTreeEnc::ScanByParents(int l, ZtDominantContext& context) {
  const CZtLevel& parents = pyramid.Level(l - 1);
  const bool hasOffspring = l < pyramid.Finest();
  const QuadScanBlocks blocks(parents.Cols(), parents.Rows());
  for (uint32_t m = 0; m < blocks.Count(); ++m) {
    const int col0 = blocks.Col0(m);
    const int row0 = blocks.Row0(m);
    if (BlockCloses(parents, blocks, col0, row0)) {
      if (hasOffspring) MarkInside(pyramid.Level(l), blocks, 2 * col0, 2 * row0);
      continue;
    }
    for (int q = 0; q < 4; ++q) {
      if (CodeBlock(blocks, 2 * col0 + (q & 1) * blocks.cols, 2 * row0 + (q >> 1) * blocks.rows, context)) return true;
    }
  }
  return false;
}

bool CZeroTreeEnc::BlockCloses(const CZtLevel& level, const QuadScanBlocks& block, int col0, int row0) {
  for (int row = row0; row < row0 + block.rows; ++row) {
    for (int col = col0; col < col0 + block.cols; ++col) {
      if (!Closes(level.At(col, row).state)) return false;
    }
  }
  return true;
}

// The offspring of a parent block: twice its sides.
void CZeroTreeEnc::MarkInside(CZtLevel& level, const QuadScanBlocks& parentBlock, int col0, int row0) {
  for (int row = row0; row < row0 + 2 * parentBlock.rows; ++row) {
    for (int col = col0; col < col0 + 2 * parentBlock.cols; ++col) level.At(col, row).state = kInsideZeroTree;
  }
}

bool CZeroTreeEnc::CodeBlock(const QuadScanBlocks& block, int col0, int row0, ZtDominantContext& context) {
  for (int row = row0; row < row0 + block.rows; ++row) {
    for (int col = col0; col < col0 + block.cols; ++col) {
      if (CodeCell(col, row, context)) return true;
    }
  }
  return false;
}

// Unrounded comparisons: the cell is significant when |v| >= T. A cell with
// a significant descendant is an isolated zero. Earlier significant cells
// hold 0 and classify as 0 or 3.
bool CZeroTreeEnc::CodeCell(int col, int row, ZtDominantContext& context) {
  const int l = context.level;
  const bool hasOffspring = l < pyramid.Finest();
  ZtCell& cell = pyramid.Level(l).At(col, row);

  // Inside a zero tree: below a zero-tree root or a cell inside one; codes
  // nothing.
  const int32_t parentState = l > 0 ? Parent(l, col, row).state : kZeroTreeRoot;
  if (l > 0 && Closes(parentState)) {
    if (hasOffspring) cell.state = kInsideZeroTree;
    return false;
  }
  // The cleared top-left quadrant of level 1 stands for the approximation
  // and is never coded; it and everything below it are skipped.
  const CZtLevel& root = pyramid.Level(0);
  if (l == 1 && col < root.Cols() && row < root.Rows()) {
    context.prevSignificant = false;
    if (hasOffspring) cell.state = kInsideZeroTree;
    return false;
  }
  if (BudgetSpent(context.budget)) return true;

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

  const auto T = static_cast<float>(context.threshold);
  const CZtLevel& level = pyramid.Level(l);
  int32_t state = kZeroTreeRoot;
  if (cell.value >= T) {
    state = kPositive;
  } else if (cell.value <= -T) {
    state = kNegative;
  } else if (hasOffspring &&
             below[static_cast<size_t>(l)][static_cast<size_t>(row) * level.width + static_cast<size_t>(col)] >=
                 context.thresholdWidth) {
    state = kIsolatedZero;
  }

  // A parent coded significant in this pass is newly significant.
  const bool parentNew = parentState == kPositive || parentState == kNegative;
  const int modelIndex = (parentNew ? 0 : 2) + (context.prevSignificant ? 0 : 1);
  context.models[static_cast<size_t>(modelIndex)]->Encode(state);

  context.prevSignificant = state == kPositive || state == kNegative;
  if (context.prevSignificant) {
    lsp.Append({col, row, l, std::fabs(cell.value)});
    cell.value = 0.0f;  // counts as zero in later classifications
    LowerAncestors(l, col, row);
  }
  if (hasOffspring) cell.state = state;
  return false;
}

}  // namespace quarlo
