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

CKind8State::Neighbours CKind8State::Around(int x, int y) const {
  const CKind8Geometry::Band b = geometry.BandOf(x, y);
  Neighbours n{};
  for (int i = 0; i < 8; ++i) {
    const int nx = x + kNeighbourDx[i];
    const int ny = y + kNeighbourDy[i];
    if (b.Contains(nx, ny)) n.s[i] = At(nx, ny);
  }
  return n;
}

int CKind8State::LipContext(int x, int y) const {
  const Neighbours n = Around(x, y);
  int hv = 0;
  int dg = 0;
  for (int i = 0; i < 4; ++i) hv += n.s[i] & kSignificant;
  for (int i = 4; i < 8; ++i) dg += n.s[i] & kSignificant;
  const bool split = (At(x, y) & kSplit) != 0;
  const bool diagonal = geometry.BandOf(x, y).orientation == kDiagonalBand;
  return kind8::LipContext(hv, dg, split, ParentSignificant(x, y), Group(x, y), diagonal);
}

int CKind8State::OffspringContext(int x, int y, int k, int pattern) const {
  const Neighbours n = Around(x, y);
  int others = 0;
  for (int i = 0; i < 8; ++i) {
    const bool sibling = (x + kNeighbourDx[i]) >> 1 == x >> 1 && (y + kNeighbourDy[i]) >> 1 == y >> 1;
    if (!sibling) others += n.s[i] & kSignificant;
  }
  return kind8::OffspringContext(SiblingState(k, pattern), ParentSignificant(x, y), Group(x, y), others);
}

int CKind8State::SignContext(int x, int y) const {
  const Neighbours n = Around(x, y);
  return kind8::SignContext(geometry.BandOf(x, y).orientation, SignOf(n.s[0]) + SignOf(n.s[1]),
                            SignOf(n.s[2]) + SignOf(n.s[3]));
}

int CKind8State::SetAContext(int x, int y, bool newThisPlane) const {
  const Neighbours n = Around(x, y);
  int split = 0;
  for (const uint8_t s : n.s) split += (s & kSplit) != 0;
  return kind8::SetAContext(geometry.Level(x, y), Significant(x, y), split, newThisPlane);
}

int CKind8State::SetBContext(int x, int y, bool newThisPlane) const {
  const int children = Significant(2 * x, 2 * y) + Significant(2 * x + 1, 2 * y) + Significant(2 * x, 2 * y + 1) +
                       Significant(2 * x + 1, 2 * y + 1);
  return kind8::SetBContext(geometry.Level(x, y), children, newThisPlane, Significant(x, y));
}

int CKind8State::RefineContext(int x, int y) const {
  const Neighbours n = Around(x, y);
  int significant = 0;
  for (const uint8_t s : n.s) significant += s & kSignificant;
  return kind8::RefineContext(Refinements(At(x, y)), significant > 1, Group(x, y));
}

}  // namespace quarlo
