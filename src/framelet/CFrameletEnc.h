// One complete set-partitioning bit-plane run of the framelet zero-tree engine
// over a frame, in place, under a byte budget.
// Mirror: a framelet decoder walking the same lists with the same models
// (sorting pass <-> its sorting pass, refinement <-> its refinement).
#pragma once

#include <cstdint>

#include "entropy/ArithEncoder.h"
#include "entropy/CBasicEncoder.h"
#include "framelet/CFrameletZT.h"

namespace quarlo {

// The sorting pass's models: significance 0 insignificant, 1 positive,
// 2 negative; the type-A and type-B set decisions 0 or 1.
struct FrameletSortModels {
  CBasicEncoder& significance;
  CBasicEncoder& typeA;
  CBasicEncoder& typeB;
};

class CFrameletEnc : public CFrameletZT {
 public:
  CFrameletEnc(int widthIn, int heightIn) : CFrameletZT(widthIn, heightIn) {}

  // Codes bit planes from the frame's largest magnitude down to 1 until the
  // budget is spent, zeroing each coefficient as it becomes significant.
  // Stops when BitsUsed reaches its start + 8 x budget; a limit the 32-bit
  // counter cannot reach means no stop, a negative budget codes nothing.
  // Returns the whole bytes coded.
  uint32_t EncodeLayer(CFrameDWT& frameIn, ArithEncoder& encoderIn, int64_t budget);

  // Both passes return true when the budget stopped them. They need the run
  // state that EncodeLayer sets up.
  [[nodiscard]] bool SortingPass(int t, const FrameletSortModels& models);
  [[nodiscard]] bool RefinementPass(int t, CBasicEncoder& model);

 protected:
  // Tested before every symbol, so a run ends on a whole symbol.
  bool BudgetExhausted() const { return encoder->BitsUsed() >= bitLimit; }

  ArithEncoder* encoder = nullptr;  // set only while EncodeLayer runs
  uint32_t startBits = 0;
  uint32_t bitLimit = 0;

 private:
  [[nodiscard]] bool SortInsignificantPixels(int t, const FrameletSortModels& models);
  [[nodiscard]] bool SortInsignificantSets(int t, const FrameletSortModels& models);
  // Type-A set that tested significant: its offspring's decisions.
  [[nodiscard]] bool SplitSet(int t, const FrameletSetEntry& set, CBasicEncoder& significance);
  void MakeSignificant(const FrameletPos& pos, float value);
};

}  // namespace quarlo
