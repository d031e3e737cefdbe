// Sorting and refinement passes and the bit-plane loop of the framelet
// zero-tree engine.
#include "framelet/CFrameletEnc.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include "base/FloorLog2.h"
#include "base/RoundedMagnitude.h"
#include "format/SetPartitionFormat.h"

namespace quarlo {
namespace {

enum class WalkStep { kKeep, kRemove, kStop };

// Walks list from the front as a doubly linked sequence would be walked:
// visit may append to the same list, and appended entries are reached by this
// walk; removed entries drop out and the rest keep their order. Compacting in
// place keeps the lists flat arrays with no per-entry allocation. visit gets a
// copy, since appending may move the storage. Returns true when visit stopped
// the walk (the entry it stopped on stays).
template <class Entry, class Visit>
bool CompactingWalk(std::vector<Entry>& list, Visit&& visit) {
  size_t kept = 0;
  size_t next = 0;
  bool stopped = false;
  for (; next < list.size(); ++next) {
    const Entry entry = list[next];
    const WalkStep step = visit(entry);
    if (step == WalkStep::kStop) {
      stopped = true;
      break;
    }
    if (step == WalkStep::kKeep) list[kept++] = entry;
  }
  for (; next < list.size(); ++next) list[kept++] = list[next];
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(kept), list.end());
  return stopped;
}

// startBits + 8 x budget without wrap-around, as the unsigned 32-bit counter
// sees it: a limit past the counter's range never stops, one below 0 stops at
// once. Budgets beyond +-2^32 bytes reach those bounds anyway.
uint32_t BitLimit(uint32_t startBits, int64_t budget) {
  constexpr int64_t kBudgetBound = int64_t{1} << 32;
  const int64_t bytes = std::clamp(budget, -kBudgetBound, kBudgetBound);
  const int64_t limit = static_cast<int64_t>(startBits) + 8 * bytes;
  return static_cast<uint32_t>(std::clamp<int64_t>(limit, 0, UINT32_MAX));
}

}  // namespace

void CFrameletEnc::MakeSignificant(const FrameletPos& pos, float value) {
  lsp.push_back({pos, std::fabs(value)});
  CoefficientAt(pos) = 0.0f;
}

bool CFrameletEnc::SortInsignificantPixels(int t, const FrameletSortModels& models) {
  return CompactingWalk(lip, [&](const FrameletPos& pos) {
    if (BudgetExhausted()) return WalkStep::kStop;
    const float c = CoefficientAt(pos);
    if (RoundedMagnitude(c) < t) {
      models.significance.Encode(0);
      return WalkStep::kKeep;
    }
    models.significance.Encode(c > 0.0f ? 1 : 2);
    MakeSignificant(pos, c);
    return WalkStep::kRemove;
  });
}

bool CFrameletEnc::SplitSet(int t, const FrameletSetEntry& set, CBasicEncoder& significance) {
  const FrameletOffspring offspring = FrameletOffspringOf(set.pos);
  for (int k = 0; k < offspring.count; ++k) {
    if (BudgetExhausted()) return true;
    const FrameletPos& child = offspring.pos[k];
    if (CodeSignificance(t, significance, child, true) != 0) {
      MakeSignificant(child, CoefficientAt(child));
    } else {
      lip.push_back(child);  // tested from the next pass on
    }
  }
  return false;
}

bool CFrameletEnc::SortInsignificantSets(int t, const FrameletSortModels& models) {
  return CompactingWalk(lis, [&](const FrameletSetEntry& set) {
    if (BudgetExhausted()) return WalkStep::kStop;
    if (set.type == kSetTypeA) {
      const bool significant = DescendantsSignificant(t, set.pos, false);
      models.typeA.Encode(significant ? 1 : 0);
      if (!significant) return WalkStep::kKeep;
      if (SplitSet(t, set, models.significance)) return WalkStep::kStop;
      // Level-1 sets have no grandchildren to keep as a type-B set.
      if (set.pos.level >= 2) lis.push_back({set.pos, kSetTypeB});
      return WalkStep::kRemove;
    }
    const bool significant = GrandDescendantsSignificant(t, set.pos);
    models.typeB.Encode(significant ? 1 : 0);
    if (!significant) return WalkStep::kKeep;
    const FrameletOffspring offspring = FrameletOffspringOf(set.pos);
    for (int k = 0; k < offspring.count; ++k) lis.push_back({offspring.pos[k], kSetTypeA});
    return WalkStep::kRemove;
  });
}

bool CFrameletEnc::SortingPass(int t, const FrameletSortModels& models) {
  assert(encoder != nullptr);
  return SortInsignificantPixels(t, models) || SortInsignificantSets(t, models);
}

bool CFrameletEnc::RefinementPass(int t, CBasicEncoder& model) {
  assert(encoder != nullptr);
  if (t <= 1) return false;  // the last bit plane has no refinement
  const auto upperHalf = static_cast<uint32_t>(t + t / 2);
  const auto step = static_cast<float>(t);
  for (FrameletSigEntry& entry : lsp) {
    if (BudgetExhausted()) return true;
    const bool bit = static_cast<uint32_t>(RoundedMagnitude(entry.magnitude)) >= upperHalf;
    model.Encode(bit ? 1 : 0);
    entry.magnitude -= bit ? step : 0.5f * step;
  }
  return false;
}

uint32_t CFrameletEnc::EncodeLayer(CFrameDWT& frameIn, ArithEncoder& encoderIn, int64_t budget) {
  Attach(frameIn);
  threshold = 1 << MagnitudeExponent(frameIn.MaxMagnitude());
  startBits = encoderIn.BitsUsed();
  lsp.clear();
  lis.clear();
  lip.clear();
  InitLists();

  // Models adapt only within one bit plane.
  CBasicEncoder refinement(encoderIn, kSetRefinementModel);
  CBasicEncoder significance(encoderIn, kSignificanceModel);
  CBasicEncoder typeA(encoderIn, kSetTypeAModel);
  CBasicEncoder typeB(encoderIn, kSetTypeBModel);
  const FrameletSortModels models{significance, typeA, typeB};

  encoder = &encoderIn;
  bitLimit = BitLimit(startBits, budget);
  for (int t = threshold; t != 0; t >>= 1) {
    if (SortingPass(t, models) || RefinementPass(t, refinement)) break;
    refinement.ResetModel();
    significance.ResetModel();
    typeA.ResetModel();
    typeB.ResetModel();
  }
  encoder = nullptr;
  return (encoderIn.BitsUsed() - startBits) >> 3;
}

}  // namespace quarlo
