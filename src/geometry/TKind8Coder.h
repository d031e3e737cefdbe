// The one traversal of coder kind 8, for both sides: every decision, its
// order, its budget test and its context are written here once. The Side
// policy supplies the decisions: the encoder side knows the values and codes
// them, the decoder side reads them from the stream. A Side has
//
//   bool Stop()                                     the budget test before each decision
//   int Significance(Model&, x, y, tLog2)           M(x, y) >= 2^tLog2
//   int Sign(Model&, x, y)                          1 when negative
//   int SetA(Model&, x, y, tLog2)                   a descendant of (x, y) significant
//   int SetB(Model&, x, y, tLog2)                   a descendant of an offspring significant
//   int Refinement(Model&, Kind8Sig&, tLog2)        bit tLog2 of M
//
// each coding or reading its decision with the Model's P0() and Update(bit)
//   uint32_t FoundMagnitude(x, y, tLog2)            the Kind8Sig magnitude of a new entry
//
// and, to start the memory loads of the decisions a few entries ahead,
// PrefetchPoint(x, y), PrefetchSet(const Kind8Set&) and
// PrefetchRefinement(const Kind8Sig&).
//
// Every decision's probability comes from CKind8Estimator, by the decision,
// its context, the plane and the coefficient's level group.
//
// Planes run from T0 = 2^exponent down to 1. In each: the LIP pass
// (significance, and the sign when significant), the LIS pass (set tests; a
// significant type-A set codes each offspring's significance and sign, then
// becomes type B if it has grandchildren; a significant type-B set adds its
// offspring as type-A sets), and the refinement of the coefficients that
// were significant before the plane began, in LSP order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>

#include "format/CKind8Estimator.h"
#include "format/Kind8Contexts.h"
#include "frame/QuadScan.h"
#include "geometry/CKind8Geometry.h"
#include "geometry/CKind8State.h"
#include "geometry/Kind8Entries.h"
#include "geometry/TKind8List.h"

namespace quarlo {

template <class Side>
class TKind8Coder final {
 public:
  // No more than `decisions` decisions are made before the side's budget
  // test stops the run (kAnyDecisions: no bound known); the lists hold no
  // more than that can reach.
  static constexpr uint64_t kAnyDecisions = std::numeric_limits<uint64_t>::max();

  TKind8Coder(const CKind8Geometry& geometryIn, int exponentIn, Side& sideIn, uint64_t decisions)
      : geometry(geometryIn),
        exponent(exponentIn),
        side(sideIn),
        state(geometryIn),
        lip(geometryIn.Size(), decisions),
        lis(geometryIn.Size() / 2 + static_cast<size_t>(geometryIn.CoarseWidth() * geometryIn.CoarseHeight()),
            decisions),
        lsp(geometryIn.Size(), decisions) {}

  // Codes the planes until the side's budget test stops it; true when every
  // plane was coded.
  bool Run() {
    // Coefficients of the coarsest band whose offspring would lie in the
    // band itself (its cleared part) have no set: nothing is coded for it.
    QuadScan(0, 0, geometry.CoarseWidth() - 1, geometry.CoarseHeight() - 1, [this](int x, int y) {
      if (geometry.HasOffspring(x, y)) lis.Append({U16(x), U16(y), 0, 0});
      lip.Append({U16(x), U16(y)});
      return false;
    });
    for (tLog2 = exponent; tLog2 >= 0; --tLog2, ++plane) {
      earlierPlaneStart = previousPlaneStart;
      previousPlaneStart = refineCount;
      refineCount = lsp.Count();
      refined = 0;
      sorted = false;
      if (LipPass() || LisPass()) return false;
      sorted = true;
      if (RefinePass()) return false;
      ++planesCompleted;
    }
    tLog2 = 0;
    sorted = true;
    return true;
  }

  const CKind8State& State() const { return state; }
  const TKind8List<Kind8Sig>& Significant() const { return lsp; }
  // Where Run returned: the plane 2^PlaneLog2() being coded (0 after the
  // last), the entries of the LSP significant before it began, and how many
  // of them it refined.
  int PlaneLog2() const { return tLog2; }
  size_t RefineCount() const { return refineCount; }
  size_t Refined() const { return refined; }
  // The refinements LSP entry i has had so far, at most 2.
  int Refinements(size_t i) const { return std::min(RefinementsBefore(i) + (i < refined ? 1 : 0), 2); }
  // Whether the plane's LIP and LIS passes were both coded.
  bool Sorted() const { return sorted; }
  int PlanesCompleted() const { return planesCompleted; }

 private:
  using Verdict = typename TKind8List<Kind8Point>::Verdict;

  static uint16_t U16(int v) { return static_cast<uint16_t>(v); }

  // The refinements of LSP entry i before the plane: one for each plane
  // since the one it was found in, at most 2. The LSP holds the entries in
  // the order they were found.
  int RefinementsBefore(size_t i) const {
    if (i >= previousPlaneStart) return 0;
    return i >= earlierPlaneStart ? 1 : 2;
  }

  // Makes decision d about (x, y) in context `context`: call(model) gets the
  // estimate to code or read it with.
  template <class Call>
  int Decide(kind8::Decision d, int context, int x, int y, Call&& call) {
    const int group = kind8::LevelGroup(geometry.Level(x, y), geometry.Levels());
    CMixedDecision model = estimator->Decision(d, context, exponent - tLog2, group);
    return call(model);
  }

  // Look-ahead of the list walks, in entries: far enough for a load from
  // memory to arrive before the walk gets there.
  static constexpr size_t kAhead = 24;

  bool LipPass() {
    const auto ahead = [this](const Kind8Point& p) {
      state.Prefetch(p.x, p.y);
      side.PrefetchPoint(p.x, p.y);
    };
    return lip.Filter(
        [this](Kind8Point& p) {
          if (side.Stop()) return TKind8List<Kind8Point>::kStop;
          const int bit = Decide(kind8::kLip, state.LipContext(p.x, p.y), p.x, p.y,
                                 [&](auto& m) { return side.Significance(m, p.x, p.y, tLog2); });
          if (bit == 0) return TKind8List<Kind8Point>::kKeep;
          return Found(p.x, p.y) ? TKind8List<Kind8Point>::kStop : TKind8List<Kind8Point>::kDrop;
        },
        ahead, kAhead);
  }

  // A coefficient just coded significant: its sign, under a test of its
  // own, and its LSP entry. True when the budget stopped before the sign.
  bool Found(int x, int y) {
    if (side.Stop()) return true;
    const int negative =
        Decide(kind8::kSign, state.SignContext(x, y), x, y, [&](auto& m) { return side.Sign(m, x, y); });
    state.MarkSignificant(x, y, negative != 0);
    lsp.Append({U16(x), U16(y), side.FoundMagnitude(x, y, tLog2)});
    return false;
  }

  bool LisPass() {
    const auto ahead = [this](const Kind8Set& e) {
      state.Prefetch(e.x, e.y);
      side.PrefetchSet(e);
      if (geometry.HasOffspring(e.x, e.y)) {
        state.Prefetch(2 * e.x, 2 * e.y);
        side.PrefetchPoint(2 * e.x, 2 * e.y);
      }
    };
    return lis.Filter(
        [this](Kind8Set& e) {
          if (side.Stop()) return TKind8List<Kind8Set>::kStop;
          const bool fresh = e.plane == plane;
          if (e.typeB == 0) {
            const int bit = Decide(kind8::kSetA, state.SetAContext(e.x, e.y, fresh), e.x, e.y,
                                   [&](auto& m) { return side.SetA(m, e.x, e.y, tLog2); });
            if (bit == 0) return TKind8List<Kind8Set>::kKeep;
            state.MarkSplit(e.x, e.y);
            if (SplitTypeA(e.x, e.y)) return TKind8List<Kind8Set>::kStop;
            if (geometry.HasGrandchildren(e.x, e.y)) lis.Append({e.x, e.y, 1, static_cast<uint8_t>(plane)});
            return TKind8List<Kind8Set>::kDrop;
          }
          const int bit = Decide(kind8::kSetB, state.SetBContext(e.x, e.y, fresh), e.x, e.y,
                                 [&](auto& m) { return side.SetB(m, e.x, e.y, tLog2); });
          if (bit == 0) return TKind8List<Kind8Set>::kKeep;
          for (int k = 0; k < 4; ++k) {
            lis.Append({U16(2 * e.x + (k & 1)), U16(2 * e.y + (k >> 1)), 0, static_cast<uint8_t>(plane)});
          }
          return TKind8List<Kind8Set>::kDrop;
        },
        ahead, kAhead);
  }

  // The offspring of a significant type-A set, in the order (0,0), (1,0),
  // (0,1), (1,1) from (2x, 2y). True when the budget stopped the split.
  bool SplitTypeA(int x, int y) {
    int pattern = 0;
    for (int k = 0; k < 4; ++k) {
      const int cx = 2 * x + (k & 1);
      const int cy = 2 * y + (k >> 1);
      if (side.Stop()) return true;
      const int bit = Decide(kind8::kOffspring, state.OffspringContext(cx, cy, k, pattern), cx, cy,
                             [&](auto& m) { return side.Significance(m, cx, cy, tLog2); });
      if (bit != 0) {
        if (Found(cx, cy)) return true;
        pattern |= 1 << k;
      } else {
        lip.Append({U16(cx), U16(cy)});
      }
    }
    return false;
  }

  bool RefinePass() {
    for (; refined < refineCount; ++refined) {
      if (refined + kAhead < refineCount) {
        state.Prefetch(lsp[refined + kAhead].x, lsp[refined + kAhead].y);
        side.PrefetchRefinement(lsp[refined + kAhead]);
      }
      if (side.Stop()) return true;
      Kind8Sig& s = lsp[refined];
      Decide(kind8::kRefine, state.RefineContext(s.x, s.y, RefinementsBefore(refined)), s.x, s.y,
             [&](auto& m) { return side.Refinement(m, s, tLog2); });
    }
    return false;
  }

  const CKind8Geometry& geometry;
  const int exponent;
  Side& side;
  CKind8State state;
  std::unique_ptr<CKind8Estimator> estimator = std::make_unique<CKind8Estimator>();  // 110 KiB
  TKind8List<Kind8Point> lip;
  TKind8List<Kind8Set> lis;
  TKind8List<Kind8Sig> lsp;
  int tLog2 = 0;
  int plane = 0;  // index of the plane being coded, 0 the first
  size_t refineCount = 0;
  size_t refined = 0;
  // The LSP's length when the plane before began, and the one before that.
  size_t previousPlaneStart = 0;
  size_t earlierPlaneStart = 0;
  bool sorted = false;
  int planesCompleted = 0;
};

}  // namespace quarlo
