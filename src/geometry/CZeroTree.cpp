// Intake of a coefficient frame into the zero-tree pyramid, and the plain
// recursive tree significance tests.
#include "geometry/CZeroTree.h"

#include <string>

#include "base/FloorLog2.h"
#include "base/QuarloError.h"
#include "format/StreamHeaderFields.h"
#include "frame/CFrameDWT.h"

namespace quarlo {

namespace {

// Sets up the state shared by the zero-tree coders and answers whether a subtree holds a
// significant coefficient. Construction validates the geometry before sizing the pyramid and the
// significant list. Loading a frame first matches it against that geometry and derives the
// starting threshold, then copies the bands into cell values. The recursive tests read those
// values from the pyramid, so they need a pyramid that holds cells and a frame loaded beforehand.
std::string Geometry(int width, int height, int levels) {
  return std::to_string(width) + " x " + std::to_string(height) + " with " + std::to_string(levels) + " levels";
}

int CheckedLevels(int width, int height, int levels) {
  // Tested first because the shifts below are only defined for a non-negative count smaller than
  // the width of int.
  if (levels < 1 || levels > kMaxLevels) {
    throw QuarloError(ErrorKind::kCannotCode,
                      "zero-tree pyramid " + Geometry(width, height, levels) + ": levels must be 1..15");
  }
  if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide) {
    throw QuarloError(ErrorKind::kCannotCode,
                      "zero-tree pyramid " + Geometry(width, height, levels) + ": sides must be 1..8191");
  }
  // A side of 100 passes with 6 levels (100 >> 6 = 1) but not with 7 (100 >> 7 = 0).
  if ((width >> levels) == 0 || (height >> levels) == 0) {
    throw QuarloError(ErrorKind::kCannotCode,
                      "zero-tree pyramid " + Geometry(width, height, levels) + ": the coarsest level would be empty");
  }
  return levels;
}

// (W x H x 3) / 2 in unsigned 32-bit arithmetic, as the lists are sized.
uint32_t ListCapacity(int width, int height) {
  // The product cannot wrap for checked sides: 8191 x 8191 x 3 = 201277443, which halves to
  // 100638721 entries.
  return static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 3u / 2u;
}

}  // namespace

// CheckedLevels runs while the pyramid's arguments are evaluated, and pyramid is declared before
// lsp, so bad sizes throw before either one allocates.
CZeroTree::CZeroTree(int width, int height, int levels, ZtCells held)
    : pyramid(static_cast<uint32_t>(width), static_cast<uint32_t>(height), CheckedLevels(width, height, levels), held),
      lsp(ListCapacity(width, height)) {}

void CZeroTree::TakeGeometryAndThreshold(const CFrameDWT& frame) {
  const int L = static_cast<int>(frame.GetLevelCount());
  const CZtLevel& finest = pyramid.Level(pyramid.Finest());
  if (L != pyramid.levelCount - 1) {
    throw QuarloError(ErrorKind::kCannotCode, "frame " + Geometry(frame.width, frame.height, L) +
                                                  " does not match the zero-tree pyramid " +
                                                  Geometry(finest.Cols(), finest.Rows(), pyramid.levelCount - 1));
  }
  for (int t = 0; t < L; ++t) {
    const CDWTLevel& band = frame.Level(t);
    const CZtLevel& target = pyramid.Level(L - t);
    // Besides catching a wrong size, this demands even sides on pyramid levels 1 to L. A 20 x 20
    // pyramid with 3 levels has sides 2, 5, 10, 20, and the 5 can match no band.
    if (2 * band.width != target.width || 2 * band.height != target.height) {
      throw QuarloError(ErrorKind::kCannotCode,
                        "frame " + Geometry(frame.width, frame.height, L) + ": bands of level " + std::to_string(t) +
                            " are " + std::to_string(band.width) + " x " + std::to_string(band.height) +
                            ", the zero-tree pyramid needs half of " + std::to_string(target.width) + " x " +
                            std::to_string(target.height));
    }
  }

  // The threshold derivation holds below 2^31 (NaN fails the test too).
  const float maxMagnitude = frame.MaxMagnitude();
  if (!(maxMagnitude < 2147483648.0f)) {
    throw QuarloError(ErrorKind::kCannotCode,
                      "frame: largest coefficient magnitude " + std::to_string(maxMagnitude) + " is not below 2^31");
  }
  // A largest magnitude of 100.7 truncates to 100, whose highest set bit is 6, giving 64. The
  // limit above keeps the exponent at 30 or less, so the shift fits int32_t.
  threshold = int32_t{1} << MagnitudeExponent(maxMagnitude);
}

// Writes only the value of each cell; cell states and lsp stay as they were. The pyramid must have
// been built with kHeld.
void CZeroTree::LoadFrame(const CFrameDWT& frame) {
  // Must come first: it throws before any cell or the threshold changes, and the loops below index
  // by band size without further checks.
  TakeGeometryAndThreshold(frame);
  const int L = pyramid.levelCount - 1;
  // Frame level t (0 finest) fills pyramid level L - t: its top-left
  // quadrant is cleared, since the coarser levels stand for the approximation.
  // It is zero from the allocation and no coder makes it non-zero, so it is
  // left untouched: its pages then cost no memory.
  for (int t = 0; t < L; ++t) {
    const CDWTLevel& band = frame.Level(t);
    CZtLevel& target = pyramid.Level(L - t);
    const int w = static_cast<int>(band.width);
    const int h = static_cast<int>(band.height);
    for (int j = 0; j < h; ++j) {
      const float* topRight = frame.Band(t, 1).Row(static_cast<uint32_t>(j));
      const float* bottomLeft = frame.Band(t, 2).Row(static_cast<uint32_t>(j));
      const float* bottomRight = frame.Band(t, 3).Row(static_cast<uint32_t>(j));
      for (int k = 0; k < w; ++k) {
        // With bands 4 wide, entry 1 of the top-right row lands in column 5.
        target.At(k + w, j).value = topRight[k];
        target.At(k, j + h).value = bottomLeft[k];
        target.At(k + w, j + h).value = bottomRight[k];
      }
    }
  }
  // Level 1 was checked to be twice this band's size, so level 0, its truncated half, has exactly
  // the band's sides.
  const BandMatrix& coarsest = frame.Band(L - 1, 0);
  CZtLevel& root = pyramid.Level(0);
  for (int j = 0; j < root.Rows(); ++j) {
    const float* approximation = coarsest.Row(static_cast<uint32_t>(j));
    for (int k = 0; k < root.Cols(); ++k) root.At(k, j).value = approximation[k];
  }
}

// The recursion always passes includeRoot as true, so only the starting cell can be skipped. Its
// depth is bounded by the number of levels.
bool CZeroTree::DescendantsSignificant(int32_t T, int col, int row, int l, bool includeRoot) const {
  if (l >= pyramid.levelCount) return false;
  if (includeRoot) {
    if (IsSignificant(pyramid.Level(l).At(col, row).value, T)) return true;
    if (l == pyramid.Finest()) return false;
  }
  // From level 0 the walk may enter level 1's cleared quadrant. Offspring of cleared cells are
  // cleared too, so for a positive T that branch finds nothing.
  const uint32_t mask = OffspringMask(l, col, row);  // 0 on the finest level
  for (int k = 0; k < ZtOffspring::kMax; ++k) {
    if (((mask >> k) & 1u) != 0 &&
        DescendantsSignificant(T, 2 * col + ZtOffspring::kDx[k], 2 * row + ZtOffspring::kDy[k], l + 1, true)) {
      return true;
    }
  }
  return false;
}

// Starts the descendant test at each offspring with includeRoot false, so from level 0 the first
// values read are on level 2. One level above the finest, the offspring have no offspring
// themselves and the result is false.
bool CZeroTree::GrandDescendantsSignificant(int32_t T, int col, int row, int l) const {
  const uint32_t mask = OffspringMask(l, col, row);
  for (int k = 0; k < ZtOffspring::kMax; ++k) {
    if (((mask >> k) & 1u) != 0 &&
        DescendantsSignificant(T, 2 * col + ZtOffspring::kDx[k], 2 * row + ZtOffspring::kDy[k], l + 1, false)) {
      return true;
    }
  }
  return false;
}

}  // namespace quarlo
