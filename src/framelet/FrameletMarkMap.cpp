// The mark map's band layout.
#include "framelet/FrameletMarkMap.h"

namespace quarlo {

FrameletMarkMap::FrameletMarkMap(const CFrameDWT& frame) {
  size_t offset = 0;
  for (unsigned level = 0; level < frame.levelCount; ++level) {
    const CDWTLevel& lv = frame.Level(static_cast<int>(level));
    const size_t stride = lv.width / 8 + 1;
    for (int band = 0; band < 4; ++band) {
      bands.push_back({offset, stride, lv.width, lv.height});
      offset += stride * lv.height;
    }
  }
  bits.assign(offset, 0);
}

}  // namespace quarlo
