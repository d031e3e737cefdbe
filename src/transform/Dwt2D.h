// The multi-level 2-D wavelet transform of a padded plane, in place, in the
// dyadic pyramid layout of the coefficient file.
#pragma once

namespace quarlo {

// Transforms the width x height plane (row-major) over the given levels.
// Each level splits the current top-left region, rows first and then
// columns, into the approximation (top-left), band 1 (top-right: high across
// the row), band 2 (bottom-left: high down the column) and band 3
// (bottom-right). Level 0, the first split, is the finest. Both sides must be
// multiples of 2^levels. Inverted by InverseDwt2D.
void ForwardDwt2D(float* plane, int width, int height, int levels);

// Inverts ForwardDwt2D, coarsest level first.
void InverseDwt2D(float* plane, int width, int height, int levels);

}  // namespace quarlo
