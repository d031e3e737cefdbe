// Quality layers of the kind-7 coder: windows, shares, carries and the layer
// exponent field around EncodeLayer.
#include "framelet/CFrameletEncQL.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "base/FloorLog2.h"
#include "entropy/CBasicEncoder.h"
#include "format/FrameletLayersFormat.h"
#include "format/ModelParameters.h"

namespace quarlo {
namespace {

// A share past +-2^40 bits limits nothing the 32-bit bit counter can reach;
// bounding it keeps the carries of eight layers far inside int64.
constexpr int64_t kShareBound = int64_t{1} << 40;

}  // namespace

CFrameletEncQL::CFrameletEncQL(int widthIn, int heightIn, std::FILE* consoleIn)
    : CFrameletEnc(widthIn, heightIn), console(consoleIn) {}

float& CFrameletEncQL::CoefficientAt(const FrameletPos& pos) {
  assert(orderMap != nullptr && "coefficients are filtered only while Encode runs");
  assert(hidden == 0.0f);
  // Order 0 (not listed) is never inside a window: lower >= 0.
  if (!window.Contains(orderMap->Lookup(pos))) return hidden;
  return CFrameletEnc::CoefficientAt(pos);
}

int64_t CFrameletEncQL::LayerShare(unsigned i, int budget, const float* bitFractions, uint32_t start, uint32_t used,
                                   int64_t carry) const {
  if (i == layerCount - 1) {
    return static_cast<int64_t>(start) + 8 * static_cast<int64_t>(budget) - static_cast<int64_t>(used);
  }
  // Single-precision product with the budget taken as unsigned, floor in
  // double; 64-bit where the written form keeps only the low 32 bits.
  const float product = bitFractions[i] * static_cast<float>(static_cast<uint32_t>(budget)) * 8.0f;
  const int64_t share = TruncateToInt64(std::floor(static_cast<double>(product)));
  return std::clamp(share, -kShareBound, kShareBound) + carry;
}

uint32_t CFrameletEncQL::Encode(CFrameDWT& frameIn, ArithEncoder& encoderIn, int budget, unsigned n,
                                const float* bitFractions, const float* coefFractions) {
  Attach(frameIn);
  layerCount = n;
  const uint32_t orderTotal = OrderTotal(frameIn, n);
  const uint32_t start = encoderIn.BitsUsed();
  const FrameletOrderMap map = BuildOrderMap(frameIn);
  orderMap = &map;
  CBasicEncoder fieldCoder(encoderIn, kPlainBitsModel);

  window = LayerWindow{};
  int64_t carry = 0;
  for (layer = 0; layer < n; ++layer) {
    window = NextWindow(window, static_cast<int>(layer), static_cast<int>(n), coefFractions, orderTotal);
    // The window's largest value, read from the bands without the filter.
    const int exponent = MagnitudeExponent(WindowMaximum(frameIn, map, window));
    fieldCoder.EncodeBits(static_cast<uint32_t>(exponent), kLayerExponentBits);

    const uint32_t before = encoderIn.BitsUsed();
    const int64_t share = LayerShare(layer, budget, bitFractions, start, before, carry);
    // The line's byte counts are printed in full; the written form's 32-bit
    // values give the same digits whenever they do not wrap.
    if (console != nullptr) {
      std::fprintf(console, "\nQLayer %d: Budget %lld - %lld, Max Threshold %d\n", static_cast<int>(layer),
                   static_cast<long long>(before / 8), static_cast<long long>((before + share) >> 3), 1 << exponent);
    }
    EncodeLayer(frameIn, encoderIn, share >> 3);  // whole bytes, rounded down
    // Unspent bits go to the next layer; an overrun of the last symbol is
    // taken back from it.
    carry = static_cast<int64_t>(before) + share - static_cast<int64_t>(encoderIn.BitsUsed());
  }
  orderMap = nullptr;
  return (encoderIn.BitsUsed() - start) >> 3;
}

}  // namespace quarlo
