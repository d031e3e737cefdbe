// The sample frame and the ratio registry of the micro-benchmarks.
#include "BenchSupport.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

namespace quarlo {

namespace {

std::unique_ptr<CFrameDWT> LoadExampleFrame() {
  const std::string dir = QUARLO_EXAMPLES_DIR;
  std::FILE* param = std::fopen((dir + "/param.asc").c_str(), "r");
  int width = 0;
  int height = 0;
  int levels = 0;
  const bool read = param != nullptr && std::fscanf(param, "%d %d %d", &width, &height, &levels) == 3;
  if (param != nullptr) std::fclose(param);
  if (!read) {
    std::fprintf(stderr, "quarlo-bench: %s/param.asc: cannot read the sample's geometry\n", dir.c_str());
    std::exit(1);
  }
  auto frame = std::make_unique<CFrameDWT>(width, height, static_cast<unsigned>(levels), 0.0f, 18);
  frame->LoadCoefficients(dir + "/inp.dat");
  return frame;
}

std::vector<BenchRatio>& Ratios() {
  static std::vector<BenchRatio> ratios;
  return ratios;
}

}  // namespace

const CFrameDWT& ExampleFrame() {
  static const std::unique_ptr<CFrameDWT> frame = LoadExampleFrame();
  return *frame;
}

std::vector<int> SkewedSymbols(int alphabet, size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  std::geometric_distribution<int> draw(alphabet > 4 ? 0.05 : 0.5);
  std::vector<int> symbols(count);
  for (int& s : symbols) s = draw(random) % alphabet;
  return symbols;
}

bool RegisterBenchRatio(BenchRatio ratio) {
  Ratios().push_back(std::move(ratio));
  return true;
}

const std::vector<BenchRatio>& BenchRatios() { return Ratios(); }

}  // namespace quarlo
