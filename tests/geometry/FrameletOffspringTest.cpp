// The framelet coders' offspring: four children one level finer, none at
// the finest level or in the approximation band.
#include "geometry/FrameletOffspring.h"

#include <gtest/gtest.h>

namespace quarlo {
namespace {

bool SamePos(const FrameletPos& a, const FrameletPos& b) {
  return a.x == b.x && a.y == b.y && a.level == b.level && a.band == b.band;
}

TEST(FrameletOffspringTest, AreTheFourChildrenOneLevelFiner) {
  const FrameletOffspring none[] = {
      FrameletOffspringOf({1, 1, 0, 2}),  // finest level
      FrameletOffspringOf({1, 1, 2, 0}),  // approximation band
  };
  for (const FrameletOffspring& o : none) EXPECT_EQ(o.count, 0);

  const FrameletOffspring o = FrameletOffspringOf({1, 2, 2, 3});
  ASSERT_EQ(o.count, 4);
  const FrameletPos expected[4] = {{2, 4, 1, 3}, {3, 4, 1, 3}, {2, 5, 1, 3}, {3, 5, 1, 3}};
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(SamePos(o.pos[k], expected[k])) << k;
}

}  // namespace
}  // namespace quarlo
