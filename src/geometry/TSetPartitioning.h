// The pass structure of set partitioning, written once for both sides of
// kind 1 (over the zero-tree pyramid) and kind 7 (over each quality layer of
// the frame's bands). Per bit plane: the LIP pass (each insignificant
// coefficient's significance), the LIS pass (each insignificant set's
// decision; a significant type-A set gives each offspring's significance and
// then becomes type B when it has grandchildren, a significant type-B set
// adds its offspring as type-A sets), then the refinement of every
// coefficient significant so far, this plane's included. The budget test
// comes before every symbol.
//
// What differs between the coders is the Coder policy:
//
//   Point, Set                              the entries of lip and lis
//   bool Stop()                             the budget test
//   void BeginPlane(int tLog2)              before the plane of T = 2^tLog2
//   PointSignificance Significance(const Point&)
//                                           codes or reads a coefficient's
//                                           significance (and sign); a
//                                           significant one is in the
//                                           coder's LSP on return
//   bool SetSignificant(const Set&)         codes or reads a set's decision
//   bool ForOffspringPoints(const Set&, visit)
//   void ForOffspringSets(const Set&, visit)
//                                           the geometry: the type-A set's
//                                           offspring as lip entries (visit
//                                           returns true to stop, and so does
//                                           the call), or as type-A sets
//   bool HasTypeB(const Set&), Set TypeB(const Set&)
//                                           whether a type-A set has
//                                           grandchildren, and its type-B set
//   uint32_t SignificantCount(), void Refine(uint32_t i, int tLog2)
//                                           the LSP and the refinement of
//                                           entry i at the plane's T
//   void EndPlane(int tLog2)                after a complete plane
//   kLookAhead, void Ahead(const Set&)      shown the lis entry kLookAhead
//                                           places ahead, to start the loads
//                                           its split will need
#pragma once

#include <cstdint>

#include "format/SetPartitionFormat.h"
#include "geometry/CZtList.h"

namespace quarlo {

// A coefficient's significance as the sorting pass finds it; kStop when
// coding must end there (a decoder reading what no encoder writes).
enum class PointSignificance { kInsignificant, kSignificant, kStop };

template <class Coder>
class TSetPartitioning final {
 public:
  using Point = typename Coder::Point;
  using Set = typename Coder::Set;

  TSetPartitioning(Coder& coderIn, CZtList<Point>& lipIn, CZtList<Set>& lisIn)
      : coder(coderIn), lip(lipIn), lis(lisIn) {}

  // The planes of T = 2^top down to 1 over the lists as they stand; true
  // when every plane was coded, false when the budget test stopped it.
  bool Run(int top) {
    for (int tLog2 = top; tLog2 >= 0; --tLog2) {
      coder.BeginPlane(tLog2);
      if (SortingPass()) return false;
      if (tLog2 > 0 && RefinementPass(coder.SignificantCount(), tLog2)) return false;
      coder.EndPlane(tLog2);
    }
    return true;
  }

 private:
  using PointSweep = typename CZtList<Point>::Sweep;
  using SetSweep = typename CZtList<Set>::Sweep;

  // True when the budget test stopped the pass.
  bool SortingPass() {
    const auto nothing = [](const Point&) {};
    const bool stopped = lip.SweepAhead(0, nothing, [this](Point& p) {
      if (coder.Stop()) return PointSweep::kStop;
      const PointSignificance s = coder.Significance(p);
      if (s == PointSignificance::kStop) return PointSweep::kStop;
      return s == PointSignificance::kSignificant ? PointSweep::kDrop : PointSweep::kKeep;
    });
    if (stopped) return true;
    // Sets appended while sweeping are reached in this same sweep.
    const auto ahead = [this](const Set& e) { coder.Ahead(e); };
    return lis.SweepAhead(Coder::kLookAhead, ahead, [this](Set& e) {
      if (coder.Stop()) return SetSweep::kStop;
      if (!coder.SetSignificant(e)) return SetSweep::kKeep;
      if (e.type == kSetTypeA) return SplitTypeA(e) ? SetSweep::kStop : SetSweep::kDrop;
      coder.ForOffspringSets(e, [this](const Set& child) { lis.Append(child); });
      return SetSweep::kDrop;
    });
  }

  // A stop here leaves the set in lis as type A, with the offspring coded
  // so far already in the LSP or lip.
  bool SplitTypeA(const Set& e) {
    const bool stopped = coder.ForOffspringPoints(e, [this](const Point& p) {
      if (coder.Stop()) return true;
      const PointSignificance s = coder.Significance(p);
      if (s == PointSignificance::kInsignificant) lip.Append(p);
      return s == PointSignificance::kStop;
    });
    if (stopped) return true;
    if (coder.HasTypeB(e)) lis.Append(coder.TypeB(e));
    return false;
  }

  // The first count entries of the LSP, in order.
  bool RefinementPass(uint32_t count, int tLog2) {
    for (uint32_t i = 0; i < count; ++i) {
      if (coder.Stop()) return true;
      coder.Refine(i, tLog2);
    }
    return false;
  }

  Coder& coder;
  CZtList<Point>& lip;
  CZtList<Set>& lis;
};

}  // namespace quarlo
