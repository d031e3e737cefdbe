// The frequency model's queries (two cumulative counts per coded symbol) and
// updates (add with rescale), per alphabet size, each checked against plain
// counts first.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "BenchSupport.h"
#include "model/CFreqModel.h"

namespace quarlo {
namespace {

constexpr size_t kOperations = size_t{1} << 20;

// The rule by hand over a flat count array: halve (rounding up) once the
// total has passed the limit, then add.
bool MatchesPlainCounts(const std::vector<int>& symbols, int alphabet) {
  CFreqModel model;
  model.Init(alphabet, ModelLimit(alphabet));
  std::vector<int> counts(static_cast<size_t>(alphabet), 1);
  int total = alphabet;
  for (const int s : symbols) {
    if (total > ModelLimit(alphabet)) {
      total = 0;
      for (int& c : counts) total += (c -= c / 2);
    }
    ++counts[static_cast<size_t>(s)];
    ++total;
    model.AddWithRescale(1, s);
    int below = 0;
    for (int i = 0; i < s; ++i) below += counts[static_cast<size_t>(i)];
    if (model.total != total || model.Cumulative(s - 1) != below ||
        model.Cumulative(s) != below + counts[static_cast<size_t>(s)]) {
      return false;
    }
  }
  return true;
}

// The benchmark's symbol stream for the alphabet, empty (and the benchmark
// marked failed) when the model disagrees with plain counts on it.
std::vector<int> CheckedSymbols(benchmark::State& state, int alphabet) {
  std::vector<int> symbols = SkewedSymbols(alphabet, kOperations, static_cast<uint32_t>(alphabet) + 11u);
  if (!MatchesPlainCounts(symbols, alphabet)) {
    state.SkipWithError("the model's counts differ from the plain counts");
    return {};
  }
  return symbols;
}

void BM_FreqModelUpdate(benchmark::State& state) {
  const int alphabet = static_cast<int>(state.range(0));
  const std::vector<int> symbols = CheckedSymbols(state, alphabet);
  if (symbols.empty()) return;
  CFreqModel model;
  for (auto _ : state) {
    model.Init(alphabet, ModelLimit(alphabet));
    for (const int s : symbols) model.AddWithRescale(1, s);
    benchmark::DoNotOptimize(model.total);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kOperations));
}
BENCHMARK(BM_FreqModelUpdate)->Arg(2)->Arg(3)->Arg(4)->Arg(256)->Unit(benchmark::kMillisecond);

// The pair of queries an encoded symbol needs, on a model trained with the
// same stream.
void BM_FreqModelQuery(benchmark::State& state) {
  const int alphabet = static_cast<int>(state.range(0));
  const std::vector<int> symbols = CheckedSymbols(state, alphabet);
  if (symbols.empty()) return;
  CFreqModel model;
  model.Init(alphabet, ModelLimit(alphabet));
  for (const int s : symbols) model.AddWithRescale(1, s);
  for (auto _ : state) {
    int sum = 0;
    for (const int s : symbols) sum += model.Cumulative(s) - model.Cumulative(s - 1);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kOperations));
}
BENCHMARK(BM_FreqModelQuery)->Arg(2)->Arg(3)->Arg(4)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarlo
