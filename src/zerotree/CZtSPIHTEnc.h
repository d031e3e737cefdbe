// The set-partitioning (SPIHT) coder: per bit plane a sorting pass over the
// insignificant coefficients (LIP) and sets (LIS), then a refinement pass
// over the coefficients already significant (LSP).
#pragma once

#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/RoundedMagnitude.h"
#include "format/SetPartitionFormat.h"
#include "geometry/TSetPartitioning.h"
#include "zerotree/CZeroTreeEnc.h"
#include "zerotree/CZtSubtreeMaxima.h"

namespace quarlo {

class CZtSPIHTEnc final : public CZeroTreeEnc {
 public:
  CZtSPIHTEnc(int width, int height, int levels);

  // Takes the frame: the subtree maxima of its rounded magnitudes' bit
  // widths. The coder's pyramid holds only the level sizes (no cells): the
  // values are read from the frame in place.
  // The frame is read again for the values of the offspring of each set that
  // splits, so it must outlive Encode.
  void LoadFrame(const CFrameDWT& frame) override;

  // Codes the loaded frame at thresholds T0, T0/2, ..., 1 until the budget
  // (bytes of coefficient data) is spent. Returns the whole bytes the data
  // advanced the encoder's count. The frame is left unchanged.
  int32_t Encode(ArithEncoder& encoderIn, int32_t budget) override;

  // The entries carry what their tests need: a LIP entry its value, a LIS
  // entry the width of its set's largest magnitude.
  CZtList<ZtValuePoint> lip;
  CZtList<ZtSetWidth> lis;

  // A cell's byte: the bit width of its rounded magnitude (so significant at
  // T exactly when the width reaches ThresholdWidth(T)) and whether it is
  // positive. LoadFrame keeps magnitudes below 2^31, as RoundedWidthFast
  // needs.
  static constexpr uint8_t kWidthBits = 0x3f;
  static constexpr uint8_t kPositiveBit = 0x80;
  static uint8_t CellClass(float v) {
    return static_cast<uint8_t>(RoundedWidthFast(v) | (v > 0.0f ? kPositiveBit : 0u));
  }
  // The significance test on the value itself: floor(|v| + 1/2) >= T exactly
  // when |v| >= T - 1/2, compared in double, where both sides are exact
  // (NaN is never significant). reach is T - 1/2.
  static bool Reaches(float v, double reach) { return std::fabs(static_cast<double>(v)) >= reach; }

 private:
  friend class TSetPartitioning<CZtSPIHTEnc>;
  using Point = ZtValuePoint;
  using Set = ZtSetWidth;

  // The rounded magnitudes' bit widths of one whole row of level l, from the
  // loaded frame (0 in the cleared quadrant).
  void WidthRow(int l, int row, uint8_t* out) const;

  // The skeleton's policy (see TSetPartitioning.h): the values answer every
  // test, the models code the answers.
  bool Stop() const { return BudgetSpent(runBudget); }
  void BeginPlane(int tLog2) {
    const int32_t T = int32_t{1} << tLog2;
    plane = {T - 0.5, ThresholdWidth(T)};
  }
  PointSignificance Significance(const ZtValuePoint& p);
  bool SetSignificant(const ZtSetWidth& e) const {
    const bool significant = e.width >= plane.tWidth;
    (e.type == kSetTypeA ? models->typeA : models->typeB).Encode(significant ? 1 : 0);
    return significant;
  }
  template <class Visit>
  bool ForOffspringPoints(const ZtSetWidth& e, Visit&& visit) const;
  template <class Visit>
  void ForOffspringSets(const ZtSetWidth& e, Visit&& visit) const;
  bool HasTypeB(const ZtSetWidth& e) const { return e.level + 2 < pyramid.levelCount; }
  static ZtSetWidth TypeB(const ZtSetWidth& e) { return {e.col, e.row, e.level, kSetTypeB, e.grand}; }
  uint32_t SignificantCount() const { return lsp.Count(); }
  void Refine(uint32_t i, int tLog2) { RefineStep(int32_t{1} << tLog2, models->refinement, lsp[i]); }
  void EndPlane(int tLog2);
  // Look-ahead of the set sweep, in entries: far enough for a load from
  // memory to arrive before the sweep gets there.
  static constexpr uint32_t kLookAhead = 32;
  // Starts the loads that a set kLookAhead steps ahead will need when it splits.
  void Ahead(const ZtSetWidth& e) const;

  // The first of the two rows of a type-A set's four offspring values in the
  // frame (the second is the next band row), or null when they lie in the
  // cleared quadrant. The frame's geometry gives every cell of a loaded
  // coder exactly four offspring in a 2 x 2 block of one band.
  const float* OffspringRow(const ZtSetEntry& e, int dy) const {
    return FrameCell(*source, e.level + 1, 2 * e.col, 2 * e.row + dy);
  }
  // The type-A set of (col, row) of level l with both its widths.
  ZtSetWidth TypeASet(int col, int row, int l) const {
    return {col, row, l, kSetTypeA, maxima.DescendantsWidth(col, row, l), maxima.GrandDescendantsWidth(col, row, l)};
  }

  const CFrameDWT* source = nullptr;  // the loaded frame
  CZtSubtreeMaxima maxima;            // built by LoadFrame
  // Set only while Encode runs: the budget, the models and the plane.
  int32_t runBudget = 0;
  SetPartitionModels<CBasicEncoder>* models = nullptr;
  struct Plane {
    double reach;    // T - 1/2
    uint8_t tWidth;  // ThresholdWidth(T)
  };
  Plane plane{};
};

}  // namespace quarlo
