// Shared pieces of the micro-benchmarks: the sample photograph's frame, and
// pairs of benchmarks whose speeds the report compares in the same run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/CFrameDWT.h"

namespace quarlo {

// The coefficients of examples/inp.dat with the geometry of its param.asc,
// loaded once. Aborts the run when the files are missing.
const CFrameDWT& ExampleFrame();

// Rescale limit of a model of this alphabet as the coders set it: 256 for
// the small models, 256 per symbol for the run-length model.
inline int ModelLimit(int alphabet) { return alphabet > 4 ? alphabet * 256 : 256; }

// A seeded symbol stream skewed the way bit-plane symbols are: for the small
// alphabets symbol k about half as likely as symbol k - 1, for run lengths a
// slow geometric decay.
std::vector<int> SkewedSymbols(int alphabet, size_t count, uint32_t seed);

// After the run the report prints how many times faster `fast` ran than
// `slow` (median real time per iteration, same work per iteration).
struct BenchRatio {
  std::string label;
  std::string fast;
  std::string slow;
};

// Returns true, so that a file can register its pairs in a static initialiser.
bool RegisterBenchRatio(BenchRatio ratio);
const std::vector<BenchRatio>& BenchRatios();

}  // namespace quarlo
