// Where the kind-8 decoder puts a coefficient inside the interval its
// decisions leave: M in [m, m + w - 1], so |v| in [m - 1/2, m + w - 1/2).
// The stream is the same whichever rule is used.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace quarlo {

enum class Kind8Reconstruction {
  kFixed,     // never refined: 0.4 of the way up the interval; refined: the middle
  kAdaptive,  // the mean of a Laplacian fitted per band, over the interval
  kMiddle,    // the middle
};

constexpr Kind8Reconstruction kDefaultKind8Reconstruction = Kind8Reconstruction::kFixed;

// "fixed", "adaptive", "middle"; nullopt for anything else.
std::optional<Kind8Reconstruction> ParseKind8Reconstruction(const std::string& name);

// The mean of a density proportional to exp(-lambda t) over [0, w) as a
// fraction of w: 1 / (lambda w) - 1 / (e^(lambda w) - 1), 1/2 as lambda w
// goes to 0.
double LaplacianIntervalFraction(double lambdaWidth);

// The maximum-likelihood slope of an exponential density of |v| above
// floor, from coefficients known only by their M intervals [m, m + w - 1]:
// EM over the intervals' conditional means. Equal intervals are counted
// together, so the fit holds one entry per distinct interval.
class CLaplacianFit final {
 public:
  explicit CLaplacianFit(double floorIn) : floor(floorIn) {}
  void Add(uint32_t m, uint32_t w) {
    ++intervals[{m, w}];
    ++count;
  }
  uint32_t Count() const { return count; }
  // 0 when the samples give no slope.
  double Slope() const;

 private:
  double floor;
  uint32_t count = 0;
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> intervals;
};

}  // namespace quarlo
