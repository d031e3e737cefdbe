// The mark map's band layout.
#include "framelet/FrameletMarkMap.h"

namespace quarlo {

FrameletMarkMap::FrameletMarkMap(const CFrameDWT& frame) {
  size_t offset = 0;
  for (unsigned level = 0; level < frame.levelCount; ++level) {
    const CDWTLevel& lv = frame.Level(static_cast<int>(level));
    // Three's two-byte read of a row's last bits may reach one byte past
    // the bytes that hold them.
    const size_t stride = (lv.width + 7) / 8 + 1;
    for (int band = 0; band < 4; ++band) {
      bands.push_back({offset, stride, lv.width, lv.height});
      offset += stride * lv.height;
    }
  }
  bits.assign(offset, 0);
}

}  // namespace quarlo
