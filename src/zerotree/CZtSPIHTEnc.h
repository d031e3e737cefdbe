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

  // Takes the frame in this coder's own form: per pyramid cell one byte with
  // the bit width of the rounded magnitude and the sign, which answers every
  // significance test; the pyramid itself stays empty (its pages are never
  // touched). The frame is read again for the magnitude of each coefficient
  // that becomes significant, so it must outlive Encode.
  void LoadFrame(const CFrameDWT& frame) override;

  // Codes the loaded frame at thresholds T0, T0/2, ..., 1 until the budget
  // (bytes of coefficient data) is spent. Returns the whole bytes the data
  // advanced the encoder's count. The frame is left unchanged.
  int32_t Encode(ArithEncoder& encoderIn, int32_t budget) override;

  CZtList<ZtPoint> lip;
  CZtList<ZtSetEntry> lis;

  // A cell's byte: the bit width of its rounded magnitude (so significant at
  // T exactly when the width reaches CZtSubtreeMaxima::WidthOf(T)) and
  // whether it is positive.
  static constexpr uint8_t kWidthBits = 0x3f;
  static constexpr uint8_t kPositiveBit = 0x80;
  static uint8_t CellClass(float v) {
    return static_cast<uint8_t>(RoundedWidthFast(v) | (v > 0.0f ? kPositiveBit : 0u));
  }
  // CZtSubtreeMaxima::RoundedWidth in float and integer steps, for magnitudes
  // below 2^31 as LoadFrame ensures: the whole part of a float and what is
  // left over are exact, so rounding up is the test of the fraction.
  static uint8_t RoundedWidthFast(float v) {
    const float a = std::fabs(v);
    if (!(a >= 0.5f)) return 0;  // NaN too
    const uint32_t whole = static_cast<uint32_t>(a);
    const uint32_t rounded = whole + (a - static_cast<float>(whole) >= 0.5f ? 1u : 0u);
    return static_cast<uint8_t>(std::bit_width(rounded));
  }

 private:
  uint8_t Class(int l, int col, int row) const {
    assert(0 <= col && col < pyramid.Level(l).Cols() && 0 <= row && row < pyramid.Level(l).Rows());
    return *ClassAddress(l, col, row);
  }

  // The sorting pass at T, whose bit width is tWidth.
  bool SortingPass(uint8_t tWidth, int32_t budget, const ZtSpihtModels& models);
  bool RefinementPass(int32_t T, int32_t budget, CBasicEncoder& refinement);
  // Codes the significance of cell (col, row) of level l with S; returns 0,
  // +1 or -1 by its sign. Same symbols as IsSignificant on the value and its
  // sign would give.
  int32_t CodeSignificance(uint8_t tWidth, CBasicEncoder& S, int l, int col, int row);
  // The magnitude a newly significant coefficient starts refining from.
  float Magnitude(int l, int col, int row) const {
    const float* const v = FrameCell(*source, l, col, row);
    return v != nullptr ? std::fabs(*v) : 0.0f;
  }
  const uint8_t* ClassAddress(int l, int col, int row) const {
    const size_t index = static_cast<size_t>(row) * pyramid.Level(l).width + static_cast<size_t>(col);
    return &classes[static_cast<size_t>(l)][index];
  }
  // Starts the loads that the list entries a few steps ahead will need: the
  // far look-ahead asks for the byte a test reads, the near one (when that
  // byte says the entry is significant) for what coding it reads next.
  void PrefetchPointTest(const ZtPoint& p) const;
  void PrefetchPointCoding(uint8_t tWidth, const ZtPoint& p) const;
  void PrefetchSetTest(const ZtSetEntry& e) const;
  void PrefetchSetSplit(uint8_t tWidth, const ZtSetEntry& e) const;

  // Splits a significant type-A set: codes each offspring into lsp or lip
  // and queues its type-B set. True when the budget ran out on the way.
  bool SplitTypeA(uint8_t tWidth, int32_t budget, CBasicEncoder& S, ZtSetEntry& e);
  void SplitTypeB(ZtSetEntry& e);

  // The two set tests, one comparison each against the subtree maxima; the
  // recursive DescendantsSignificant and GrandDescendantsSignificant of
  // CZeroTree are their reference.
  bool TypeASignificant(uint8_t tWidth, const ZtSetEntry& e) const {
    return maxima.DescendantsReach(tWidth, e.col, e.row, e.level);
  }
  bool TypeBSignificant(uint8_t tWidth, const ZtSetEntry& e) const {
    return maxima.GrandDescendantsReach(tWidth, e.col, e.row, e.level);
  }

  // Children of a level-0 cell that fall into the cleared top-left quadrant
  // of level 1 are never coded.
  bool InClearedQuadrant(int level, int childCol, int childRow) const {
    const CZtLevel& root = pyramid.Level(0);
    return level == 0 && childCol < root.Cols() && childRow < root.Rows();
  }

  // Calls visit(col, row) for each present offspring of e, in offspring
  // order, that lies outside the cleared quadrant; stops when visit returns
  // true and returns true then.
  template <class Visit>
  bool ForEachSplitChild(const ZtSetEntry& e, Visit&& visit) const {
    const uint32_t mask = OffspringMask(e.level, e.col, e.row);
    for (int k = 0; k < ZtOffspring::kMax; ++k) {
      const int col = 2 * e.col + ZtOffspring::kDx[k];
      const int row = 2 * e.row + ZtOffspring::kDy[k];
      if (((mask >> k) & 1u) == 0 || InClearedQuadrant(e.level, col, row)) continue;
      if (visit(col, row)) return true;
    }
    return false;
  }

  struct FreeClasses {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  // Per level, row-major: CellClass of each cell. Zero pages until
  // LoadFrame, so an unloaded coder costs no memory for them.
  std::vector<std::unique_ptr<uint8_t[], FreeClasses>> classes;
  const CFrameDWT* source = nullptr;           // the loaded frame
  CZtSubtreeMaxima maxima;   // built from classes when Encode starts
  uint32_t refineCount = 0;  // LSP entries the current refinement pass visits
};

}  // namespace quarlo
