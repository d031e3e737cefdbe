// The kind-8 context tables: every index function is a one-to-one map onto
// its models, and the contexts the shared state computes equal a direct
// computation from each coefficient's neighbours on random maps.
#include "format/Kind8Contexts.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "geometry/CKind8Geometry.h"
#include "geometry/CKind8State.h"

namespace quarlo {
namespace {

using namespace kind8;

// Runs each with a callback that records every index it is handed. When the number of calls equals
// the number of distinct indices and these fill 0 to count - 1, no two combinations share a model
// and none is left over.
template <class Index>
void ExpectOneToOne(int count, int combinations, Index&& each) {
  std::set<int> seen;
  int calls = 0;
  each([&](int index) {
    EXPECT_GE(index, 0);
    EXPECT_LT(index, count);
    seen.insert(index);
    ++calls;
  });
  // Guards the loops themselves: a changed constant such as kLevelGroups alters the number of
  // calls even if the indices still fit.
  EXPECT_EQ(calls, combinations);
  EXPECT_EQ(static_cast<int>(seen.size()), count);
}

TEST(Kind8ContextsTest, EachIndexFunctionCoversItsModelsOnce) {
  // 3 side counts, 3 diagonal counts, 2 split, 2 parent, 4 level groups and 2 for the last flag
  // make 288.
  ExpectOneToOne(kLipContexts, 288, [](auto use) {
    for (int hv = 0; hv <= 2; ++hv)
      for (int dg = 0; dg <= 2; ++dg)
        for (int split = 0; split < 2; ++split)
          for (int parent = 0; parent < 2; ++parent)
            for (int g = 0; g < kLevelGroups; ++g)
              for (int hh = 0; hh < 2; ++hh) use(LipContext(hv, dg, split, parent, g, hh));
  });
  // Offspring k has k earlier siblings and so 2^k patterns. That gives 1 + 2 + 4 + 8 = 15 sibling
  // states, times 2 * 4 * 3 = 360.
  ExpectOneToOne(kOffspringContexts, 360, [](auto use) {
    for (int k = 0; k < 4; ++k)
      for (int pattern = 0; pattern < (1 << k); ++pattern)
        for (int parent = 0; parent < 2; ++parent)
          for (int g = 0; g < kLevelGroups; ++g)
            for (int others = 0; others <= 2; ++others)
              use(OffspringContext(SiblingState(k, pattern), parent, g, others));
  });
  // The horizontal sum is passed as -2, 0 or 2 and the vertical one as -1, 0 or 1, yet both must
  // yield three cases: the sign of a sum counts, not its size.
  ExpectOneToOne(kSignContexts, 36, [](auto use) {
    for (int o = 0; o < kOrientations; ++o)
      for (int h = -1; h <= 1; ++h)
        for (int v = -1; v <= 1; ++v) use(SignContext(o, 2 * h, v));
  });
  ExpectOneToOne(kSetAContexts, 60, [](auto use) {
    for (int l = 0; l < kTreeLevels; ++l)
      for (int root = 0; root < 2; ++root)
        for (int split = 0; split <= 2; ++split)
          for (int fresh = 0; fresh < 2; ++fresh) use(SetAContext(l, root, split, fresh));
  });
  ExpectOneToOne(kSetBContexts, 60, [](auto use) {
    for (int l = 0; l < kTreeLevels; ++l)
      for (int children = 0; children <= 2; ++children)
        for (int fresh = 0; fresh < 2; ++fresh)
          for (int root = 0; root < 2; ++root) use(SetBContext(l, children, fresh, root));
  });
  ExpectOneToOne(kRefineContexts, 24, [](auto use) {
    for (int r = 0; r <= 2; ++r)
      for (int busy = 0; busy < 2; ++busy)
        for (int g = 0; g < kLevelGroups; ++g) use(RefineContext(r, busy, g));
  });
  // Counts beyond the caps share the capped context.
  EXPECT_EQ(LipContext(4, 3, true, false, 2, true), LipContext(2, 2, true, false, 2, true));
  EXPECT_EQ(SetAContext(9, false, 8, true), SetAContext(4, false, 2, true));
  EXPECT_EQ(RefineContext(7, false, 1), RefineContext(2, false, 1));
}

TEST(Kind8ContextsTest, LevelGroupsCountDetailLevelsFromTheFinest) {
  // Five levels: pyramid level 0 the coarsest band, 5 the finest details.
  const int groups[] = {0, 1, 1, 1, 2, 3};
  // The finest level is group 3, the next one 2, the remaining detail levels 1 and the coarsest
  // band 0. With a single level, level 1 is already the finest.
  for (int l = 0; l <= 5; ++l) EXPECT_EQ(LevelGroup(l, 5), groups[l]) << l;
  EXPECT_EQ(LevelGroup(1, 1), 3);
  EXPECT_EQ(LevelGroup(1, 2), 2);
}

// The band of (x, y) found the long way: the coarsest band, else the
// smallest level whose square holds it, then the quadrant.
struct DirectBand {
  // The bounds are half open: x0 and y0 belong to the band, x1 and y1 do not. Orientation is 0 for
  // the coarsest band, otherwise 1 right, 2 below and 3 diagonal.
  int level, x0, y0, x1, y1, orientation;
};

DirectBand FindBand(int width, int height, int levels, int x, int y) {
  const int cw = width >> levels;
  const int ch = height >> levels;
  if (x < cw && y < ch) return {0, 0, 0, cw, ch, 0};
  // The loop needs no bound for a position inside the map, since at l = levels the square is the
  // whole map. On 16 x 8 with two levels, (9, 1) fails the 8 x 4 square of level 1 and lands in
  // level 2, orientation 1, with x from 8 to 15 and y from 0 to 3.
  for (int l = 1;; ++l) {
    const int bw = cw << (l - 1);
    const int bh = ch << (l - 1);
    if (x < 2 * bw && y < 2 * bh) {
      const int right = x >= bw;
      const int down = y >= bh;
      return {l, right * bw, down * bh, right * bw + bw, down * bh + bh, right + 2 * down};
    }
  }
}

// What the random map gives each coefficient, one bit per fact.
constexpr uint8_t kSignificant = 1;
// Set only together with kSignificant; an insignificant coefficient has no sign in these maps.
constexpr uint8_t kNegative = 2;
constexpr uint8_t kSplit = 4;

// Works each context input out from the finished map with no stored sums, so it can't share a
// bookkeeping error with CKind8State. It keeps a reference to the cells, which must outlive it.
class Direct {
 public:
  Direct(const std::vector<uint8_t>& c, int w, int h, int l) : cells(c), width(w), height(h), levels(l) {}

  uint8_t At(int x, int y) const { return cells[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }

  // The state of (x + dx, y + dy) when it lies in the band of (x, y), else 0.
  uint8_t Near(int x, int y, int dx, int dy) const {
    const DirectBand b = FindBand(width, height, levels, x, y);
    const int nx = x + dx;
    const int ny = y + dy;
    // Cells next to each other on the map can belong to different bands, and such neighbours count
    // as empty. The same test covers the edges of the map.
    if (nx < b.x0 || nx >= b.x1 || ny < b.y0 || ny >= b.y1) return 0;
    return At(nx, ny);
  }
  bool Sig(uint8_t s) const { return (s & kSignificant) != 0; }
  // Counts the neighbours that carry the flag, either the four diagonal ones or the four at the
  // sides; the cell itself is left out.
  int Count(int x, int y, bool diagonal, uint8_t flag) const {
    int n = 0;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if ((dx != 0 || dy != 0) && (dx != 0 && dy != 0) == diagonal) n += (Near(x, y, dx, dy) & flag) != 0;
    return n;
  }
  int Level(int x, int y) const { return FindBand(width, height, levels, x, y).level; }
  // The parent lies in another band, so it is read with At, as Near would return 0. The coarsest
  // band has no parents.
  bool ParentSig(int x, int y) const { return Level(x, y) > 0 && Sig(At(x / 2, y / 2)); }
  int Group(int x, int y) const { return LevelGroup(Level(x, y), levels); }
  // Gives 0 for an insignificant neighbour, else 1 or -1, so two opposite neighbours of unlike
  // sign cancel out.
  int SignAt(int x, int y, int dx, int dy) const {
    const uint8_t s = Near(x, y, dx, dy);
    return !Sig(s) ? 0 : (s & kNegative) != 0 ? -1 : 1;
  }

  const std::vector<uint8_t>& cells;
  int width, height, levels;
};

struct MapCase {
  int width, height, levels;
  double density;  // share of significant coefficients
};

TEST(Kind8ContextsTest, StateContextsEqualTheDirectComputation) {
  // The cases cover sides that are not powers of two, both wide and tall maps, one to five levels,
  // and sparse as well as crowded maps.
  const MapCase cases[] = {{8, 8, 1, 0.5},   {12, 20, 1, 0.5}, {16, 8, 2, 0.3},
                           {64, 32, 3, 0.6}, {32, 32, 4, 0.1}, {64, 64, 5, 0.9}};
  std::mt19937 rng(5);
  for (const MapCase& c : cases) {
    const CKind8Geometry g(c.width, c.height, c.levels);
    // The state hears of each coefficient one by one through its Mark calls, while cells collects
    // the same facts for Direct. The contexts are compared once both are complete.
    CKind8State state(g);
    std::vector<uint8_t> cells(static_cast<size_t>(c.width) * static_cast<size_t>(c.height));
    std::bernoulli_distribution sig(c.density), coin(0.5);
    std::uniform_int_distribution<int> refinements(0, 2);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        uint8_t s = 0;
        if (sig(rng)) {
          s = static_cast<uint8_t>(kSignificant | (coin(rng) ? kNegative : 0));
          state.MarkSignificant(x, y, (s & kNegative) != 0);
        }
        if (coin(rng)) {
          s = static_cast<uint8_t>(s | kSplit);
          state.MarkSplit(x, y);
        }
        cells[static_cast<size_t>(y) * static_cast<size_t>(c.width) + x] = s;
      }
    }
    const Direct d(cells, c.width, c.height, c.levels);
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const uint8_t own = d.At(x, y);
        EXPECT_EQ(state.Significant(x, y), d.Sig(own));
        EXPECT_EQ(state.Negative(x, y), (own & kNegative) != 0);
        EXPECT_EQ(state.Split(x, y), (own & kSplit) != 0);
        const DirectBand b = FindBand(c.width, c.height, c.levels, x, y);
        const int hv = d.Count(x, y, false, kSignificant);
        const int dg = d.Count(x, y, true, kSignificant);
        ASSERT_EQ(state.LipContext(x, y),
                  LipContext(hv, dg, (own & kSplit) != 0, d.ParentSig(x, y), d.Group(x, y), b.orientation == 3))
            << x << "," << y;
        ASSERT_EQ(state.SignContext(x, y), SignContext(b.orientation, d.SignAt(x, y, -1, 0) + d.SignAt(x, y, 1, 0),
                                                       d.SignAt(x, y, 0, -1) + d.SignAt(x, y, 0, 1)));
        const int refined = refinements(rng);
        // The second argument is true from two significant neighbours on, whichever of the eight
        // they are.
        ASSERT_EQ(state.RefineContext(x, y, refined), RefineContext(refined, hv + dg > 1, d.Group(x, y)));
        if (b.level > 0) {
          // As offspring k of its parent, after a pattern of the earlier ones.
          const int k = (x & 1) + 2 * (y & 1);
          int others = 0;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
              // Integer division rounds -1 / 2 to 0, so without the sign checks a cell left of or
              // above the map would pass as a sibling of column or row 0. The cell itself passes
              // as a sibling and so is not counted.
              const bool sibling = (x + dx) / 2 == x / 2 && (y + dy) / 2 == y / 2 && x + dx >= 0 && y + dy >= 0;
              if (!sibling) others += d.Sig(d.Near(x, y, dx, dy));
            }
          // The pattern has one bit for each earlier sibling and is drawn at random, not read from
          // the map. This shows that OffspringContext takes the siblings from its argument and the
          // other neighbours from the state; for k = 0 the pattern is 0.
          const int pattern = static_cast<int>(rng() % (1u << k));
          ASSERT_EQ(state.OffspringContext(x, y, k, pattern),
                    OffspringContext(SiblingState(k, pattern), d.ParentSig(x, y), d.Group(x, y), others));
        }
        // The set contexts are asked for just where there are offspring; elsewhere 2 * x and 2 * y
        // could lie outside the map.
        if (g.HasOffspring(x, y)) {
          const bool fresh = coin(rng);
          ASSERT_EQ(
              state.SetAContext(x, y, fresh),
              SetAContext(b.level, d.Sig(own), d.Count(x, y, false, kSplit) + d.Count(x, y, true, kSplit), fresh));
          // The count of significant offspring can reach 4, although the index function tells
          // apart no more than 0, 1 and 2.
          const int children = d.Sig(d.At(2 * x, 2 * y)) + d.Sig(d.At(2 * x + 1, 2 * y)) +
                               d.Sig(d.At(2 * x, 2 * y + 1)) + d.Sig(d.At(2 * x + 1, 2 * y + 1));
          ASSERT_EQ(state.SetBContext(x, y, fresh), SetBContext(b.level, children, fresh, d.Sig(own)));
        }
      }
    }
  }
}

}  // namespace
}  // namespace quarlo
