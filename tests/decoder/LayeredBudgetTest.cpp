// Kinds 6 and 7 with bit shares summing to at most 100 stay within their
// budget but for a small margin: over random frames, layer settings and
// budgets, comp.dat never passes B + kStreamOverhead + kLayeredStreamMargin
// bytes, which quarlo-dwt leaves for these kinds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "DecodeFixture.h"
#include "transform/StreamBudget.h"

namespace quarlo {
namespace {

using decode_testing::Encode;
using decode_testing::MakeFrame;
using decode_testing::Shape;

QualityLayers DrawLayers(std::mt19937& random) {
  QualityLayers layers;
  layers.count = std::uniform_int_distribution<int>(1, QualityLayers::kMaxLayers)(random);
  std::uniform_int_distribution<int> percent(0, 100);
  // Half the runs split exactly 100, the others leave some unspent.
  float left = random() % 2 == 0 ? 100.0f : static_cast<float>(percent(random));
  for (int i = 0; i < layers.count; ++i) {
    layers.coefPercent[i] = static_cast<float>(percent(random));
    const float share = i + 1 == layers.count ? left : std::min(left, static_cast<float>(percent(random)) / 2.0f);
    layers.bitPercent[i] = share;
    left -= share;
  }
  return layers;
}

int DrawBudget(std::mt19937& random) {
  switch (random() % 3) {
    case 0:
      return static_cast<int>(random() % 16);
    case 1:
      return static_cast<int>(random() % 256);
    default:
      return static_cast<int>(random() % 4096);
  }
}

TEST(LayeredBudget, FileStaysWithinBudgetAndMargin) {
  const unsigned seed = ::testing::UnitTest::GetInstance()->random_seed();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  const Shape shapes[] = {Shape::kPhoto, Shape::kUniform, Shape::kSparse, Shape::kHalves};
  const int sides[] = {16, 32, 64, 128};
  int64_t largest = INT64_MIN;
  for (int run = 0; run < 400; ++run) {
    const int width = sides[random() % 4];
    const int height = sides[random() % 4];
    const int levels = 1 + static_cast<int>(random() % 3);
    const int kind = random() % 2 == 0 ? 6 : 7;
    const QualityLayers layers = DrawLayers(random);
    const int budget = DrawBudget(random);
    const auto frame = MakeFrame(width, height, levels, shapes[random() % 4], static_cast<uint32_t>(random()));
    const int64_t file = static_cast<int64_t>(Encode(frame, kind, budget, layers).bytes.size()) + 4;
    const int64_t over = file - budget - kStreamOverhead;
    largest = std::max(largest, over);
    ASSERT_LE(over, kLayeredStreamMargin) << "run " << run << ": kind " << kind << ", " << width << " x " << height
                                          << " L=" << levels << ", " << layers.count << " layers, budget " << budget;
  }
  RecordProperty("largest_overrun", static_cast<int>(largest));
}

}  // namespace
}  // namespace quarlo
