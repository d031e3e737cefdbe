// What both sides of coder kind 8 know about every coefficient while they
// code (significant, its sign, its type-A set split, refinements so far), and
// the context of each decision, computed from it.
#pragma once

#include <cstddef>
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

  // Starts loading the states the contexts of (x, y) and of the 2 x 2 block
  // from (2x, 2y) will read.
  void Prefetch(int x, int y) const {
    const uint8_t* const c = &cells[geometry.Index(x, y)];
    const ptrdiff_t w = geometry.Width();
    __builtin_prefetch(c - (y > 0 ? w : 0));
    __builtin_prefetch(c);
    __builtin_prefetch(c + (y + 1 < geometry.Height() ? w : 0));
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
  // in the order of kNeighbourDx / kNeighbourDy: W, E, N, S, then NW, NE, SW,
  // SE; with the level and band they were found from.
  struct Neighbours {
    uint8_t s[8];
    int level;
    CKind8Geometry::Band band;
  };
  static constexpr int kNeighbourDx[8] = {-1, 1, 0, 0, -1, 1, -1, 1};
  static constexpr int kNeighbourDy[8] = {0, 0, -1, 1, -1, -1, 1, 1};
  Neighbours Around(int x, int y) const;
  static int SignOf(uint8_t s) { return (s & kSignificant) == 0 ? 0 : (s & kNegative) != 0 ? -1 : 1; }
  static int CountSignificant(const Neighbours& n, int from, int to) {
    int count = 0;
    for (int i = from; i < to; ++i) count += n.s[i] & kSignificant;
    return count;
  }
  bool ParentSignificant(int x, int y, int level) const { return level > 0 && Significant(x / 2, y / 2); }
  int Group(int level) const { return kind8::LevelGroup(level, geometry.Levels()); }

  struct FreeCells {
    void operator()(uint8_t* p) const;
  };
  const CKind8Geometry& geometry;
  std::unique_ptr<uint8_t[], FreeCells> cells;
};

}  // namespace quarlo
