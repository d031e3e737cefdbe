// Tests of the zero-tree pyramid: intake of a frame, the first threshold,
// parent and offspring relations and the tree significance tests.
#include "geometry/CZeroTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "base/QuarloError.h"
#include "zerotree/ZtTestSupport.h"

namespace quarlo {
namespace {

using test::MakeFrame;
using test::PyramidImage;

// Every cell of level i outside its top-left quadrant, and every cell of
// level 0, holds the image value at the same coordinates; the top-left
// quadrants of the finer levels hold 0.
TEST(CZeroTreeLoad, PyramidLevelsAndClearedQuadrants) {
  struct Case {
    int width, height, levels;
    std::vector<std::pair<int, int>> sizes;  // coarsest first
  };
  const Case cases[] = {
      {512, 512, 3, {{64, 64}, {128, 128}, {256, 256}, {512, 512}}},
      {32, 16, 2, {{8, 4}, {16, 8}, {32, 16}}},
      {16, 64, 1, {{8, 32}, {16, 64}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " L=" << c.levels);
    PyramidImage image(c.width, c.height, c.levels);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) image.At(x, y) = static_cast<float>(1 + x + y * c.width);
    }
    const auto frame = MakeFrame(image);
    CZeroTree tree(c.width, c.height, c.levels);
    tree.LoadFrame(*frame);

    ASSERT_EQ(tree.pyramid.levelCount, c.levels + 1);
    for (int l = 0; l < tree.pyramid.levelCount; ++l) {
      const CZtLevel& level = tree.pyramid.Level(l);
      ASSERT_EQ(level.Cols(), c.sizes[l].first);
      ASSERT_EQ(level.Rows(), c.sizes[l].second);
      int mismatches = 0;
      for (int row = 0; row < level.Rows(); ++row) {
        for (int col = 0; col < level.Cols(); ++col) {
          const bool cleared = l > 0 && col < level.Cols() / 2 && row < level.Rows() / 2;
          const float expected = cleared ? 0.0f : image.At(col, row);
          if (level.At(col, row).value != expected || level.At(col, row).state != 0) ++mismatches;
        }
      }
      EXPECT_EQ(mismatches, 0) << "level " << l;
    }
  }
}

TEST(CZeroTreeLoad, InitialThreshold) {
  const std::pair<float, int32_t> cases[] = {
      {0.0f, 1}, {0.7f, 1}, {7.6f, 4}, {8.0f, 8}, {1000.0f, 512}, {1024.0f, 1024}, {1023.9f, 512}, {-1024.0f, 1024},
  };
  for (const auto& [value, threshold] : cases) {
    PyramidImage image(8, 8, 2);
    image.At(5, 6) = value;  // a detail band of the finest frame level
    CZeroTree tree(8, 8, 2);
    EXPECT_EQ(tree.threshold, 0);
    tree.LoadFrame(*MakeFrame(image));
    EXPECT_EQ(tree.threshold, threshold) << "largest magnitude " << value;
  }
}

TEST(CZeroTreeLoad, RejectsWhatTheThresholdCannotTake) {
  const float cases[] = {2147483648.0f, std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN()};
  for (const float value : cases) {
    PyramidImage image(8, 8, 2);
    image.At(0, 0) = value;  // the first element MaxMagnitude looks at
    CZeroTree tree(8, 8, 2);
    EXPECT_THROW(tree.LoadFrame(*MakeFrame(image)), QuarloError) << value;
  }
  // The largest float below 2^31 is still fine.
  PyramidImage image(8, 8, 2);
  image.At(0, 0) = std::nextafter(2147483648.0f, 0.0f);
  CZeroTree tree(8, 8, 2);
  tree.LoadFrame(*MakeFrame(image));
  EXPECT_EQ(tree.threshold, int32_t{1} << 30);
}

TEST(CZeroTreeLoad, RejectsMismatchedGeometry) {
  const auto frame = MakeFrame(PyramidImage(16, 16, 2));
  CZeroTree fewerLevels(16, 16, 1);
  EXPECT_THROW(fewerLevels.LoadFrame(*frame), QuarloError);
  CZeroTree wider(32, 16, 2);
  EXPECT_THROW(wider.LoadFrame(*frame), QuarloError);
}

TEST(CZeroTreeConstruct, RejectsUnusableGeometry) {
  const int cases[][3] = {{16, 16, 0}, {16, 16, 16}, {0, 16, 1}, {8192, 16, 1}, {16, -4, 1}, {16, 16, 5}, {7, 16, 3}};
  for (const auto& c : cases) {
    EXPECT_THROW(CZeroTree(c[0], c[1], c[2]), QuarloError) << c[0] << " x " << c[1] << " L=" << c[2];
  }
  const CZeroTree tree(8191, 8, 3);
  EXPECT_EQ(tree.lsp.Capacity(), 8191u * 8u * 3u / 2u);
}

TEST(CZeroTreeSignificance, RoundedMagnitude) {
  const struct {
    float value;
    int32_t threshold;
    bool significant;
  } cases[] = {
      {1.5f, 2, true},  {-1.5f, 2, true},  {1.49f, 2, false}, {-0.49f, 1, false}, {0.5f, 1, true},
      {-0.5f, 1, true}, {0.49f, 1, false}, {3.5f, 4, true},   {3.49f, 4, false},  {0.0f, 1, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsSignificant(c.value, c.threshold), c.significant) << c.value << " at T = " << c.threshold;
  }
}

using Coords = std::vector<std::pair<int, int>>;

Coords OffspringCoords(CZeroTree& tree, int level, int col, int row) {
  Coords out;
  const ZtOffspring o = tree.Offspring(level, col, row);
  for (int k = 0; k < ZtOffspring::kMax; ++k) {
    if (o.cells[k] != nullptr) {
      EXPECT_EQ(o.cells[k], &tree.pyramid.Level(level + 1).At(o.Col(k), o.Row(k)));
      out.emplace_back(o.Col(k), o.Row(k));
    }
  }
  return out;
}

TEST(CZeroTreeRelations, OffspringTable) {
  const struct {
    int width, height, levels, level, col, row;
    Coords offspring;  // in entry order k = 0..8
  } cases[] = {
      // 8 x 8, L = 1: level 0 is 4 x 4; (2, 0) feeds band 1, (0, 0) the cleared quadrant.
      {8, 8, 1, 0, 2, 0, {{4, 0}, {5, 0}, {4, 1}, {5, 1}}},
      {8, 8, 1, 0, 0, 0, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      {8, 8, 1, 1, 3, 3, {}},  // the finest level has no offspring
      // 5 x 5, L = 1: level 0 is 2 x 2 under an odd 5 x 5 level.
      {5, 5, 1, 0, 0, 0, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},
      {5, 5, 1, 0, 1, 0, {{2, 0}, {3, 0}, {2, 1}, {3, 1}, {4, 0}, {4, 1}}},
      {5, 5, 1, 0, 0, 1, {{0, 2}, {1, 2}, {0, 3}, {1, 3}, {0, 4}, {1, 4}}},
      {5, 5, 1, 0, 1, 1, {{2, 2}, {3, 2}, {2, 3}, {3, 3}, {4, 2}, {4, 3}, {4, 4}, {2, 4}, {3, 4}}},
      // 7 x 5, L = 2: levels 1 x 1, 3 x 2, 7 x 5; odd width only under level 0.
      {7, 5, 2, 0, 0, 0, {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 0}, {2, 1}}},
      {7, 5, 2, 1, 2, 1, {{4, 2}, {5, 2}, {4, 3}, {5, 3}, {6, 2}, {6, 3}, {6, 4}, {4, 4}, {5, 4}}},
  };
  for (const auto& c : cases) {
    CZeroTree tree(c.width, c.height, c.levels);
    EXPECT_EQ(OffspringCoords(tree, c.level, c.col, c.row), c.offspring)
        << c.width << " x " << c.height << " level " << c.level << " (" << c.col << ", " << c.row << ")";
  }
}

// Every cell below level 0 has exactly one parent, Parent finds it, and
// SetState writes exactly the offspring cells.
TEST(CZeroTreeRelations, ParentInvertsOffspring) {
  const int geometries[][3] = {{16, 8, 2}, {5, 5, 1}, {7, 5, 2}, {13, 11, 3}, {9, 6, 2}};
  for (const auto& g : geometries) {
    SCOPED_TRACE(testing::Message() << g[0] << " x " << g[1] << " L=" << g[2]);
    CZeroTree tree(g[0], g[1], g[2]);
    for (int l = 0; l + 1 < tree.pyramid.levelCount; ++l) {
      CZtLevel& here = tree.pyramid.Level(l);
      CZtLevel& finer = tree.pyramid.Level(l + 1);
      for (int r = 0; r < here.Rows(); ++r) {
        for (int c = 0; c < here.Cols(); ++c) here.At(c, r).state = 1000 + r * here.Cols() + c;
      }
      std::map<const ZtCell*, int> parentOf;
      for (int r = 0; r < here.Rows(); ++r) {
        for (int c = 0; c < here.Cols(); ++c) {
          ZtOffspring o = tree.Offspring(l, c, r);
          for (const ZtCell* child : o.cells) {
            if (child != nullptr) {
              EXPECT_TRUE(parentOf.emplace(child, here.At(c, r).state).second);
            }
          }
          // SetState touches the offspring cells and nothing else.
          o.SetState(-7);
          int marked = 0;
          for (int fr = 0; fr < finer.Rows(); ++fr) {
            for (int fc = 0; fc < finer.Cols(); ++fc) {
              ZtCell& cell = finer.At(fc, fr);
              if (cell.state == -7) {
                ++marked;
                cell.state = 0;
              }
            }
          }
          EXPECT_EQ(marked, static_cast<int>(OffspringCoords(tree, l, c, r).size()));
        }
      }
      ASSERT_EQ(parentOf.size(), static_cast<size_t>(finer.Cols()) * static_cast<size_t>(finer.Rows()));
      for (int r = 0; r < finer.Rows(); ++r) {
        for (int c = 0; c < finer.Cols(); ++c) {
          EXPECT_EQ(tree.Parent(l + 1, c, r).state, parentOf.at(&finer.At(c, r))) << "(" << c << ", " << r << ")";
        }
      }
    }
  }
}

// A hand-set 8 x 8, L = 2 pyramid: one significant value placed at each
// level in turn, and what the set tests of its ancestors say.
TEST(CZeroTreeSignificance, TreeTests) {
  CZeroTree tree(8, 8, 2);  // levels 2 x 2, 4 x 4, 8 x 8
  struct Case {
    int level, col, row;  // where 5.0 is placed
    // DescendantsSignificant(T = 4, root excluded) of (1, 0) at level 0 and of
    // its child (2, 0) at level 1; GrandDescendantsSignificant of (1, 0).
    bool rootSet, childSet, rootGrand;
  };
  const Case cases[] = {
      {0, 1, 0, false, false, false},  // the root itself: excluded
      {1, 3, 1, true, false, false},   // a child of the root
      {2, 4, 0, true, true, true},     // a grandchild, below (2, 0)
      {2, 7, 3, true, false, true},    // a grandchild below (3, 1)
      {2, 0, 4, false, false, false},  // another tree
  };
  for (const Case& c : cases) {
    ZtCell& cell = tree.pyramid.Level(c.level).At(c.col, c.row);
    cell.value = 5.0f;
    EXPECT_EQ(tree.DescendantsSignificant(4, 1, 0, 0, false), c.rootSet) << c.level << " " << c.col << " " << c.row;
    EXPECT_EQ(tree.DescendantsSignificant(4, 2, 0, 1, false), c.childSet) << c.level << " " << c.col << " " << c.row;
    EXPECT_EQ(tree.GrandDescendantsSignificant(4, 1, 0, 0), c.rootGrand) << c.level << " " << c.col << " " << c.row;
    EXPECT_FALSE(tree.DescendantsSignificant(8, 1, 0, 0, true));  // nothing reaches T = 8
    cell.value = 0.0f;
  }
}

TEST(CZeroTreeSignificance, FinestLevelHasNoDescendants) {
  CZeroTree tree(8, 8, 1);
  CZtLevel& finest = tree.pyramid.Level(1);
  const float values[] = {0.0f, 0.49f, 0.5f, -3.0f, 100.0f};
  for (int i = 0; i < 5; ++i) finest.At(i, 2).value = values[i];
  for (int r = 0; r < 8; ++r) finest.At(7, r).value = 50.0f;  // neighbours do not count
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(tree.DescendantsSignificant(1, i, 2, 1, false)) << values[i];
    EXPECT_EQ(tree.DescendantsSignificant(1, i, 2, 1, true), std::fabs(values[i]) >= 0.5f) << values[i];
    EXPECT_FALSE(tree.GrandDescendantsSignificant(1, i, 2, 1)) << values[i];
  }
  EXPECT_FALSE(tree.DescendantsSignificant(1, 0, 0, 2, true));  // past the finest level
}

}  // namespace
}  // namespace quarlo
