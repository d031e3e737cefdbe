// quarlo-bench: runs the micro-benchmarks, then prints the registered speed
// ratios; exits 1 when a benchmark's output check failed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "BenchSupport.h"

namespace {

using quarlo::BenchRatio;

// The console report, plus the real times of the runs by benchmark name and
// the names of the benchmarks whose check failed.
class RatioReporter final : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so that a saved report is plain text.
  RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_ColorTabular : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) {
        failed.push_back(run.benchmark_name() + ": " + run.error_message);
      } else if (run.run_type == Run::RT_Iteration) {
        times[run.run_name.str()].push_back(run.GetAdjustedRealTime());
      } else if (run.aggregate_name == "median") {
        medians[run.run_name.str()] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const BenchRatio& ratio : quarlo::BenchRatios()) {
      const double fast = Median(ratio.fast);
      const double slow = Median(ratio.slow);
      if (fast <= 0.0 || slow <= 0.0) continue;  // filtered out or failed
      std::printf("ratio %s: %.1fx (%s %.3g, %s %.3g per iteration)\n", ratio.label.c_str(), slow / fast,
                  ratio.fast.c_str(), fast, ratio.slow.c_str(), slow);
    }
    for (const std::string& failure : failed) std::printf("CHECK FAILED %s\n", failure.c_str());
  }

  bool AnyFailed() const { return !failed.empty(); }

 private:
  // The median aggregate of repeated runs where there is one, else the median
  // of the single runs.
  double Median(const std::string& name) const {
    if (const auto aggregate = medians.find(name); aggregate != medians.end()) return aggregate->second;
    const auto found = times.find(name);
    if (found == times.end() || found->second.empty()) return 0.0;
    std::vector<double> sorted = found->second;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
  }

  std::map<std::string, std::vector<double>> times;
  std::map<std::string, double> medians;
  std::vector<std::string> failed;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.AnyFailed() ? 1 : 0;
}
