// The mark map's neighbour test against a plain count of marked neighbours.
#include "framelet/FrameletMarkMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "framelet/FrameletTestSupport.h"

namespace quarlo {
namespace {

// Every position of every band, edges included, under mark patterns from
// sparse to full (dense ones give many positions with 7 or 8 neighbours).
TEST(FrameletMarkMapTest, NeighbourTestCountsTheMarkedNeighbours) {
  const unsigned levels = 3;
  // Band sides of 48, 24 and 12: the coarsest rows end inside a byte.
  const auto frame = test::MakeFrame(96, levels, {});
  std::mt19937 random(5);
  int qualifying = 0;
  for (const int percent : {10, 80, 95, 100}) {
    FrameletMarkMap map(*frame);
    std::vector<std::vector<uint8_t>> plain;  // per band, row-major
    std::bernoulli_distribution marked(percent / 100.0);
    for (int level = 0; level < static_cast<int>(levels); ++level) {
      const CDWTLevel& lv = frame->Level(level);
      for (int band = 0; band < 4; ++band) {
        std::vector<uint8_t>& bits = plain.emplace_back(static_cast<size_t>(lv.width) * lv.height);
        for (uint32_t y = 0; y < lv.height; ++y) {
          for (uint32_t x = 0; x < lv.width; ++x) {
            if (!marked(random)) continue;
            bits[y * lv.width + x] = 1;
            map.Set({static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(level),
                     static_cast<int16_t>(band)});
          }
        }
      }
    }
    for (int level = 0; level < static_cast<int>(levels); ++level) {
      const CDWTLevel& lv = frame->Level(level);
      const auto w = static_cast<int>(lv.width);
      const auto h = static_cast<int>(lv.height);
      for (int band = 0; band < 4; ++band) {
        const std::vector<uint8_t>& bits = plain[static_cast<size_t>(4 * level + band)];
        for (int y = 0; y < h; ++y) {
          for (int x = 0; x < w; ++x) {
            int count = 0;
            for (int dy = -1; dy <= 1; ++dy) {
              for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx;
                const int ny = y + dy;
                if ((dx != 0 || dy != 0) && nx >= 0 && ny >= 0 && nx < w && ny < h) count += bits[ny * w + nx];
              }
            }
            const FrameletPos pos{static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(level),
                                  static_cast<int16_t>(band)};
            EXPECT_EQ(map.SevenNeighboursMarked(pos), count >= 7) << level << "," << band << " " << x << "," << y;
            qualifying += count >= 7 ? 1 : 0;
          }
        }
      }
    }
  }
  EXPECT_GT(qualifying, 100);  // the patterns reach the test's true side
}

}  // namespace
}  // namespace quarlo
