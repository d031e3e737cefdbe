// The zero-tree set-significance tests (SPIHT's type-A set D and type-B set
// L) over every cell of the sample's pyramid at several bit planes, checked
// first against a plain scan of each set's rectangles.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "BenchSupport.h"
#include "geometry/CZeroTree.h"

namespace quarlo {
namespace {

// With the accepted geometries every level is even-sized, so the descendants
// of (col, row) of level l that lie k levels finer fill the 2^k square at
// (col 2^k, row 2^k): the largest rounded magnitude over levels l + first
// and finer.
double LargestBelow(const CZeroTree& tree, int col, int row, int l, int first) {
  double largest = -1.0;
  for (int k = first; l + k < tree.pyramid.levelCount; ++k) {
    const CZtLevel& level = tree.pyramid.Level(l + k);
    const int side = 1 << k;
    for (int r = row * side; r < (row + 1) * side; ++r) {
      for (int c = col * side; c < (col + 1) * side; ++c) {
        largest = std::max(largest, RoundedMagnitude(level.At(c, r).value));
      }
    }
  }
  return largest;
}

// Set tests are only asked of cells with descendants: all levels but the
// finest for type A, all but the two finest for type B.
bool TestsAgree(const CZeroTree& tree, int32_t T) {
  for (int l = 0; l + 1 < tree.pyramid.levelCount; ++l) {
    const CZtLevel& level = tree.pyramid.Level(l);
    for (int row = 0; row < level.Rows(); ++row) {
      for (int col = 0; col < level.Cols(); ++col) {
        if (tree.DescendantsSignificant(T, col, row, l, false) != (LargestBelow(tree, col, row, l, 1) >= T))
          return false;
        if (l + 2 < tree.pyramid.levelCount &&
            tree.GrandDescendantsSignificant(T, col, row, l) != (LargestBelow(tree, col, row, l, 2) >= T)) {
          return false;
        }
      }
    }
  }
  return true;
}

const CZeroTree& ExampleTree() {
  static const std::unique_ptr<CZeroTree> tree = [] {
    const CFrameDWT& frame = ExampleFrame();
    auto t = std::make_unique<CZeroTree>(frame.width, frame.height, static_cast<int>(frame.GetLevelCount()));
    t->LoadFrame(frame);
    return t;
  }();
  return *tree;
}

// Arg: bit plane k, threshold T0 / 2^k. Early planes find most sets
// insignificant and walk them whole; late ones stop at the first hit.
template <bool kTypeB>
void SetTests(benchmark::State& state) {
  const CZeroTree& tree = ExampleTree();
  const int32_t T = std::max(tree.threshold >> state.range(0), int32_t{1});
  if (!TestsAgree(tree, T)) {
    state.SkipWithError("a set test differs from the plain scan");
    return;
  }
  const int lastLevel = tree.pyramid.levelCount - (kTypeB ? 2 : 1);
  int64_t tests = 0;
  int64_t significant = 0;
  for (auto _ : state) {
    for (int l = 0; l < lastLevel; ++l) {
      const CZtLevel& level = tree.pyramid.Level(l);
      for (int row = 0; row < level.Rows(); ++row) {
        for (int col = 0; col < level.Cols(); ++col) {
          const bool hit = kTypeB ? tree.GrandDescendantsSignificant(T, col, row, l)
                                  : tree.DescendantsSignificant(T, col, row, l, false);
          significant += hit ? 1 : 0;
          ++tests;
        }
      }
    }
  }
  state.SetItemsProcessed(tests);
  state.counters["T"] = T;
  state.counters["significant"] = static_cast<double>(significant) / static_cast<double>(std::max<int64_t>(tests, 1));
}

void BM_SetTestTypeA(benchmark::State& state) { SetTests<false>(state); }
void BM_SetTestTypeB(benchmark::State& state) { SetTests<true>(state); }
BENCHMARK(BM_SetTestTypeA)->Arg(0)->Arg(3)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetTestTypeB)->Arg(0)->Arg(3)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarlo
