// One complete set-partitioning bit-plane run of the framelet zero-tree engine
// over a frame, in place, under a byte budget.
// Mirror: the framelet decoder runs the same set-partitioning skeleton with
// the same offspring and models.
#pragma once

#include <cstdint>

#include "entropy/ArithEncoder.h"
#include "entropy/CBasicEncoder.h"
#include "format/SetPartitionFormat.h"
#include "framelet/CFrameletSetWidths.h"
#include "framelet/CFrameletZT.h"
#include "geometry/TSetPartitioning.h"

namespace quarlo {

class CFrameletEnc : public CFrameletZT, private FrameletSetGeometry {
 public:
  CFrameletEnc(int widthIn, int heightIn) : CFrameletZT(widthIn, heightIn) {}

  // Codes bit planes from the frame's largest magnitude down to 1 until the
  // budget is spent, zeroing each coefficient as it becomes significant.
  // Stops when BitsUsed reaches its start + 8 x budget; a limit the 32-bit
  // counter cannot reach means no stop, a negative budget codes nothing.
  // Returns the whole bytes coded.
  uint32_t EncodeLayer(CFrameDWT& frameIn, ArithEncoder& encoderIn, int64_t budget);

 protected:
  // Tested before every symbol, so a run ends on a whole symbol.
  bool BudgetExhausted() const { return encoder->BitsUsed() >= bitLimit; }

  ArithEncoder* encoder = nullptr;  // set only while EncodeLayer runs
  uint32_t startBits = 0;
  uint32_t bitLimit = 0;

 private:
  friend class TSetPartitioning<CFrameletEnc>;

  // The skeleton's policy (see TSetPartitioning.h): the coefficients answer
  // every test through CoefficientAt, the models code the answers; the
  // geometry is FrameletSetGeometry.
  bool Stop() const { return BudgetExhausted(); }
  void BeginPlane(int tLog2) { t = 1 << tLog2; }
  PointSignificance Significance(const FrameletPos& pos);
  bool SetSignificant(const FrameletSetEntry& set);
  uint32_t SignificantCount() const { return lsp.Count(); }
  void Refine(uint32_t i, int tLog2);
  void EndPlane(int tLog2);

  void MakeSignificant(const FrameletPos& pos, float value);

  // Built from the layer's coefficients as EncodeLayer starts: a set never
  // holds a coefficient its own layer has already made significant (those
  // sit on the lists, outside every set still tested), so the widths of the
  // start answer every set test of the run.
  CFrameletSetWidths setWidths;
  // Set only while EncodeLayer runs.
  SetPartitionModels<CBasicEncoder>* models = nullptr;
  int t = 0;  // the plane's threshold
};

}  // namespace quarlo
