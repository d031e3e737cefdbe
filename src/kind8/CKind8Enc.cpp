// Kind-8 encoding: the encoder side of the traversal and what it reads.
#include "kind8/CKind8Enc.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <new>

#include "base/Prefetch.h"
#include "format/CBinaryModel.h"
#include "geometry/TKind8Coder.h"
#include "kind8/Kind8DecisionEncoder.h"
#include "kind8/Kind8Frame.h"

namespace quarlo {

namespace {

// Codes the coefficients of a frame as a series of decisions within a byte budget. The constructor
// boils the frame down to two byte tables, the bit width and sign of each coefficient and the
// largest width below each parent, and the second is built from the first. Encode then runs the
// shared traversal, which puts its questions to Side. Side finds the answer in the tables or the
// frame, codes it and hands it back.
uint8_t* ZeroBytes(size_t n) {
  auto* p = static_cast<uint8_t*>(std::calloc(n == 0 ? 1 : n, 1));
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace

// The tables come from calloc, so they must go back through free and not delete[].
void CKind8Enc::FreeBytes::operator()(uint8_t* p) const { std::free(p); }

class CKind8Enc::Side final {
 public:
  // The limit is fixed at the start: with 1003 bits used, 1003 / 8 = 125 whole bytes, and a budget
  // of 50 stops at byte 175.
  Side(const CKind8Enc& coderIn, ArithEncoder& encoderIn, int32_t budget)
      : coder(coderIn), encoder(encoderIn), limit(encoderIn.BitsUsed() / 8u + static_cast<uint32_t>(budget)) {}

  bool Stop() const { return encoder.BitsUsed() / 8u >= limit; }
  template <class Model>
  int Significance(Model& m, int x, int y, int tLog2) {
    // A width above tLog2 means M >= 2^tLog2: M = 5 has width 3 and is significant at tLog2 2 but
    // not at 3.
    return Code(m, (coder.Class(x, y) & kWidthMask) > tLog2);
  }
  template <class Model>
  int Sign(Model& m, int x, int y) {
    return Code(m, (coder.Class(x, y) & kNegative) != 0);
  }
  template <class Model>
  int SetA(Model& m, int x, int y, int tLog2) {
    // HasOffspring must be asked first, as below is only meaningful for points with offspring.
    return Code(m, coder.geometry.HasOffspring(x, y) && coder.Below(x, y) > tLog2);
  }
  template <class Model>
  int SetB(Model& m, int x, int y, int tLog2) {
    int widest = 0;
    // Takes the below entries of the four offspring, so the answer covers what lies under them but
    // not the offspring themselves.
    for (int k = 0; k < 4; ++k) widest = std::max<int>(widest, coder.Below(2 * x + (k & 1), 2 * y + (k >> 1)));
    return Code(m, widest > tLog2);
  }
  // M is read from the frame at the first refinement, where the walk in LSP
  // order lets its load start early; 0 (never an M of a significant
  // coefficient) marks it unread.
  template <class Model>
  int Refinement(Model& m, Kind8Sig& s, int tLog2) {
    if (s.magnitude == 0) s.magnitude = Kind8Magnitude(*Kind8Cell(coder.frame, coder.geometry, s.x, s.y));
    // This is bit tLog2 of M: 13 is binary 1101, giving 1 at tLog2 2 and 0 at 1.
    return Code(m, (s.magnitude >> tLog2) & 1u);
  }
  static uint32_t FoundMagnitude(int /*x*/, int /*y*/, int /*tLog2*/) { return 0; }

  void PrefetchPoint(int x, int y) const { PrefetchLine(&coder.ClassCell(x, y)); }
  void PrefetchSet(const Kind8Set& e) const {
    if (!coder.geometry.HasOffspring(e.x, e.y)) return;
    PrefetchLine(&coder.BelowCell(e.x, e.y));
    // The four offspring entries are consecutive, so one prefetch at the even corner serves SetB.
    if (e.typeB != 0) PrefetchLine(&coder.BelowCell(2 * e.x, 2 * e.y));
  }
  void PrefetchRefinement(const Kind8Sig& s) const {
    if (s.magnitude == 0) PrefetchLine(Kind8Cell(coder.frame, coder.geometry, s.x, s.y));
  }

 private:
  template <class Model>
  int Code(Model& m, bool bit) {
    EncodeKind8Decision(encoder, m, bit ? 1 : 0);
    return bit ? 1 : 0;
  }

  const CKind8Enc& coder;
  ArithEncoder& encoder;
  uint32_t limit;  // unsigned sum, wrapping as kind 1's
};

CKind8Enc::CKind8Enc(const CFrameDWT& frameIn)
    : frame(frameIn),
      geometry(frameIn.width, frameIn.height, static_cast<int>(frameIn.GetLevelCount())),
      exponent(Kind8Exponent(frameIn)),
      classes(ZeroBytes(QuadSize(geometry.Width(), geometry.Height()))),
      below(ZeroBytes(QuadSize(geometry.Width() / 2, geometry.Height() / 2))) {
  ForEachKind8Value(frame, geometry, [this](int x, int y, float v) {
    const auto width = static_cast<uint8_t>(std::bit_width(Kind8Magnitude(v)));
    // M is below 2^31, so its width is at most 31 and leaves the sign bit 0x80 free.
    classes[QuadIndex(x, y, geometry.Width())] = static_cast<uint8_t>(width | (v < 0.0f ? kNegative : 0));
  });
  // Has to follow the loop, because it reads the widths from classes.
  BuildBelow();
}

CKind8Enc::~CKind8Enc() = default;

// Offspring lie right of or below their parent (further along in raster
// order), so a reverse raster walk meets every child before its parent.
void CKind8Enc::BuildBelow() {
  const int halfWidth = geometry.Width() / 2;
  for (int y = geometry.Height() / 2 - 1; y >= 0; --y) {
    for (int x = halfWidth - 1; x >= 0; --x) {
      // Skipped entries keep the 0 that calloc gave them.
      if (!geometry.HasOffspring(x, y)) continue;
      int widest = 0;
      for (int k = 0; k < 4; ++k) {
        const int cx = 2 * x + (k & 1);
        const int cy = 2 * y + (k >> 1);
        widest = std::max(widest, Class(cx, cy) & kWidthMask);
        if (geometry.HasOffspring(cx, cy)) widest = std::max<int>(widest, Below(cx, cy));
      }
      below[QuadIndex(x, y, halfWidth)] = static_cast<uint8_t>(widest);
    }
  }
}

int32_t CKind8Enc::Encode(ArithEncoder& encoder, int32_t budget) {
  const uint32_t start = encoder.BitsUsed() / 8u;
  Side side(*this, encoder, budget);
  TKind8Coder<Side> coder(geometry, exponent, side, TKind8Coder<Side>::kAnyDecisions);
  coder.Run();
  // Both ends are whole bytes: going from 1003 to 1100 bits returns 137 - 125 = 12.
  return static_cast<int32_t>(encoder.BitsUsed() / 8u - start);
}

}  // namespace quarlo
