// What both sides of coder kind 8 know about every coefficient while they
// code (significant, its sign, its type-A set split), and the context of each
// decision, computed from it. Each fact is a bit plane of its own, so that a
// context reads a neighbourhood as three rows of three bits.
#pragma once

#include <cstdint>

#include "format/Kind8Contexts.h"
#include "geometry/CKind8BitPlane.h"
#include "geometry/CKind8Geometry.h"

namespace quarlo {

class CKind8State final {
 public:
  // All coefficients insignificant, no set split.
  explicit CKind8State(const CKind8Geometry& geometryIn);

  const CKind8Geometry& Geometry() const { return geometry; }
  bool Significant(int x, int y) const { return significant.Get(x, y); }
  bool Negative(int x, int y) const { return negative.Get(x, y); }
  // Whether the type-A set rooted at (x, y) has been split.
  bool Split(int x, int y) const { return split.Get(x, y); }
  void MarkSignificant(int x, int y, bool isNegative) {
    significant.Set(x, y);
    if (isNegative) negative.Set(x, y);
  }
  void MarkSplit(int x, int y) { split.Set(x, y); }

  // Starts loading the significance and sign bits the contexts of (x, y)
  // read.
  void Prefetch(int x, int y) const {
    const int above = y > 0 ? y - 1 : y;
    const int below = y + 1 < geometry.Height() ? y + 1 : y;
    for (const CKind8BitPlane* plane : {&significant, &negative}) {
      plane->Prefetch(x, above);
      plane->Prefetch(x, y);
      plane->Prefetch(x, below);
    }
  }

  // The context of each decision at (x, y); see format/Kind8Contexts.h.
  int LipContext(int x, int y) const;
  // (x, y) is offspring k of a type-A set being split, after pattern.
  int OffspringContext(int x, int y, int k, int pattern) const;
  int SignContext(int x, int y) const;
  // (x, y) is the root of the set.
  int SetAContext(int x, int y, bool newThisPlane) const;
  int SetBContext(int x, int y, bool newThisPlane) const;
  // (x, y) has been refined `refinements` times before (capped at 2).
  int RefineContext(int x, int y, int refinements) const;

 private:
  // Where (x, y) lies: its level and band, and which bits of its 3 x 3 block
  // lie in the band (see Block).
  struct Where {
    int level;
    CKind8Geometry::Band band;
    unsigned inBand;
  };
  Where Locate(int x, int y) const;
  // The bits of `plane` in the 3 x 3 block around (x, y), 0 outside its
  // band: bits 0-2 the row above, 3-5 its own row, 6-8 the row below, each
  // from west to east. So bit 4 is (x, y) itself.
  static unsigned Block(const CKind8BitPlane& plane, int x, int y, const Where& w) {
    return (plane.Triple(x, y - 1) | plane.Triple(x, y) << 3 | plane.Triple(x, y + 1) << 6) & w.inBand;
  }
  static constexpr unsigned kCross = 0252;      // N, W, E, S
  static constexpr unsigned kDiagonals = 0505;  // NW, NE, SW, SE
  static constexpr unsigned kWestEast = 050;
  static constexpr unsigned kNorthSouth = 0202;
  bool ParentSignificant(int x, int y, int level) const { return level > 0 && Significant(x / 2, y / 2); }
  int Group(int level) const { return kind8::LevelGroup(level, geometry.Levels()); }

  const CKind8Geometry& geometry;
  CKind8BitPlane significant;
  CKind8BitPlane negative;  // set only where significant
  CKind8BitPlane split;
};

}  // namespace quarlo
