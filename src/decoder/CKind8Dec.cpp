// Kind-8 decoding: the decoder side of the traversal and the reconstruction.
#include "decoder/CKind8Dec.h"

#include "decoder/Kind8DecisionDecoder.h"
#include "format/CBinaryModel.h"
#include "geometry/TKind8Coder.h"

namespace quarlo {

namespace {

// Bounds of |v| for M in [m, m + w - 1]: [m - 1/2, m + w - 1/2).
constexpr double kFixedFraction = 0.4;

}  // namespace

class CKind8Dec::Side final {
 public:
  ArithDecoder* decoder = nullptr;  // set while Decode runs
  CDecodeLimit* limit = nullptr;

  bool Stop() const { return limit->Stop(); }
  template <class Model>
  int Significance(Model& m, int /*x*/, int /*y*/, int /*tLog2*/) {
    return DecodeKind8Decision(*decoder, m);
  }
  template <class Model>
  int Sign(Model& m, int /*x*/, int /*y*/) {
    return DecodeKind8Decision(*decoder, m);
  }
  template <class Model>
  int SetA(Model& m, int /*x*/, int /*y*/, int /*tLog2*/) {
    return DecodeKind8Decision(*decoder, m);
  }
  template <class Model>
  int SetB(Model& m, int /*x*/, int /*y*/, int /*tLog2*/) {
    return DecodeKind8Decision(*decoder, m);
  }
  template <class Model>
  int Refinement(Model& m, Kind8Sig& s, int tLog2) {
    const int bit = DecodeKind8Decision(*decoder, m);
    if (bit != 0) s.magnitude += uint32_t{1} << tLog2;
    return bit;
  }
  static uint32_t FoundMagnitude(int /*x*/, int /*y*/, int tLog2) { return uint32_t{1} << tLog2; }
  // The decoder reads nothing that is not in the traversal's own state.
  void PrefetchPoint(int /*x*/, int /*y*/) const {}
  void PrefetchSet(const Kind8Set& /*set*/) const {}
  void PrefetchRefinement(const Kind8Sig& /*sig*/) const {}
};

CKind8Dec::CKind8Dec(const StreamHeader& header, uint64_t reach)
    : geometry(header.width, header.height, header.levels),
      exponent(header.exponent),
      side(std::make_unique<Side>()),
      coder(std::make_unique<TKind8Coder<Side>>(geometry, exponent, *side, reach)) {}

CKind8Dec::~CKind8Dec() = default;

void CKind8Dec::Decode(ArithDecoder& decoder, CDecodeLimit& limit) {
  side->decoder = &decoder;
  side->limit = &limit;
  const bool finished = coder->Run();
  // Unless every plane was decoded, the last test point stopped it.
  decisions = limit.TestPoints() - (finished ? 0 : 1);
  if (finished) limit.AtNaturalEnd();
  side->decoder = nullptr;
  side->limit = nullptr;
}

int CKind8Dec::PlanesCompleted() const { return coder->PlanesCompleted(); }

// Entries found in the plane where decoding stopped, and older ones already
// refined in it, have the plane's width; the other older ones twice that.
uint32_t CKind8Dec::IntervalWidth(size_t i) const {
  const uint32_t t = uint32_t{1} << coder->PlaneLog2();
  return i >= coder->RefineCount() || i < coder->Refined() ? t : 2 * t;
}

int CKind8Dec::BandNumber(int x, int y) const {
  const int l = geometry.Level(x, y);
  return l == 0 ? 0 : 1 + 3 * (l - 1) + geometry.BandOf(x, y).orientation - 1;
}

// Fits each band over its coefficients found at or above the lowest plane
// whose significance decisions were all decoded: above that plane's
// threshold their magnitudes follow the band's slope without a cut.
std::vector<double> CKind8Dec::BandSlopes() const {
  const uint32_t t = uint32_t{1} << coder->PlaneLog2();
  const uint32_t complete = coder->Sorted() ? t : 2 * t;
  std::vector<CLaplacianFit> fits(static_cast<size_t>(1 + 3 * geometry.Levels()), CLaplacianFit(complete - 0.5));
  const TKind8List<Kind8Sig>& lsp = coder->Significant();
  for (size_t i = 0; i < lsp.Count(); ++i) {
    if (lsp[i].magnitude >= complete)
      fits[static_cast<size_t>(BandNumber(lsp[i].x, lsp[i].y))].Add(lsp[i].magnitude, IntervalWidth(i));
  }
  std::vector<double> slopes;
  slopes.reserve(fits.size());
  constexpr uint32_t kFewest = 8;
  for (const CLaplacianFit& f : fits) slopes.push_back(f.Count() < kFewest ? 0.0 : f.Slope());
  return slopes;
}

void CKind8Dec::Reconstruct(CDecodedFrame& out, Kind8Reconstruction rule) const {
  const std::vector<double> slopes = rule == Kind8Reconstruction::kAdaptive ? BandSlopes() : std::vector<double>();
  const TKind8List<Kind8Sig>& lsp = coder->Significant();
  const CKind8State& state = coder->State();
  for (size_t i = 0; i < lsp.Count(); ++i) {
    const Kind8Sig& s = lsp[i];
    const uint32_t w = IntervalWidth(i);
    const double low = s.magnitude - 0.5;
    double fraction = 0.5;
    if (rule == Kind8Reconstruction::kFixed && coder->Refinements(i) == 0) {
      fraction = kFixedFraction;
    } else if (rule == Kind8Reconstruction::kAdaptive) {
      const double lambda = slopes[static_cast<size_t>(BandNumber(s.x, s.y))];
      if (lambda > 0) fraction = LaplacianIntervalFraction(lambda * w);
    }
    const double magnitude = w == 1 ? s.magnitude : low + fraction * w;
    const bool negative = state.Negative(s.x, s.y);
    out[out.IndexOf(s.x, s.y)] = static_cast<float>(negative ? -magnitude : magnitude);
  }
}

}  // namespace quarlo
