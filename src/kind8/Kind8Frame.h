// How coder kind 8 reads a CFrameDWT: the one place that knows where the
// frame keeps the band of a position of the file layout.
#pragma once

#include <cstdint>

#include "base/RoundedMagnitude.h"
#include "frame/CFrameDWT.h"
#include "geometry/CKind8Geometry.h"

namespace quarlo {

// The band matrix of pyramid level l (0 the coarsest band) and orientation
// (0 the coarsest band, 1..3 the detail bands).
const BandMatrix& Kind8Band(const CFrameDWT& frame, int level, int orientation);

// Where the frame holds the coefficient at column x, row y of the file layout.
inline const float* Kind8Cell(const CFrameDWT& frame, const CKind8Geometry& g, int x, int y) {
  const int level = g.Level(x, y);
  const CKind8Geometry::Band b = g.BandOf(x, y, level);
  return &Kind8Band(frame, level, b.orientation).At(x - b.x0, y - b.y0);
}

// Calls visit(x, y, value) for every coefficient, band by band, row by row.
template <class Visit>
void ForEachKind8Value(const CFrameDWT& frame, const CKind8Geometry& g, Visit&& visit) {
  for (int l = 0; l <= g.Levels(); ++l) {
    for (int o = l == 0 ? 0 : 1; o <= (l == 0 ? 0 : 3); ++o) {
      const int bw = l == 0 ? g.CoarseWidth() : g.CoarseWidth() << (l - 1);
      const int bh = l == 0 ? g.CoarseHeight() : g.CoarseHeight() << (l - 1);
      const int x0 = (o & 1) != 0 ? bw : 0;
      const int y0 = (o & 2) != 0 ? bh : 0;
      const BandMatrix& band = Kind8Band(frame, l, o);
      for (int y = 0; y < bh; ++y) {
        const float* row = band.Row(static_cast<uint32_t>(y));
        for (int x = 0; x < bw; ++x) visit(x0 + x, y0 + y, row[x]);
      }
    }
  }
}

// The rounded magnitude M = floor(|v| + 1/2) of a coefficient below 2^31.
inline uint32_t Kind8Magnitude(float v) { return static_cast<uint32_t>(RoundedMagnitude(v)); }

// The first threshold exponent of kind 8: floor(log2) of the largest rounded
// magnitude (0 when it is 0 or 1), so that no M reaches 2 T0. Throws
// QuarloError for a largest magnitude that is not a finite value below 2^31.
int Kind8Exponent(const CFrameDWT& frame);

}  // namespace quarlo
