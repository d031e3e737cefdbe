// Sizes of a coefficient pyramid: the image, its level count and the padded
// size whose bands tile the coefficient file exactly.
#pragma once

#include "format/StreamHeaderFields.h"

namespace quarlo {

struct PyramidGeometry final {
  int width;  // the image, before padding
  int height;
  int levels;        // decomposition levels, level 0 finest
  int paddedWidth;   // multiples of 2^(levels+1): every band of every level
  int paddedHeight;  // then has an even size and a fixed offset
};

// The next multiple of 2^(levels+1) at or above extent (extent >= 1).
long long PaddedExtent(long long extent, int levels);

// Checks the sizes and derives the padded ones. Throws QuarloError when a
// side is below 1, the level count is outside 1..15, or a padded side
// exceeds kMaxSide.
PyramidGeometry MakePyramidGeometry(int width, int height, int levels);

// Whole-sample symmetric extension of the indices 0..n-1 to any index:
// ... 2 1 | 0 1 2 ... n-1 | n-2 n-3 ..., repeated as often as needed.
int MirrorIndex(long long index, int n);

}  // namespace quarlo
