// The contexts of coder kind 8: which model codes each decision, as a
// function of what both sides know when it is coded. Neighbours are the
// eight positions around a coefficient in its own band; positions outside
// the band count as not significant.
#pragma once

#include <algorithm>

namespace quarlo::kind8 {

// Level groups: 0 the coarsest band, 1 detail levels 3 and coarser, 2 level
// 2, 3 the finest level (detail levels counted from the finest as 1).
constexpr int kLevelGroups = 4;
constexpr int LevelGroup(int pyramidLevel, int levels) {
  if (pyramidLevel == 0) return 0;
  const int detail = levels - pyramidLevel + 1;
  return detail >= 3 ? 1 : detail == 2 ? 2 : 3;
}

// Band orientations: the coarsest band, then bands 1 (top-right), 2
// (bottom-left) and 3 (bottom-right, the diagonal one) of each level.
constexpr int kOrientations = 4;
constexpr int kDiagonalBand = 3;

// Significance of a coefficient in the list of insignificant ones: hv and dg
// count significant horizontal/vertical and diagonal neighbours.
constexpr int kLipContexts = 3 * 3 * 2 * 2 * kLevelGroups * 2;
constexpr int LipContext(int hv, int dg, bool ownSetSplit, bool parentSignificant, int group, bool diagonalBand) {
  return ((((std::min(hv, 2) * 3 + std::min(dg, 2)) * 2 + ownSetSplit) * 2 + parentSignificant) * kLevelGroups +
          group) *
             2 +
         diagonalBand;
}

// Significance of offspring k (its index among the offspring present) of a
// type-A set being split, after `pattern` (bit j: offspring j significant).
constexpr int kSiblingStates = 15;
constexpr int SiblingState(int k, int pattern) { return (1 << k) - 1 + pattern; }
constexpr int kOffspringContexts = kSiblingStates * 2 * kLevelGroups * 3;
constexpr int OffspringContext(int siblingState, bool parentSignificant, int group, int otherNeighbours) {
  return ((siblingState * 2 + parentSignificant) * kLevelGroups + group) * 3 + std::min(otherNeighbours, 2);
}

// Sign (1 = negative): orientation and the signs of the sums of the
// horizontal and the vertical neighbours' signs (+1, -1, 0 if insignificant).
constexpr int kSignContexts = kOrientations * 3 * 3;
constexpr int Sgn(int v) { return (v > 0) - (v < 0); }
constexpr int SignContext(int orientation, int horizontalSum, int verticalSum) {
  return (orientation * 3 + Sgn(horizontalSum) + 1) * 3 + Sgn(verticalSum) + 1;
}

// Set tests, by the root's pyramid level (0 the coarsest), capped.
constexpr int kTreeLevels = 5;
constexpr int kSetAContexts = kTreeLevels * 2 * 3 * 2;
constexpr int SetAContext(int treeLevel, bool rootSignificant, int splitNeighbours, bool newThisPlane) {
  return ((std::min(treeLevel, kTreeLevels - 1) * 2 + rootSignificant) * 3 + std::min(splitNeighbours, 2)) * 2 +
         newThisPlane;
}
constexpr int kSetBContexts = kTreeLevels * 3 * 2 * 2;
constexpr int SetBContext(int treeLevel, int significantChildren, bool newThisPlane, bool rootSignificant) {
  return ((std::min(treeLevel, kTreeLevels - 1) * 3 + std::min(significantChildren, 2)) * 2 + newThisPlane) * 2 +
         rootSignificant;
}

// Refinement bit, by the refinements so far and whether more than one
// neighbour is significant.
constexpr int kRefineContexts = 3 * 2 * kLevelGroups;
constexpr int RefineContext(int refinements, bool busyNeighbours, int group) {
  return (std::min(refinements, 2) * 2 + busyNeighbours) * kLevelGroups + group;
}

// The decisions, each with its own table of contexts. Models are never
// reset during a run.
enum Decision { kLip, kOffspring, kSign, kSetA, kSetB, kRefine, kDecisions };
constexpr int kContexts[kDecisions] = {kLipContexts,  kOffspringContexts, kSignContexts,
                                       kSetAContexts, kSetBContexts,      kRefineContexts};
// Where each decision's contexts start in one table of all of them.
constexpr int FirstContext(Decision d) { return d == kLip ? 0 : FirstContext(Decision(d - 1)) + kContexts[d - 1]; }
constexpr int kAllContexts = FirstContext(kRefine) + kRefineContexts;

static_assert(kLipContexts == 288 && kOffspringContexts == 360 && kSignContexts == 36 && kSetAContexts == 60 &&
              kSetBContexts == 60 && kRefineContexts == 24 && kAllContexts == 828);

}  // namespace quarlo::kind8
