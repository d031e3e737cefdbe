// Coefficient access, offspring, tree tests and list set-up of the framelet
// zero-tree engine.
#include "framelet/CFrameletZT.h"

#include <cassert>

#include "base/RoundedMagnitude.h"
#include "format/FrameletLayersFormat.h"
#include "frame/QuadScan.h"

namespace quarlo {

CFrameletZT::CFrameletZT(int widthIn, int heightIn) : width(widthIn), height(heightIn) {}

void CFrameletZT::Attach(CFrameDWT& frameIn) {
  frame = &frameIn;
  width = frameIn.width;
  height = frameIn.height;
  levelCount = static_cast<int>(frameIn.GetLevelCount());
}

float& CFrameletZT::CoefficientAt(const FrameletPos& pos) {
  assert(frame != nullptr && pos.level >= 0 && pos.level < levelCount && pos.band >= 0 && pos.band < 4);
  assert(scratch == 0.0f);
  BandMatrix& band = frame->Band(pos.level, pos.band);
  if (pos.x < 0 || static_cast<uint32_t>(pos.x) >= band.width || pos.y < 0 ||
      static_cast<uint32_t>(pos.y) >= band.height) {
    return scratch;
  }
  return band.Row(static_cast<uint32_t>(pos.y))[pos.x];
}

int CFrameletZT::CodeSignificance(int t, CBasicEncoder& model, const FrameletPos& pos, bool codeSign) {
  const float c = CoefficientAt(pos);
  if (RoundedMagnitude(c) < t) {
    model.Encode(0);
    return 0;
  }
  if (codeSign) model.Encode(c > 0.0f ? 1 : 2);
  return c >= 0.0f ? 1 : -1;
}

bool CFrameletZT::DescendantsSignificant(int t, const FrameletPos& pos, bool includeRoot) {
  if (pos.level >= levelCount || pos.level < 0) return false;
  if (includeRoot && RoundedMagnitude(CoefficientAt(pos)) >= t) return true;
  return GrandDescendantsSignificant(t, pos);
}

bool CFrameletZT::GrandDescendantsSignificant(int t, const FrameletPos& pos) {
  const FrameletOffspring offspring = FrameletOffspringOf(pos);
  for (int k = 0; k < offspring.count; ++k) {
    if (DescendantsSignificant(t, offspring.pos[k], true)) return true;
  }
  return false;
}

void CFrameletZT::InitLists() {
  assert(frame != nullptr && levelCount >= 1);
  const auto top = static_cast<int16_t>(levelCount - 1);
  const CDWTLevel& coarsest = frame->Level(top);
  for (const int16_t band : kFrameletStartBands) {
    QuadScan(0, 0, static_cast<int>(coarsest.width) - 1, static_cast<int>(coarsest.height) - 1,
             [&](int col, int row) {
               const FrameletPos pos{static_cast<int16_t>(col), static_cast<int16_t>(row), top, band};
               if (band != 0) lis.push_back({pos, kSetTypeA});
               lip.push_back(pos);
               return false;
             });
  }
}

}  // namespace quarlo
