// Contexts of the kind-8 decisions from the coefficients' states.
#include "geometry/CKind8State.h"

#include <array>
#include <cstdint>

namespace quarlo {

using namespace kind8;

namespace {

// The bits set in each 3 x 3 block: a table, as the target need not count
// bits in one instruction.
constexpr std::array<uint8_t, 512> kBitCounts = [] {
  std::array<uint8_t, 512> t{};
  for (size_t i = 1; i < t.size(); ++i) t[i] = static_cast<uint8_t>(t[i / 2] + (i & 1));
  return t;
}();

int Count(unsigned block) { return kBitCounts[block]; }

}  // namespace

CKind8State::CKind8State(const CKind8Geometry& geometryIn)
    : geometry(geometryIn),
      significant(geometryIn.Width(), geometryIn.Height()),
      negative(geometryIn.Width(), geometryIn.Height()),
      split(geometryIn.Width(), geometryIn.Height()) {}

inline CKind8State::Where CKind8State::Locate(int x, int y) const {
  Where w{};
  w.level = geometry.Level(x, y);
  w.band = geometry.BandOf(x, y, w.level);
  // A column or row of the block inside the band, repeated over the rows or
  // columns.
  const unsigned columns = 2u | (x > w.band.x0 ? 1u : 0u) | (x + 1 < w.band.x1 ? 4u : 0u);
  const unsigned rows = 010u | (y > w.band.y0 ? 1u : 0u) | (y + 1 < w.band.y1 ? 0100u : 0u);
  w.inBand = columns * rows;
  return w;
}

int CKind8State::LipContext(int x, int y) const {
  const Where w = Locate(x, y);
  const unsigned s = Block(significant, x, y, w);
  return kind8::LipContext(Count(s & kCross), Count(s & kDiagonals), Split(x, y), ParentSignificant(x, y, w.level),
                           Group(w.level), w.band.orientation == kDiagonalBand);
}

int CKind8State::OffspringContext(int x, int y, int k, int pattern) const {
  const Where w = Locate(x, y);
  // The 2 x 2 block of siblings (x, y) is in: its columns and its rows.
  const unsigned columns = (x & 1) == 0 ? 6u : 3u;
  const unsigned rows = (y & 1) == 0 ? 0110u : 011u;
  const int others = Count(Block(significant, x, y, w) & ~(columns * rows));
  return kind8::OffspringContext(SiblingState(k, pattern), ParentSignificant(x, y, w.level), Group(w.level), others);
}

// A neighbour's sign is +1 when significant, less 2 when also negative.
int CKind8State::SignContext(int x, int y) const {
  const Where w = Locate(x, y);
  const unsigned s = Block(significant, x, y, w);
  const unsigned n = Block(negative, x, y, w);
  return kind8::SignContext(w.band.orientation, Count(s & kWestEast) - 2 * Count(n & kWestEast),
                            Count(s & kNorthSouth) - 2 * Count(n & kNorthSouth));
}

int CKind8State::SetAContext(int x, int y, bool newThisPlane) const {
  const Where w = Locate(x, y);
  return kind8::SetAContext(w.level, Significant(x, y), Count(Block(split, x, y, w) & (kCross | kDiagonals)),
                            newThisPlane);
}

// Bits 0 and 1 of the triple around 2x + 1 are columns 2x and 2x + 1.
int CKind8State::SetBContext(int x, int y, bool newThisPlane) const {
  const unsigned top = significant.Triple(2 * x + 1, 2 * y) & 3u;
  const unsigned bottom = significant.Triple(2 * x + 1, 2 * y + 1) & 3u;
  return kind8::SetBContext(geometry.Level(x, y), Count(top | bottom << 2), newThisPlane, Significant(x, y));
}

int CKind8State::RefineContext(int x, int y, int refinements) const {
  const Where w = Locate(x, y);
  return kind8::RefineContext(refinements, Count(Block(significant, x, y, w) & (kCross | kDiagonals)) > 1,
                              Group(w.level));
}

}  // namespace quarlo
