// The framelet zero-tree engine over a frame's bands in place: coefficient
// access, offspring, the tree significance tests and the three coding lists.
#pragma once

#include <cstdint>

#include "entropy/CBasicEncoder.h"
#include "format/SetPartitionFormat.h"
#include "frame/CFrameDWT.h"
#include "framelet/CZT.h"
#include "framelet/FrameletLayers.h"
#include "geometry/CZtList.h"
#include "geometry/FrameletOffspring.h"
#include "geometry/FrameletSets.h"

namespace quarlo {

// A plain class over CFrameDWT: the only frame type there is.
class CFrameletZT : public CZT {
 public:
  CFrameletZT(int widthIn, int heightIn);

  // Binds the frame (not owned) and takes its size and level count; the
  // lists grow to hold each of its coefficients once.
  void Attach(CFrameDWT& frameIn);

  // The band element at pos, or the zero cell outside the band.
  float& CoefficientAt(const FrameletPos& pos) override;

  // t is always the current bit plane's threshold T.
  // Codes 0 when the coefficient is insignificant at t; otherwise 1 (positive)
  // or 2 (negative) when codeSign is set, nothing when it is not. Returns 0,
  // 1 for c >= 0 or -1.
  int CodeSignificance(int t, CBasicEncoder& model, const FrameletPos& pos, bool codeSign);

  // Whether any descendant of pos (and pos itself with includeRoot) is
  // significant at t; stops at the first one found.
  bool DescendantsSignificant(int t, const FrameletPos& pos, bool includeRoot);
  // Whether any offspring of pos or a descendant of one is significant. The
  // sorting pass asks it only when the offspring read 0 or insignificant, so
  // it then tests the descendants of the offspring alone.
  bool GrandDescendantsSignificant(int t, const FrameletPos& pos);

  // The coarsest level's bands in kFrameletStartBands order, each in quad-scan order: every position
  // into lip, every detail position into lis as type A.
  void InitLists();

  const CZtList<FrameletSigEntry>& Lsp() const { return lsp; }
  const CZtList<FrameletPos>& Lip() const { return lip; }
  const CZtList<FrameletSetEntry>& Lis() const { return lis; }

 protected:
  // Returned for positions outside their band; stays 0 because only 0 is
  // ever written through it. One per coder, so coders on other threads
  // never share it.
  float scratch = 0.0f;

  int width;
  int height;
  int levelCount = 0;
  int threshold = 0;  // first bit-plane threshold, a power of two
  CFrameDWT* frame = nullptr;
  // Each coefficient enters lip and lsp at most once; each set is type A
  // once and type B once, and only coefficients above the finest level have
  // sets.
  CZtList<FrameletSigEntry> lsp{0};  // significant coefficients
  CZtList<FrameletPos> lip{0};       // insignificant coefficients
  CZtList<FrameletSetEntry> lis{0};  // insignificant sets
};

}  // namespace quarlo
