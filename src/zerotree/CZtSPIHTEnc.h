// The set-partitioning (SPIHT) coder: per bit plane a sorting pass over the
// insignificant coefficients (LIP) and sets (LIS), then a refinement pass
// over the coefficients already significant (LSP).
#pragma once

#include <cstdint>

#include "zerotree/CZeroTreeEnc.h"
#include "zerotree/CZtSubtreeMaxima.h"

namespace quarlo {

// The sorting pass's models: S codes a coefficient's significance and sign
// (0 insignificant, 1 positive, 2 not positive), A and B whether a type-A or
// type-B set is significant.
struct ZtSpihtModels {
  CBasicEncoder& S;
  CBasicEncoder& A;
  CBasicEncoder& B;
};

class CZtSPIHTEnc final : public CZeroTreeEnc {
 public:
  CZtSPIHTEnc(int width, int height, int levels);

  // Codes the loaded pyramid at thresholds T0, T0/2, ..., 1 until the budget
  // (bytes of coefficient data) is spent. Returns the whole bytes the data
  // advanced the encoder's count. The pyramid is left unchanged.
  int32_t Encode(ArithEncoder& encoderIn, int32_t budget) override;

  CZtList<ZtPoint> lip;
  CZtList<ZtSetEntry> lis;

 private:
  bool SortingPass(int32_t T, int32_t budget, const ZtSpihtModels& models);
  bool RefinementPass(int32_t T, int32_t budget, CBasicEncoder& refinement);
  // Codes p's significance at T with S; returns 0, +1 or -1 by its sign.
  int32_t CodeSignificance(int32_t T, CBasicEncoder& S, const ZtPoint& p);

  // Splits a significant type-A set: codes each offspring into lsp or lip
  // and queues its type-B set. True when the budget ran out on the way.
  bool SplitTypeA(int32_t T, int32_t budget, CBasicEncoder& S, ZtSetEntry& e);
  void SplitTypeB(ZtSetEntry& e);

  // The two set tests, one comparison each against the subtree maxima; the
  // recursive DescendantsSignificant and GrandDescendantsSignificant of
  // CZeroTree are their reference.
  bool TypeASignificant(int32_t T, const ZtSetEntry& e) const;
  bool TypeBSignificant(int32_t T, const ZtSetEntry& e) const;

  // Children of a level-0 cell that fall into the cleared top-left quadrant
  // of level 1 are never coded.
  bool InClearedQuadrant(int level, int childCol, int childRow) const {
    const CZtLevel& root = pyramid.Level(0);
    return level == 0 && childCol < root.Cols() && childRow < root.Rows();
  }

  CZtSubtreeMaxima maxima;   // built from the pyramid when Encode starts
  uint32_t refineCount = 0;  // LSP entries the current refinement pass visits
};

}  // namespace quarlo
