// The zero-tree coder frame (budget rule, refinement rule) and, used by
// itself, the embedded zero-tree coder: per bit plane a dominant pass that
// gives each coefficient not inside a zero tree one of four symbols, then a
// subordinate pass that refines the significant ones.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "entropy/ArithEncoder.h"
#include "entropy/CBasicEncoder.h"
#include "frame/QuadScan.h"
#include "geometry/CZeroTree.h"
#include "zerotree/ZtDominantContext.h"

namespace quarlo {

// Called after each complete pass pair, with that pass's threshold, before
// the models restart: lets a caller watch the embedded progression.
using ZtPassObserver = std::function<void(int32_t threshold)>;

class CZeroTreeEnc : public CZeroTree {
 public:
  // Dominant symbols and the states of cells with offspring (each written
  // once a pass, before the offspring are reached): the symbol coded, or 255
  // for a cell inside a zero tree (or the cleared quadrant), not coded in
  // this pass.
  static constexpr int32_t kZeroTreeRoot = 0;
  static constexpr int32_t kPositive = 1;
  static constexpr int32_t kNegative = 2;
  static constexpr int32_t kIsolatedZero = 3;
  static constexpr int32_t kInsideZeroTree = 255;

  CZeroTreeEnc(int width, int height, int levels, ZtCells held = ZtCells::kHeld)
      : CZeroTree(width, height, levels, held) {}
  // Virtual so that a coder is never half destroyed through this class.
  virtual ~CZeroTreeEnc() = default;

  // Codes the loaded pyramid bit plane by bit plane from threshold down to 1
  // until the budget (bytes of coefficient data) is spent. Returns the whole
  // bytes the data advanced the encoder's count. The pyramid is consumed:
  // values of coded significant cells become 0.
  virtual int32_t Encode(ArithEncoder& encoderIn, int32_t budget);

  void SetPassObserver(ZtPassObserver observer) { passObserver = std::move(observer); }

 protected:
  // The significance step of one bit plane; true when the budget ran out.
  [[nodiscard]] virtual bool DominantPass(int32_t T, int32_t budget, const ZtDominantModels& models);
  // Refines every entry of lsp once; true when the budget ran out.
  [[nodiscard]] virtual bool SubordinatePass(int32_t T, int32_t budget, CBasicEncoder& refinement);
  // Codes whether the rounded magnitude still to refine lies in the upper
  // half of [T, 2T) and takes that half off. Nothing below T = 2.
  // Mirror: the decoders' refinement step moves the reconstruction by the
  // same half.
  virtual void RefineEntry(int32_t T, CBasicEncoder& refinement, ZtSigEntry& m) { RefineStep(T, refinement, m); }
  // The rule of RefineEntry, inline for the refinement loops.
  static void RefineStep(int32_t T, CBasicEncoder& refinement, ZtSigEntry& m) {
    if (T <= 1) return;
    const int32_t half = T / 2;
    // Whole float magnitudes minus powers of two stay exact, so the rounding
    // here sees the coefficient's own rounded bits.
    const double r = std::floor(static_cast<double>(m.magnitude) + 0.5);
    if (r < T + half) {
      refinement.Encode(0);
      m.magnitude -= static_cast<float>(half);
    } else {
      refinement.Encode(1);
      m.magnitude -= static_cast<float>(T);
    }
  }

  // The budget is spent once the whole bytes used reach startBytes + budget,
  // compared as unsigned 32-bit (the sum wraps for negative budgets).
  bool BudgetSpent(int32_t budget) const {
    return encoder->BitsUsed() / 8u >= static_cast<uint32_t>(startBytes) + static_cast<uint32_t>(budget);
  }
  // Takes startBytes, empties the significant list and lends the encoder.
  void BeginEncode(ArithEncoder& encoderIn);
  // Returns the encoder and the whole bytes coded since BeginEncode.
  int32_t EndEncode();
  void PassDone(int32_t T) const {
    if (passObserver) passObserver(T);
  }

  ArithEncoder* encoder = nullptr;  // set only inside Encode
  int32_t startBytes = 0;

 private:
  // The bit width of the truncated magnitude of v (below 2^31 in magnitude,
  // as LoadFrame keeps it; NaN counts as 0): |v| >= T = 2^t exactly when it
  // reaches bit_width(T), and the width of a maximum is the maximum of the
  // widths.
  static uint8_t TruncatedWidth(float v) {
    const float a = std::fabs(v);
    return static_cast<uint8_t>(std::bit_width(a >= 1.0f ? static_cast<uint32_t>(a) : 0u));
  }
  // The largest TruncatedWidth among the descendants of (col, row) of level
  // l, from the offspring's values and their own entries of below.
  uint8_t OffspringWidth(int l, int col, int row) const;
  // Fills below from the pyramid's values, finest level first.
  void BuildBelow();
  // After cell (col, row) of level l became 0: brings its ancestors' entries
  // up to date, as far as they change.
  void LowerAncestors(int l, int col, int row);
  bool CodeCell(int col, int row, ZtDominantContext& context);
  // Scans level l >= 1 when each side is twice that of level l - 1 (see the
  // definition); true when the budget ran out.
  bool ScanByParents(int l, ZtDominantContext& context);
  // Whether every cell of the block (of block's sides) at (col0, row0)
  // closes its offspring.
  static bool BlockCloses(const CZtLevel& level, const QuadScanBlocks& block, int col0, int row0);
  static void MarkInside(CZtLevel& level, const QuadScanBlocks& parentBlock, int col0, int row0);
  bool CodeBlock(const QuadScanBlocks& block, int col0, int row0, ZtDominantContext& context);
  // Whether a cell's offspring are inside a zero tree, from its state.
  static bool Closes(int32_t state) { return state == kZeroTreeRoot || state == kInsideZeroTree; }

  // Per level with offspring, per cell row-major: the largest TruncatedWidth
  // among the cell's descendants, kept with the values as cells are coded.
  // It answers the test of an isolated zero when the cell is coded: the
  // descendants then still hold their values from the start of the pass.
  std::vector<std::vector<uint8_t>> below;

  ZtPassObserver passObserver;
};

}  // namespace quarlo
