// The probability estimate of one binary decision of coder kind 8: two
// adaptive estimates of P(0), a fast and a slow one, averaged, both starting
// with a rate of 1 / (n + 4) until they reach their own, so that a fresh
// model learns from its first decisions at once.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace quarlo {

namespace binary_model {
constexpr int kCountLimit = 255;
// round(65536 / (n + 4)) for n = 0..kCountLimit, held at least at floor.
constexpr std::array<int32_t, kCountLimit + 1> Rates(int32_t floor) {
  std::array<int32_t, kCountLimit + 1> r{};
  for (int i = 0; i <= kCountLimit; ++i) r[static_cast<size_t>(i)] = std::max((65536 + (i + 4) / 2) / (i + 4), floor);
  return r;
}
}  // namespace binary_model

class CBinaryModel final {
 public:
  // Decisions are coded against a total of 2^15: symbol 0 owns [0, P0()),
  // symbol 1 [P0(), kTotal).
  static constexpr int kTotal = 1 << 15;
  static constexpr int kCountLimit = binary_model::kCountLimit;

  // The share of symbol 0, kept in [2, kTotal - 2] so that neither symbol's
  // share is empty in an interval of more than 2^14 values.
  int P0() const { return std::clamp((q1 + q2) >> 2, 2, kTotal - 2); }

  // Moves both estimates towards the decision just coded; >> floors.
  void Update(int bit) {
    const int32_t target = bit != 0 ? 0 : 65535;
    q1 += ((target - q1) * kFastRate[static_cast<size_t>(n)]) >> 16;
    q2 += ((target - q2) * kSlowRate[static_cast<size_t>(n)]) >> 16;
    if (n < kCountLimit) ++n;
  }

  int Count() const { return n; }
  int Fast() const { return q1; }
  int Slow() const { return q2; }

 private:
  // The rate 1 / (n + 4) until it reaches the estimate's own.
  static constexpr std::array<int32_t, kCountLimit + 1> kFastRate = binary_model::Rates(2048);
  static constexpr std::array<int32_t, kCountLimit + 1> kSlowRate = binary_model::Rates(256);

  int32_t q1 = 32768;  // P(0) in units of 2^-16
  int32_t q2 = 32768;
  int32_t n = 0;  // decisions seen, up to kCountLimit
};

}  // namespace quarlo
