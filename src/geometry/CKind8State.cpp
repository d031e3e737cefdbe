// Contexts of the kind-8 decisions from the coefficients' states.
#include "geometry/CKind8State.h"

#include <cstdlib>
#include <new>

namespace quarlo {

using namespace kind8;

void CKind8State::FreeCells::operator()(uint8_t* p) const { std::free(p); }

CKind8State::CKind8State(const CKind8Geometry& geometryIn)
    : geometry(geometryIn), cells(static_cast<uint8_t*>(std::calloc(geometryIn.Size(), 1))) {
  if (!cells) throw std::bad_alloc();
}

// Every neighbour inside the plane when its side of the band is open, so the
// reads need no other test.
CKind8State::Neighbours CKind8State::Around(int x, int y) const {
  Neighbours n{};
  n.level = geometry.Level(x, y);
  n.band = geometry.BandOf(x, y, n.level);
  const uint8_t* const c = &cells[geometry.Index(x, y)];
  const ptrdiff_t w = geometry.Width();
  const bool left = x > n.band.x0;
  const bool right = x + 1 < n.band.x1;
  if (left) n.s[0] = c[-1];
  if (right) n.s[1] = c[1];
  if (y > n.band.y0) {
    n.s[2] = c[-w];
    if (left) n.s[4] = c[-w - 1];
    if (right) n.s[5] = c[-w + 1];
  }
  if (y + 1 < n.band.y1) {
    n.s[3] = c[w];
    if (left) n.s[6] = c[w - 1];
    if (right) n.s[7] = c[w + 1];
  }
  return n;
}

int CKind8State::LipContext(int x, int y) const {
  const Neighbours n = Around(x, y);
  const bool split = (At(x, y) & kSplit) != 0;
  return kind8::LipContext(CountSignificant(n, 0, 4), CountSignificant(n, 4, 8), split,
                           ParentSignificant(x, y, n.level), Group(n.level), n.band.orientation == kDiagonalBand);
}

int CKind8State::OffspringContext(int x, int y, int k, int pattern) const {
  const Neighbours n = Around(x, y);
  int others = 0;
  for (int i = 0; i < 8; ++i) {
    const bool sibling = (x + kNeighbourDx[i]) >> 1 == x >> 1 && (y + kNeighbourDy[i]) >> 1 == y >> 1;
    if (!sibling) others += n.s[i] & kSignificant;
  }
  return kind8::OffspringContext(SiblingState(k, pattern), ParentSignificant(x, y, n.level), Group(n.level), others);
}

int CKind8State::SignContext(int x, int y) const {
  const Neighbours n = Around(x, y);
  return kind8::SignContext(n.band.orientation, SignOf(n.s[0]) + SignOf(n.s[1]), SignOf(n.s[2]) + SignOf(n.s[3]));
}

int CKind8State::SetAContext(int x, int y, bool newThisPlane) const {
  const Neighbours n = Around(x, y);
  int split = 0;
  for (const uint8_t s : n.s) split += (s & kSplit) != 0 ? 1 : 0;
  return kind8::SetAContext(n.level, Significant(x, y), split, newThisPlane);
}

int CKind8State::SetBContext(int x, int y, bool newThisPlane) const {
  const auto one = [this](int cx, int cy) { return Significant(cx, cy) ? 1 : 0; };
  const int children = one(2 * x, 2 * y) + one(2 * x + 1, 2 * y) + one(2 * x, 2 * y + 1) + one(2 * x + 1, 2 * y + 1);
  return kind8::SetBContext(geometry.Level(x, y), children, newThisPlane, Significant(x, y));
}

int CKind8State::RefineContext(int x, int y) const {
  const Neighbours n = Around(x, y);
  return kind8::RefineContext(Refinements(At(x, y)), CountSignificant(n, 0, 8) > 1, Group(n.level));
}

}  // namespace quarlo
