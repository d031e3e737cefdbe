// The set-partitioning skeleton over a toy tree, apart from any coder: the
// order of its decisions across the planes, and where a budget stop leaves
// the lists.
#include "geometry/TSetPartitioning.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quarlo {
namespace {

// A log entry and a space: the decision's letter, its coefficient (or
// plane) and what follows.
std::string Tag(char letter, int n, const char* after = "", int more = -1) {
  std::string tag(1, letter);
  tag += std::to_string(n);
  tag += after;
  if (more >= 0) tag += std::to_string(more);
  tag += ' ';
  return tag;
}

struct ToyPoint {
  int16_t id;
};
struct ToySet {
  int16_t id;
  int32_t type;
};

// Coefficient id has offspring 4 id + 1 .. 4 id + 4 (ids 0, 1-4, 5-20: three
// levels). The policy answers from the magnitudes and writes each decision
// into a log; Stop ends the run at test point stopAfter + 1.
struct ToyCoder {
  using Point = ToyPoint;
  using Set = ToySet;
  static constexpr uint32_t kLookAhead = 0;

  static int Level(int id) { return id == 0 ? 0 : id <= 4 ? 1 : 2; }
  // Whether a coefficient first or more levels below id reaches T.
  bool AnyBelow(int id, int first) const {
    for (int k = 1; k <= 4 && Level(id) < 2; ++k) {
      const int child = 4 * id + k;
      if ((first <= 1 && value[child] >= T) || AnyBelow(child, 1)) return true;
    }
    return false;
  }

  bool Stop() { return ++tests > stopAfter; }
  void BeginPlane(int tLog2) {
    T = 1 << tLog2;
    log += Tag('T', T);
  }
  PointSignificance Significance(const ToyPoint& p) {
    const bool significant = value[p.id] >= T;
    log += Tag('S', p.id, significant ? "+" : "-");
    if (significant) lsp.push_back(p.id);
    return significant ? PointSignificance::kSignificant : PointSignificance::kInsignificant;
  }
  bool SetSignificant(const ToySet& e) {
    const bool typeA = e.type == kSetTypeA;
    const bool significant = AnyBelow(e.id, typeA ? 1 : 2);
    log += Tag(typeA ? 'A' : 'B', e.id, significant ? "+" : "-");
    return significant;
  }
  template <class Visit>
  bool ForOffspringPoints(const ToySet& e, Visit&& visit) {
    for (int k = 1; k <= 4 && Level(e.id) < 2; ++k) {
      if (visit(ToyPoint{static_cast<int16_t>(4 * e.id + k)})) return true;
    }
    return false;
  }
  template <class Visit>
  void ForOffspringSets(const ToySet& e, Visit&& visit) {
    ForOffspringPoints(e, [&](const ToyPoint& p) {
      visit(ToySet{p.id, kSetTypeA});
      return false;
    });
  }
  static bool HasTypeB(const ToySet& e) { return Level(e.id) == 0; }
  static ToySet TypeB(const ToySet& e) { return {e.id, kSetTypeB}; }
  uint32_t SignificantCount() const { return static_cast<uint32_t>(lsp.size()); }
  void Refine(uint32_t i, int tLog2) { log += Tag('R', lsp[i], "@", tLog2); }
  void EndPlane(int /*tLog2*/) { log += "E "; }
  static void Ahead(const ToySet& /*e*/) {}

  std::vector<int> value = std::vector<int>(21, 0);
  std::vector<int> lsp;
  std::string log;
  int T = 0;
  int tests = 0;
  int stopAfter = 1000;
};

struct ToyRun {
  bool complete;
  std::string log;
  std::vector<int> lip;
  std::string lis;
};

// The root 5, its offspring 1 at 2 and grandchild 5 at 3; planes 4, 2, 1.
ToyRun RunToy(int stopAfter) {
  ToyCoder coder;
  coder.value[0] = 5;
  coder.value[1] = 2;
  coder.value[5] = 3;
  coder.stopAfter = stopAfter;
  CZtList<ToyPoint> lip(32);
  CZtList<ToySet> lis(32);
  lip.Append({0});
  lis.Append({0, kSetTypeA});
  ToyRun run{TSetPartitioning<ToyCoder>(coder, lip, lis).Run(2), coder.log, {}, {}};
  for (const ToyPoint& p : lip) run.lip.push_back(p.id);
  for (const ToySet& e : lis) run.lis += Tag(e.type == kSetTypeA ? 'A' : 'B', e.id);
  return run;
}

TEST(TSetPartitioning, DecisionsComeInSetPartitioningOrder) {
  const ToyRun run = RunToy(1000);
  EXPECT_TRUE(run.complete);
  EXPECT_EQ(run.log,
            "T4 S0+ A0- R0@2 E "  // the root alone
            // The root's set splits: its offspring, then its type-B set,
            // whose split adds four type-A sets that the same sweep reaches.
            "T2 A0+ S1+ S2- S3- S4- B0+ A1+ S5+ S6- S7- S8- A2- A3- A4- R0@1 R1@1 R5@1 E "
            // Nothing more is significant; the last plane has no refinement.
            "T1 S2- S3- S4- S6- S7- S8- A2- A3- A4- E ");
  EXPECT_EQ(run.lip, (std::vector<int>{2, 3, 4, 6, 7, 8}));
  EXPECT_EQ(run.lis, "A2 A3 A4 ");
}

TEST(TSetPartitioning, AStopInsideASplitLeavesTheSetAsTypeA) {
  // Test points: S0, A0, R0 in the first plane; A0, S1, then the stop
  // before S2 in the second.
  const ToyRun run = RunToy(5);
  EXPECT_FALSE(run.complete);
  EXPECT_EQ(run.log, "T4 S0+ A0- R0@2 E T2 A0+ S1+ ");
  EXPECT_TRUE(run.lip.empty());
  EXPECT_EQ(run.lis, "A0 ");
}

}  // namespace
}  // namespace quarlo
