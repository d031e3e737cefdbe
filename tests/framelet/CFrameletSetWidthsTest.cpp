// The set widths of the framelet zero-tree engine against its recursive
// tree tests, which they replace in the encoder's set tests.
#include "framelet/CFrameletSetWidths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>

#include "framelet/CFrameletZT.h"
#include "framelet/FrameletTestSupport.h"
#include "geometry/FrameletOffspring.h"

namespace quarlo {
namespace {

// Every set of every detail position above the finest level, at every
// threshold from above the largest value down to 1, on values that straddle
// the rounding edges (and a NaN, never significant).
TEST(CFrameletSetWidthsTest, EveryTestAgreesWithTheRecursiveOnes) {
  const int side = 32;
  const unsigned levels = 3;
  const auto frame = test::MakeFrame(side, levels, {});
  std::mt19937 random(7);
  std::uniform_int_distribution<int> whole(0, 40);
  std::uniform_int_distribution<int> sparse(0, 5);
  const float fractions[] = {0.0f, 0.49f, 0.5f, 0.51f};
  for (int level = 0; level < static_cast<int>(levels); ++level) {
    for (int band = 1; band < 4; ++band) {
      BandMatrix& b = frame->Band(level, band);
      for (uint32_t y = 0; y < b.height; ++y) {
        for (uint32_t x = 0; x < b.width; ++x) {
          if (sparse(random) != 0) continue;
          const float sign = (x + y) % 2 == 0 ? 1.0f : -1.0f;
          b.At(x, y) = sign * (static_cast<float>(whole(random)) + fractions[whole(random) % 4]);
        }
      }
    }
  }
  frame->Band(0, 2).At(5, 5) = std::numeric_limits<float>::quiet_NaN();

  CFrameletZT zt(side, side);
  zt.Attach(*frame);
  CFrameletSetWidths widths;
  widths.Build(*frame, [&zt](const FrameletPos& pos) { return RoundedWidth(zt.CoefficientAt(pos)); });
  int significantSets = 0;
  for (int t = 64; t >= 1; t /= 2) {
    for (int16_t level = 0; level < static_cast<int16_t>(levels); ++level) {
      for (int16_t band = 0; band < 4; ++band) {
        const BandMatrix& b = frame->Band(level, band);
        for (int16_t y = 0; y < static_cast<int16_t>(b.height); ++y) {
          for (int16_t x = 0; x < static_cast<int16_t>(b.width); ++x) {
            const FrameletPos pos{x, y, level, band};
            SCOPED_TRACE(testing::Message()
                         << "t " << t << " at " << x << "," << y << " level " << level << " band " << band);
            const bool all = CFrameletSetWidths::Reaches(widths.Descendants(pos), t);
            EXPECT_EQ(all, zt.DescendantsSignificant(t, pos, false));
            // The recursive test of the offspring's descendants alone.
            bool grand = false;
            const FrameletOffspring offspring = FrameletOffspringOf(pos);
            for (int k = 0; k < offspring.count; ++k)
              grand = grand || zt.DescendantsSignificant(t, offspring.pos[k], false);
            EXPECT_EQ(CFrameletSetWidths::Reaches(widths.GrandDescendants(pos), t), grand);
            significantSets += all ? 1 : 0;
          }
        }
      }
    }
  }
  EXPECT_GT(significantSets, 0);
  // Past the band, there is no set.
  EXPECT_EQ(widths.Descendants({16, 0, 1, 1}), 0);
  EXPECT_EQ(widths.GrandDescendants({0, 16, 2, 3}), 0);
}

}  // namespace
}  // namespace quarlo
