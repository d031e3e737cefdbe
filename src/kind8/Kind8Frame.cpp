// Band access and the first threshold of kind 8.
#include "kind8/Kind8Frame.h"

#include "base/FloorLog2.h"

namespace quarlo {

const BandMatrix& Kind8Band(const CFrameDWT& frame, int level, int orientation) {
  // Frame levels count from 0 = finest; the coarsest band is band 0 of the
  // coarsest frame level.
  const int L = static_cast<int>(frame.GetLevelCount());
  const int frameLevel = level == 0 ? L - 1 : L - level;
  return frame.Band(frameLevel, orientation);
}

int Kind8Exponent(const CFrameDWT& frame) {
  const float largest = frame.MaxMagnitude();
  MagnitudeExponent(largest);  // the checks
  return FloorLog2(Kind8Magnitude(largest));
}

}  // namespace quarlo
