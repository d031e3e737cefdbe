// Pyramid sizes and the symmetric index mirror used for padding.
#include "transform/PyramidGeometry.h"

#include <cassert>
#include <string>

#include "base/QuarloError.h"

namespace quarlo {

long long PaddedExtent(long long extent, int levels) {
  assert(extent >= 1 && levels >= 0 && levels <= kMaxLevels);
  const long long step = 1LL << (levels + 1);
  // Integer division rounds up to the step: with 3 levels the step is 16, so 100 gives 115 / 16 =
  // 7 and then 112, while 112 gives 127 / 16 = 7 and stays 112.
  return (extent + step - 1) / step * step;
}

PyramidGeometry MakePyramidGeometry(int width, int height, int levels) {
  if (width < 1 || height < 1) {
    throw QuarloError(ErrorKind::kBadParameters,
                      "image size " + std::to_string(width) + "x" + std::to_string(height) + " is empty");
  }
  // This must come before PaddedExtent, which shifts by levels + 1 and only asserts the range.
  if (levels < 1 || levels > kMaxLevels) {
    throw QuarloError(ErrorKind::kBadParameters,
                      "level count " + std::to_string(levels) + " is outside 1.." + std::to_string(kMaxLevels));
  }
  const long long paddedWidth = PaddedExtent(width, levels);
  const long long paddedHeight = PaddedExtent(height, levels);
  // The comparison is made in long long, before the padded sides are narrowed to int below.
  if (paddedWidth > kMaxSide || paddedHeight > kMaxSide) {
    throw QuarloError(ErrorKind::kBadParameters, "image " + std::to_string(width) + "x" + std::to_string(height) +
                                                     " with " + std::to_string(levels) + " levels pads to " +
                                                     std::to_string(paddedWidth) + "x" + std::to_string(paddedHeight) +
                                                     ", above the largest frame side of " + std::to_string(kMaxSide));
  }
  return {width, height, levels, static_cast<int>(paddedWidth), static_cast<int>(paddedHeight)};
}

int MirrorIndex(long long index, int n) {
  assert(n >= 1);
  // A single sample has period 0, and the remainder below would divide by zero.
  if (n == 1) return 0;
  const long long period = 2LL * (n - 1);
  long long m = index % period;
  // The remainder of a negative index is zero or negative in C++, so it is moved into 0..period-1.
  // For n = 5 the period is 8: index -1 becomes 7 and mirrors to 1, index 5 mirrors to 3, and
  // index 8 wraps to 0.
  if (m < 0) m += period;
  return static_cast<int>(m < n ? m : period - m);
}

}  // namespace quarlo
