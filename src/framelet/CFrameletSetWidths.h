// The bit widths of the largest rounded magnitude in the two sets of every
// detail position above the finest level (all its descendants, and those of
// its offspring), so that a set test of the framelet zero-tree engine is one
// comparison instead of a walk of the subtree. CFrameletZT's recursive
// DescendantsSignificant, of pos and of each offspring, is the reference this
// must agree with for every threshold.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/RoundedMagnitude.h"
#include "frame/CFrameDWT.h"
#include "frame/FrameletOrderEntry.h"

namespace quarlo {

class CFrameletSetWidths final {
 public:
  // Recomputes both widths of every position from widthAt(pos), the bit
  // width (RoundedWidth) of the value the engine's tests read at pos, finest
  // level first.
  template <class WidthAt>
  void Build(const CFrameDWT& frame, WidthAt&& widthAt);

  // The widths of the set of all descendants of pos and of the set of the
  // offspring's descendants; 0 where a set is empty (finest level, band 0,
  // positions outside their band).
  uint8_t Descendants(const FrameletPos& pos) const { return Read(pos, kAll); }
  uint8_t GrandDescendants(const FrameletPos& pos) const { return Read(pos, kGrand); }

  // Whether a set of the given width holds a value significant at t, a power
  // of two.
  static bool Reaches(uint8_t width, int t) { return width >= ThresholdWidth(t); }

 private:
  static constexpr size_t kAll = 0;
  static constexpr size_t kGrand = 1;
  struct Table {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pairs;  // row-major, the two widths side by side
  };

  const Table* TableOf(int level, int band) const {
    if (level <= 0 || band <= 0 || static_cast<size_t>(level) * 4 >= tables.size()) return nullptr;
    return &tables[static_cast<size_t>(level) * 4 + static_cast<size_t>(band)];
  }
  static size_t Index(const Table& table, uint32_t x, uint32_t y) {
    return 2 * (static_cast<size_t>(y) * table.width + x);
  }
  uint8_t Read(const FrameletPos& pos, size_t which) const {
    const Table* table = TableOf(pos.level, pos.band);
    if (table == nullptr) return 0;
    const auto x = static_cast<uint32_t>(pos.x);
    const auto y = static_cast<uint32_t>(pos.y);
    if (x >= table->width || y >= table->height) return 0;
    return table->pairs[Index(*table, x, y) + which];
  }

  std::vector<Table> tables;  // level-major, four bands each; level 0 and band 0 stay empty
};

template <class WidthAt>
void CFrameletSetWidths::Build(const CFrameDWT& frame, WidthAt&& widthAt) {
  const int levels = static_cast<int>(frame.GetLevelCount());
  tables.resize(static_cast<size_t>(levels) * 4);
  for (int level = 1; level < levels; ++level) {
    for (int16_t band = 1; band < 4; ++band) {
      Table& table = tables[static_cast<size_t>(level) * 4 + static_cast<size_t>(band)];
      const BandMatrix& here = frame.Band(level, band);
      const BandMatrix& finer = frame.Band(level - 1, band);
      table.width = here.width;
      table.height = here.height;
      table.pairs.resize(2 * static_cast<size_t>(here.width) * here.height);
      const Table* const below = TableOf(level - 1, band);
      for (uint32_t y = 0; y < here.height; ++y) {
        for (uint32_t x = 0; x < here.width; ++x) {
          uint8_t all = 0;
          uint8_t grand = 0;
          for (uint32_t k = 0; k < 4; ++k) {
            const uint32_t cx = 2 * x + (k & 1u);
            const uint32_t cy = 2 * y + (k >> 1);
            if (cx >= finer.width || cy >= finer.height) continue;  // reads 0, as do its descendants
            const FrameletPos child{static_cast<int16_t>(cx), static_cast<int16_t>(cy), static_cast<int16_t>(level - 1),
                                    band};
            const uint8_t b = below != nullptr ? below->pairs[Index(*below, cx, cy) + kAll] : uint8_t{0};
            grand = std::max(grand, b);
            all = std::max({all, b, static_cast<uint8_t>(widthAt(child))});
          }
          uint8_t* const pair = &table.pairs[Index(table, x, y)];
          pair[kAll] = all;
          pair[kGrand] = grand;
        }
      }
    }
  }
}

}  // namespace quarlo
