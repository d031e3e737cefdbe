// The framelet zero-tree engine's side of the set-partitioning skeleton and
// its run over one layer.
#include "framelet/CFrameletEnc.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "base/FloorLog2.h"
#include "base/RoundedMagnitude.h"
#include "format/SetPartitionFormat.h"

namespace quarlo {
namespace {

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
  lsp.Append({pos, std::fabs(value)});
  CoefficientAt(pos) = 0.0f;
}

PointSignificance CFrameletEnc::Significance(const FrameletPos& pos) {
  const float c = CoefficientAt(pos);
  if (RoundedMagnitude(c) < t) {
    models->significance.Encode(0);
    return PointSignificance::kInsignificant;
  }
  models->significance.Encode(c > 0.0f ? 1 : 2);
  MakeSignificant(pos, c);
  return PointSignificance::kSignificant;
}

bool CFrameletEnc::SetSignificant(const FrameletSetEntry& set) {
  const bool typeA = set.type == kSetTypeA;
  const uint8_t setWidth = typeA ? setWidths.Descendants(set.pos) : setWidths.GrandDescendants(set.pos);
  const bool significant = CFrameletSetWidths::Reaches(setWidth, t);
  (typeA ? models->typeA : models->typeB).Encode(significant ? 1 : 0);
  return significant;
}

void CFrameletEnc::Refine(uint32_t i, int tLog2) {
  const int T = 1 << tLog2;
  FrameletSigEntry& entry = lsp[i];
  const bool bit = static_cast<uint32_t>(RoundedMagnitude(entry.magnitude)) >= static_cast<uint32_t>(T + T / 2);
  models->refinement.Encode(bit ? 1 : 0);
  const auto step = static_cast<float>(T);
  entry.magnitude -= bit ? step : 0.5f * step;
}

void CFrameletEnc::EndPlane(int /*tLog2*/) { models->Reset(); }

uint32_t CFrameletEnc::EncodeLayer(CFrameDWT& frameIn, ArithEncoder& encoderIn, int64_t budget) {
  Attach(frameIn);
  const int top = MagnitudeExponent(frameIn.MaxMagnitude());
  threshold = 1 << top;
  startBits = encoderIn.BitsUsed();
  lsp.Clear();
  lis.Clear();
  lip.Clear();
  InitLists();
  setWidths.Build(frameIn, [this](const FrameletPos& pos) { return RoundedWidth(CoefficientAt(pos)); });

  // Models adapt only within one bit plane.
  SetPartitionModels<CBasicEncoder> planeModels(encoderIn);

  encoder = &encoderIn;
  models = &planeModels;
  bitLimit = BitLimit(startBits, budget);
  TSetPartitioning<CFrameletEnc>(*this, lip, lis).Run(top);
  models = nullptr;
  encoder = nullptr;
  return (encoderIn.BitsUsed() - startBits) >> 3;
}

}  // namespace quarlo
