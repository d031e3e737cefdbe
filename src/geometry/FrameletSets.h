// The lists of kind 7's set partitioning over the frame's bands: a set's
// entry, where the lists start, and which sets become type B.
#pragma once

#include <cstdint>

#include "format/FrameletLayersFormat.h"
#include "format/SetPartitionFormat.h"
#include "frame/FrameletOrderEntry.h"
#include "frame/QuadScan.h"
#include "geometry/FrameletOffspring.h"

namespace quarlo {

// An insignificant set of type kSetTypeA or kSetTypeB at pos.
struct FrameletSetEntry {
  FrameletPos pos;
  int32_t type;
};

// The starting lists: the coarsest level (top, cols x rows per band) band by
// band in kFrameletStartBands order, each in quad-scan order. Every position
// enters lip; every detail position also enters lis as a type-A set.
template <class Point, class Set>
void FrameletStartLists(int top, int cols, int rows, Point&& toLip, Set&& toLis) {
  for (const int16_t band : kFrameletStartBands) {
    QuadScan(0, 0, cols - 1, rows - 1, [&](int col, int row) {
      const FrameletPos pos{static_cast<int16_t>(col), static_cast<int16_t>(row), static_cast<int16_t>(top), band};
      if (band != 0) toLis(FrameletSetEntry{pos, kSetTypeA});
      toLip(pos);
      return false;
    });
  }
}

// The geometry half of both kind-7 sides' set-partitioning policy (see
// TSetPartitioning.h): the entries, the offspring and the type-B sets.
struct FrameletSetGeometry {
  using Point = FrameletPos;
  using Set = FrameletSetEntry;

  template <class Visit>
  static bool ForOffspringPoints(const FrameletSetEntry& set, Visit&& visit) {
    const FrameletOffspring offspring = FrameletOffspringOf(set.pos);
    for (int k = 0; k < offspring.count; ++k) {
      if (visit(offspring.pos[k])) return true;
    }
    return false;
  }
  template <class Visit>
  static void ForOffspringSets(const FrameletSetEntry& set, Visit&& visit) {
    const FrameletOffspring offspring = FrameletOffspringOf(set.pos);
    for (int k = 0; k < offspring.count; ++k) visit(FrameletSetEntry{offspring.pos[k], kSetTypeA});
  }
  // A split type-A set keeps a type-B set when its offspring have offspring:
  // from level 2 up (level 0 is the finest).
  static bool HasTypeB(const FrameletSetEntry& set) { return set.pos.level >= 2; }
  static FrameletSetEntry TypeB(const FrameletSetEntry& set) { return {set.pos, kSetTypeB}; }
  // Nothing to load ahead: a set's tests read the bands themselves.
  static constexpr uint32_t kLookAhead = 0;
  static void Ahead(const FrameletSetEntry& /*set*/) {}
};

}  // namespace quarlo
