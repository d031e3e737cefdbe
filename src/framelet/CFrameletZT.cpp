// Coefficient access, offspring, tree tests and list set-up of the framelet
// zero-tree engine.
#include "framelet/CFrameletZT.h"

#include <cassert>

#include "base/RoundedMagnitude.h"

namespace quarlo {

// Binds a frame to the zero-tree engine, seeds its position and set lists from the coarsest level,
// and tests coefficients and subtrees against a threshold. Attach must run first, since the other
// methods use the frame and level count it stores. Both the coding and the tree tests read through
// CoefficientAt, so an override of it changes what they all see.
CFrameletZT::CFrameletZT(int widthIn, int heightIn) : width(widthIn), height(heightIn) {}

void CFrameletZT::Attach(CFrameDWT& frameIn) {
  frame = &frameIn;
  width = frameIn.width;
  height = frameIn.height;
  levelCount = static_cast<int>(frameIn.GetLevelCount());
  const auto coefficients = static_cast<uint32_t>(width) * static_cast<uint32_t>(height);
  // The three lists are always sized together, so lip's capacity stands for all; a smaller frame
  // keeps the larger lists.
  if (lip.Capacity() < coefficients) {
    lsp = CZtList<FrameletSigEntry>(coefficients);
    lip = CZtList<FrameletPos>(coefficients);
    lis = CZtList<FrameletSetEntry>(coefficients);
  }
}

float& CFrameletZT::CoefficientAt(const FrameletPos& pos) {
  assert(frame != nullptr && pos.level >= 0 && pos.level < levelCount && pos.band >= 0 && pos.band < 4);
  // A nonzero value written through an earlier out-of-band reference would make later outside
  // positions read as significant.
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
  // With t = 4, a coefficient of -5 codes 2 and returns -1; without codeSign it codes nothing
  // here.
  if (codeSign) model.Encode(c > 0.0f ? 1 : 2);
  return c >= 0.0f ? 1 : -1;
}

bool CFrameletZT::DescendantsSignificant(int t, const FrameletPos& pos, bool includeRoot) {
  if (pos.level >= levelCount || pos.level < 0) return false;
  // includeRoot leaves out only pos itself; the recursion below passes true, so each offspring is
  // tested.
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
  const CDWTLevel& coarsest = frame->Level(levelCount - 1);
  FrameletStartLists(
      levelCount - 1, static_cast<int>(coarsest.width), static_cast<int>(coarsest.height),
      [this](const FrameletPos& pos) { lip.Append(pos); }, [this](const FrameletSetEntry& set) { lis.Append(set); });
}

}  // namespace quarlo
