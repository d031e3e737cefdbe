// The layered coders' shared helpers: order map, windows, window maximum.
#include "framelet/FrameletLayers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "base/QuarloError.h"
#include "frame/FrameletOrder.h"
#include "framelet/FrameletTestSupport.h"

namespace quarlo {
namespace {

using test::MakeFrame;

// Orders count from 1, which leaves 0 free to mean that a position has no order. The 64 entries
// are 4 bands of 4 cells at level 1 and 3 bands of 16 cells at level 0.
TEST(FrameletOrderMapTest, GivesEveryListedOrderAndZeroElsewhere) {
  const auto frame = MakeFrame(8, 2, {});
  const FrameletOrderMap map = BuildOrderMap(*frame);
  const std::vector<FrameletOrderEntry>& list = frame->OrderList();
  ASSERT_EQ(list.size(), 64u);
  for (const FrameletOrderEntry& entry : list) EXPECT_EQ(map.Lookup(entry.pos), entry.order);

  const FrameletPos unlisted[] = {
      {0, 0, 0, 0},                 // band 0 below the coarsest level
      {-1, 0, 1, 1},                // left of the band
      {0, -1, 1, 1},                // above it
      {2, 0, 1, 1},                 // one past the 2 x 2 coarsest band
      {0, 4, 0, 3},                 // one below a 4 x 4 finest band
      {0, 0, 2, 1},                 // no such level
      {0, 0, -1, 1}, {0, 0, 1, 4},  // no such band
  };
  // Looking up a position outside the frame is allowed and gives 0, unlike Set, which throws for
  // one.
  for (const FrameletPos& pos : unlisted) {
    EXPECT_EQ(map.Lookup(pos), 0u) << pos.x << "," << pos.y << "," << pos.level << "," << pos.band;
  }
}

// The worked-out order against the map of the order walk, on square and
// oblong frames whose bands split into blocks of one and of several cells.
TEST(FrameletOrderMapTest, TheRanksGiveTheMapsOrders) {
  // Each row is width, height and levels, with both sides divisible by 2 to the power of levels.
  // The coarsest bands come out as 2 x 2 twice, then 12 x 4, 6 x 10 and 6 x 10, so they include
  // sides that are not powers of two.
  const int sides[][3] = {{8, 8, 2}, {16, 16, 3}, {48, 16, 2}, {24, 40, 2}, {96, 160, 4}};
  for (const auto& [width, height, levels] : sides) {
    SCOPED_TRACE(testing::Message() << width << " x " << height << " L=" << levels);
    const CFrameDWT frame(width, height, static_cast<unsigned>(levels), 0.0f, 18);
    const FrameletOrderMap map = BuildOrderMap(frame);
    const FrameletOrderRanks ranks(frame);
    int mismatches = 0;
    for (int16_t level = 0; level < levels; ++level) {
      for (int16_t band = 0; band < 4; ++band) {
        const CDWTLevel& lv = frame.Level(level);
        for (int16_t y = 0; y < static_cast<int16_t>(lv.height); ++y) {
          for (int16_t x = 0; x < static_cast<int16_t>(lv.width); ++x) {
            const FrameletPos pos{x, y, level, band};
            // The walk includes band 0 of the finer levels, where both sides must give 0.
            // Mismatches are summed so that a broken formula yields one failure per frame instead
            // of thousands.
            mismatches += ranks.Order(pos) == map.Lookup(pos) ? 0 : 1;
          }
        }
      }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(ranks.Order({0, 0, static_cast<int16_t>(levels - 1), 0}), 1u);
    EXPECT_EQ(ranks.Order({0, 0, 0, 0}), 0u);
  }
}

// A repeated Set overwrites the earlier order without complaint. Positions outside the frame
// throw: x = 4 is one past a 4 wide band, and level 2 does not exist in a two-level frame.
TEST(FrameletOrderMapTest, LaterEntryReplacesAndOutsideIsRejected) {
  const auto frame = MakeFrame(8, 2, {});
  FrameletOrderMap map(*frame);
  const FrameletPos pos{3, 2, 0, 2};
  EXPECT_EQ(map.Lookup(pos), 0u);
  map.Set(pos, 5);
  map.Set(pos, 9);
  EXPECT_EQ(map.Lookup(pos), 9u);
  EXPECT_EQ(map.Lookup({2, 3, 0, 2}), 0u);  // x and y are not interchangeable
  EXPECT_THROW(map.Set({4, 0, 0, 2}, 1), QuarloError);
  EXPECT_THROW(map.Set({0, 0, 2, 0}, 1), QuarloError);
}

// The total is the number of listed orders plus the layer count, here 64 + 1 and 64 + 3. The last
// window can therefore end beyond the last real order, where no position lies.
TEST(FrameletLayersTest, OrderTotalAddsTheLayerCount) {
  const auto frame = MakeFrame(8, 2, {});
  EXPECT_EQ(OrderTotal(*frame, 1), 65u);
  EXPECT_EQ(OrderTotal(*frame, 3), 67u);
}

struct WindowCase {
  const char* name;
  std::vector<float> fractions;
  uint32_t orderTotal;
  std::vector<LayerWindow> expected;
};

// A layer starts at the previous upper bound and adds its share of the total, rounded up; the last
// layer ends at the total whatever its share. With 0.333 and 67 orders, 22.3 becomes 23, and the
// second layer runs from 23 to 67. Shares above 1 push the bound past the total: 70 + 61 = 131, so
// the last window runs backwards from 131 to 100.
TEST(FrameletLayersTest, NextWindowSplitsTheOrders) {
  // The products are single precision: 0.3f x 100 is 30.0000019 and 0.6f x 100
  // is 60.0000038, so both round up; 0.1f x 100 is exactly 10 (10.0000001 in
  // double would give 11).
  const WindowCase cases[] = {
      {"sum 1", {0.3f, 0.1f, 0.6f}, 100, {{0, 31}, {31, 41}, {41, 100}}},
      {"sum below 1: the last takes the rest", {0.2f, 0.2f, 0.1f}, 100, {{0, 20}, {20, 40}, {40, 100}}},
      {"sum above 1: the last is empty", {0.7f, 0.6f, 0.5f}, 100, {{0, 70}, {70, 131}, {131, 100}}},
      {"rounded up", {0.333f, 0.667f}, 67, {{0, 23}, {23, 67}}},
      {"single-precision product", {0.1f, 0.9f}, 100, {{0, 10}, {10, 100}}},
      {"zero share", {0.0f, 1.0f}, 65, {{0, 0}, {0, 65}}},
      {"one layer takes all", {0.25f}, 65, {{0, 65}}},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.fractions.size());
    LayerWindow window;
    for (int i = 0; i < n; ++i) {
      // Each window is derived from the one before it, so the layers have to be taken in order,
      // beginning with a default window.
      window = NextWindow(window, i, n, c.fractions.data(), c.orderTotal);
      EXPECT_EQ(window.lower, c.expected[static_cast<size_t>(i)].lower) << "layer " << i;
      EXPECT_EQ(window.upper, c.expected[static_cast<size_t>(i)].upper) << "layer " << i;
    }
  }
}

// The lower bound is exclusive and the upper one inclusive, so neighbouring windows that share a
// bound never share an order.
TEST(FrameletLayersTest, WindowContainsOnlyOrdersAboveLowerUpToUpper) {
  const LayerWindow window{4, 6};
  EXPECT_FALSE(window.Contains(4));
  EXPECT_TRUE(window.Contains(5));
  EXPECT_TRUE(window.Contains(6));
  EXPECT_FALSE(window.Contains(7));
  // Order 0 marks positions without an order, and the exclusive lower bound keeps them out even of
  // a window starting at 0.
  EXPECT_FALSE(LayerWindow{}.Contains(0));
  // A backwards window holds nothing: 110 is not above 130. The last layer gets such a window when
  // the earlier shares use up the total.
  EXPECT_FALSE((LayerWindow{130, 100}.Contains(110)));
}

struct MaximumCase {
  const char* name;
  std::vector<test::PlacedValue> values;
  LayerWindow window;
  float expected;
};

// Orders of the 8 x 8, two-level frame: level 1 band 0 is 1..4, band 1 5..8,
// band 2 9..12, band 3 13..16; level 0 band 1 17..32 (quad-scan order).
TEST(FrameletLayersTest, WindowMaximumIsTheLargestValueInTheWindow) {
  // Signed values are compared, not magnitudes, and the result starts from 0: -9.0 loses to 2.5,
  // and a window of negative values gives 0. In the window from 5 to 6, the 50.0 has order 5 and
  // the 60.0 order 7, so only the 3.0 of order 6 counts.
  const MaximumCase cases[] = {
      {"-9.0 and 2.5", {{0, 0, 1, 0, -9.0f}, {1, 0, 1, 0, 2.5f}}, {0, 4}, 2.5f},
      {"all negative", {{0, 0, 1, 1, -4.0f}, {1, 1, 1, 1, -0.5f}}, {4, 8}, 0.0f},
      {"values just outside ignored", {{0, 0, 1, 1, 50.0f}, {1, 0, 1, 1, 3.0f}, {0, 1, 1, 1, 60.0f}}, {5, 6}, 3.0f},
      {"empty window", {{0, 0, 1, 0, 7.0f}}, {130, 100}, 0.0f},
      {"finest level", {{3, 3, 0, 3, 12.5f}, {0, 0, 1, 0, 99.0f}}, {16, 100}, 12.5f},
  };
  for (const MaximumCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto frame = MakeFrame(8, 2, c.values);
    EXPECT_EQ(WindowMaximum(*frame, BuildOrderMap(*frame), c.window), c.expected);
  }
}

// The band-by-band maximum against a plain walk of the order list, on random
// frames and windows.
TEST(FrameletLayersTest, WindowMaximumEqualsTheOrderListWalk) {
  // The fixed seed makes each run draw the same frames and windows, so a failing trial number can
  // be reproduced.
  std::mt19937 engine(41);
  for (int trial = 0; trial < 40; ++trial) {
    std::vector<test::PlacedValue> values;
    for (int i = 0; i < 60; ++i) {
      const int level = static_cast<int>(engine() % 3);
      const uint32_t side = 32u >> (level + 1);
      // Band 0 has orders only at the coarsest level, so the finer levels draw from bands 1 to 3.
      const int band = level == 2 ? static_cast<int>(engine() % 4) : 1 + static_cast<int>(engine() % 3);
      // Braced initialisers are evaluated left to right, which keeps the sequence of random draws
      // defined. The values are multiples of 1/8 from -125 to 125, exact in single precision.
      values.push_back({static_cast<int16_t>(engine() % side), static_cast<int16_t>(engine() % side),
                        static_cast<int16_t>(level), static_cast<int16_t>(band),
                        static_cast<float>(static_cast<int>(engine() % 2001) - 1000) / 8.0f});
    }
    const auto frame = MakeFrame(32, 3, values);
    const FrameletOrderMap map = BuildOrderMap(*frame);
    const uint32_t total = static_cast<uint32_t>(frame->OrderList().size());
    const uint32_t lower = static_cast<uint32_t>(engine() % total);
    // The upper bound ranges from the lower bound itself, an empty window, to 7 past the last
    // order.
    const LayerWindow window{lower, lower + static_cast<uint32_t>(engine() % (total + 8 - lower))};
    float plain = 0.0f;
    for (const FrameletOrderEntry& e : frame->OrderList()) {
      const float v = frame->Band(e.pos.level, e.pos.band).At(e.pos.x, e.pos.y);
      if (window.Contains(e.order) && v > plain) plain = v;
    }
    ASSERT_EQ(WindowMaximum(*frame, map, window), plain) << "trial " << trial;
    ASSERT_EQ(OrderTotal(*frame, 2), total + 2);
  }
}

// Converting a double outside the range of int64_t is undefined in C++, so such values must be
// clamped to the nearest limit, and NaN gives 0. The value 8589934592 is 2^33, which shows that
// results beyond 32 bits pass unchanged.
TEST(FrameletLayersTest, TruncateToInt64SaturatesInsteadOfOverflowing) {
  EXPECT_EQ(TruncateToInt64(12.9), 12);
  EXPECT_EQ(TruncateToInt64(-12.9), -12);
  EXPECT_EQ(TruncateToInt64(8589934592.0), int64_t{8589934592});
  EXPECT_EQ(TruncateToInt64(1e30), INT64_MAX);
  EXPECT_EQ(TruncateToInt64(-1e30), INT64_MIN);
  EXPECT_EQ(TruncateToInt64(std::nan("")), 0);
}

}  // namespace
}  // namespace quarlo
