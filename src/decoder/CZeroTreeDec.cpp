// Embedded zero-tree decoding (kind 0): dominant and subordinate passes.
#include "decoder/CZeroTreeDec.h"

#include <cassert>
#include <string>

#include "base/FloorLog2.h"
#include "format/ZeroTreeFormat.h"
#include "frame/QuadScan.h"

namespace quarlo {

CZeroTreeDec::CZeroTreeDec(int width, int height, int levels, int exponent)
    : CZeroTree(width, height, levels),
      sig(new DecodedSig[static_cast<size_t>(width) * static_cast<size_t>(height)]),
      sigCapacity(static_cast<uint32_t>(width) * static_cast<uint32_t>(height)),
      significant((static_cast<size_t>(sigCapacity) + 63u) / 64u) {
  threshold = int32_t{1} << exponent;
}

bool CZeroTreeDec::AddSignificant(int l, int col, int row, int tLog2, bool negative) {
  // Cell (col, row) of a level sits at column col, row row of the frame's
  // layout: level 0 is the coarsest approximation, and every finer level's
  // coded cells lie outside its top-left quadrant, which the coarser levels
  // fill. So the frame index names the cell alone, and one bit per index
  // (not the pyramid's 8-byte cell, which kind 1 would touch only here)
  // tells whether it is significant already.
  const auto width = static_cast<uint32_t>(pyramid.Level(pyramid.Finest()).Cols());
  const uint32_t index = static_cast<uint32_t>(row) * width + static_cast<uint32_t>(col);
  uint64_t& word = significant[index / 64u];
  const uint64_t bit = uint64_t{1} << (index % 64u);
  if ((word & bit) != 0) {
    return limit->Contradiction("coefficient (" + std::to_string(col) + ", " + std::to_string(row) + ") of level " +
                                std::to_string(l) + " becomes significant twice");
  }
  word |= bit;
  assert(sigCount < sigCapacity);  // each coefficient once
  sig[sigCount++] = DecodedSig::Significant(index, tLog2, negative);
  return false;
}

void CZeroTreeDec::Reconstruct(CDecodedFrame& out, IntervalRule rule) const {
  for (uint32_t i = 0; i < sigCount; ++i) out[sig[i].index] = sig[i].Value(rule);
}

void CZeroTreeDec::Decode(ArithDecoder& decoderIn, CDecodeLimit& limitIn) {
  decoder = &decoderIn;
  limit = &limitIn;
  CBasicDecoder R(decoderIn, kZeroTreeRefinementModel);
  CBasicDecoder d0(decoderIn, kDominantModel);
  CBasicDecoder d1(decoderIn, kDominantModel);
  CBasicDecoder d2(decoderIn, kDominantModel);
  CBasicDecoder d3(decoderIn, kDominantModel);
  DominantModels models{{&d0, &d1, &d2, &d3}};
  for (int tLog2 = FloorLog2(static_cast<uint32_t>(threshold));; --tLog2) {
    const int T = 1 << tLog2;
    if (DominantPass(tLog2, models) || SubordinatePass(T, R)) return;
    ++planesCompleted;
    R.ResetModel();
    for (CBasicDecoder* d : models.d) d->ResetModel();
    if (tLog2 == 0) break;
  }
  limit->AtNaturalEnd();
}

bool CZeroTreeDec::DominantPass(int tLog2, DominantModels& models) {
  ++mark;
  prevSignificant = false;
  finestAdjusted = false;
  // The encoder classifies every cell first; here the classes arrive as
  // decoded symbols, coarsest level first, so each parent is known before
  // its offspring.
  for (int l = 0; l < pyramid.levelCount; ++l) {
    const CZtLevel& level = pyramid.Level(l);
    const bool stop = QuadScan(0, 0, level.Cols() - 1, level.Rows() - 1,
                               [&](int col, int row) { return DecodeCell(l, col, row, tLog2, models); });
    if (stop) return true;
  }
  return false;
}

bool CZeroTreeDec::DecodeCell(int l, int col, int row, int tLog2, DominantModels& models) {
  const bool hasOffspring = l < pyramid.Finest();
  ZtCell& cell = pyramid.Level(l).At(col, row);
  if (cell.state == mark) {
    if (hasOffspring) MarkOffspring(l, col, row);
    return false;
  }
  const CZtLevel& coarsest = pyramid.Level(0);
  if (l == 1 && col < coarsest.Cols() && row < coarsest.Rows()) {
    // The cleared quadrant: never coded, it covers only zeros.
    prevSignificant = false;
    if (pyramid.levelCount >= 3) MarkOffspring(l, col, row);
    return false;
  }
  if (Stop()) return true;
  if (!hasOffspring && !finestAdjusted) {
    // Finest cells are never isolated zeros: symbol 3's count moves onto 0.
    finestAdjusted = true;
    for (CBasicDecoder* d : models.d) {
      const int f = d->model.Frequency(3);
      d->model.Add(-f, 3);
      d->model.Add(f, 0);
    }
  }
  bool parentNew = false;
  if (l > 0) {
    const int32_t parentState = Parent(l, col, row).state;
    parentNew = parentState == 1 || parentState == 2;
  }
  CBasicDecoder& model = *models.d[(parentNew ? 0 : 2) + (prevSignificant ? 0 : 1)];
  const int symbol = model.Decode();
  cell.state = symbol;
  prevSignificant = symbol == 1 || symbol == 2;
  if (prevSignificant) {
    if (AddSignificant(l, col, row, tLog2, symbol == 2)) return true;
  } else if (symbol == 0 && hasOffspring) {
    MarkOffspring(l, col, row);
  }
  return false;
}

bool CZeroTreeDec::SubordinatePass(int T, CBasicDecoder& R) {
  if (T <= 1) return false;
  for (uint32_t i = 0; i < sigCount; ++i) {
    if (Stop()) return true;
    RefineEntry(T, R, sig[i]);
  }
  return false;
}

}  // namespace quarlo
