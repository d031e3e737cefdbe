// Shared pieces of the micro-benchmarks: the sample photograph's frame, and
// pairs of benchmarks whose speeds the report compares in the same run.
#pragma once

#include <string>
#include <vector>

#include "frame/CFrameDWT.h"

namespace quarlo {

// The coefficients of examples/inp.dat with the geometry of its param.asc,
// loaded once. Aborts the run when the files are missing.
const CFrameDWT& ExampleFrame();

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
