// What both sides of coder kind 8 know about every coefficient while they
// code (significant, its sign, its type-A set split, refinements so far), and
// the context of each decision, computed from it.
#pragma once

#include <cstdint>
#include <memory>

#include "format/Kind8Contexts.h"
#include "geometry/CKind8Geometry.h"

namespace quarlo {

class CKind8State final {
 public:
  static constexpr uint8_t kSignificant = 1;
  static constexpr uint8_t kNegative = 2;
  static constexpr uint8_t kSplit = 4;  // the type-A set rooted here has been split
  static constexpr int kRefineShift = 3;
  static constexpr uint8_t kRefineMask = 3 << kRefineShift;  // refinements so far, at most 2

  // All coefficients insignificant. Zero pages: costs memory only where written.
  explicit CKind8State(const CKind8Geometry& geometryIn);

  const CKind8Geometry& Geometry() const { return geometry; }
  uint8_t At(int x, int y) const { return cells[geometry.Index(x, y)]; }
  uint8_t& At(int x, int y) { return cells[geometry.Index(x, y)]; }
  bool Significant(int x, int y) const { return (At(x, y) & kSignificant) != 0; }
  static int Refinements(uint8_t s) { return (s & kRefineMask) >> kRefineShift; }
  void CountRefinement(int x, int y) {
    uint8_t& s = At(x, y);
    if (Refinements(s) < 2) s = static_cast<uint8_t>(s + (1 << kRefineShift));
  }

  // The context of each decision at (x, y); see format/Kind8Contexts.h.
  int LipContext(int x, int y) const;
  // (x, y) is offspring k of a type-A set being split, after pattern.
  int OffspringContext(int x, int y, int k, int pattern) const;
  int SignContext(int x, int y) const;
  // (x, y) is the root of the set.
  int SetAContext(int x, int y, bool newThisPlane) const;
  int SetBContext(int x, int y, bool newThisPlane) const;
  int RefineContext(int x, int y) const;

 private:
  // The states of the eight neighbours in the band of (x, y), 0 outside it,
  // in the order of kNeighbourDx / kNeighbourDy: W, E, N, S, then NW, NE, SW, SE.
  struct Neighbours {
    uint8_t s[8];
  };
  static constexpr int kNeighbourDx[8] = {-1, 1, 0, 0, -1, 1, -1, 1};
  static constexpr int kNeighbourDy[8] = {0, 0, -1, 1, -1, -1, 1, 1};
  Neighbours Around(int x, int y) const;
  static int SignOf(uint8_t s) { return (s & kSignificant) == 0 ? 0 : (s & kNegative) != 0 ? -1 : 1; }
  bool ParentSignificant(int x, int y) const { return geometry.Level(x, y) > 0 && Significant(x / 2, y / 2); }
  int Group(int x, int y) const { return kind8::LevelGroup(geometry.Level(x, y), geometry.Levels()); }

  struct FreeCells {
    void operator()(uint8_t* p) const;
  };
  const CKind8Geometry& geometry;
  std::unique_ptr<uint8_t[], FreeCells> cells;
};

}  // namespace quarlo
