// The one access point of the framelet zero-tree coders to coefficients: every
// pass and tree test reads and writes through CoefficientAt, so a derived
// coder can hide coefficients from all of them at once.
#pragma once

#include "frame/FrameletOrderEntry.h"

namespace quarlo {

class CZT {
 public:
  // The coefficient at pos, or a cell reading 0 for positions not coded. The
  // coders only ever write 0 through the reference.
  virtual float& CoefficientAt(const FrameletPos& pos) = 0;

 protected:
  CZT() = default;
  // Never destroyed through this base, hence protected and not virtual.
  ~CZT() = default;
  CZT(const CZT&) = default;
  CZT& operator=(const CZT&) = default;
};

}  // namespace quarlo
