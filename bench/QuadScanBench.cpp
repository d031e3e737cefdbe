// The quad-split region scan over band-sized rectangles, checked first: every
// cell exactly once, and Z (Morton) order on power-of-two squares.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "frame/QuadScan.h"

namespace quarlo {
namespace {

// Interleaves the bits of col (even positions) and row (odd positions).
uint64_t MortonIndex(uint32_t col, uint32_t row) {
  uint64_t index = 0;
  for (int b = 0; b < 16; ++b) {
    index |= uint64_t{(col >> b) & 1u} << (2 * b);
    index |= uint64_t{(row >> b) & 1u} << (2 * b + 1);
  }
  return index;
}

bool ScanIsSound(int width, int height) {
  std::vector<uint8_t> seen(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  const bool powerSquare = width == height && (width & (width - 1)) == 0;
  uint64_t visits = 0;
  bool ordered = true;
  QuadScan(0, 0, width - 1, height - 1, [&](int col, int row) {
    ++seen[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(col)];
    if (powerSquare && MortonIndex(static_cast<uint32_t>(col), static_cast<uint32_t>(row)) != visits) {
      ordered = false;
    }
    ++visits;
    return false;
  });
  for (const uint8_t s : seen) {
    if (s != 1) return false;
  }
  return ordered;
}

void BM_QuadScan(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  const int height = static_cast<int>(state.range(1));
  if (!ScanIsSound(width, height)) {
    state.SkipWithError("the scan misses, repeats or misorders cells");
    return;
  }
  for (auto _ : state) {
    uint32_t mix = 0;
    QuadScan(0, 0, width - 1, height - 1, [&mix](int col, int row) {
      mix = mix * 31u + static_cast<uint32_t>(col ^ row);
      return false;
    });
    benchmark::DoNotOptimize(mix);
  }
  state.SetItemsProcessed(state.iterations() * width * height);
}
// Band sizes: the sample's finest band, the finest band of 4096^2 and of
// 8160^2 (255 x 255 regions below the splits, scanned in raster order).
BENCHMARK(BM_QuadScan)->Args({256, 256})->Args({2048, 2048})->Args({4080, 4080})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarlo
