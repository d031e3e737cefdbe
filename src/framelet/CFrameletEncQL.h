// Coder kind 7: the frame's coefficients split into quality layers by their
// place in the coefficient order, each layer one complete framelet zero-tree
// run under its share of the budget.
// Mirror: a layered framelet decoder reading, per layer, the 5-bit exponent
// field and then one EncodeLayer run seen through the same window.
#pragma once

#include <cstdint>
#include <cstdio>

#include "entropy/ArithEncoder.h"
#include "frame/CFrameDWT.h"
#include "framelet/CFrameletEnc.h"
#include "framelet/FrameletLayers.h"

namespace quarlo {

class CFrameletEncQL final : public CFrameletEnc {
 public:
  // consoleIn receives the per-layer progress lines; null prints none.
  CFrameletEncQL(int widthIn, int heightIn, std::FILE* consoleIn = stdout);

  // While Encode runs: the band element when its order lies in the current
  // layer's window, otherwise a cell reading 0, so every inherited pass and
  // test sees only the layer's coefficients.
  float& CoefficientAt(const FrameletPos& pos) override;

  // Codes n layers; bitFractions and coefFractions hold n fractions each (the
  // last layer takes whatever the earlier ones left of both). budget is the
  // byte count of coefficient data. Returns the whole bytes coded.
  uint32_t Encode(CFrameDWT& frameIn, ArithEncoder& encoderIn, int budget, unsigned n, const float* bitFractions,
                  const float* coefFractions);

 private:
  // The bits layer i may spend: its fraction of the budget plus what the
  // previous layer left unspent, or for the last layer all that remains.
  // used is BitsUsed after the layer's exponent field.
  int64_t LayerShare(unsigned i, int budget, const float* bitFractions, uint32_t start, uint32_t used,
                     int64_t carry) const;

  // Returned for hidden coefficients; only 0 is ever written through it.
  // One per coder, so coders on other threads never share it.
  float hidden = 0.0f;

  std::FILE* console;
  unsigned layerCount = 0;
  unsigned layer = 0;
  LayerWindow window;
  const FrameletOrderMap* orderMap = nullptr;  // only during Encode
};

}  // namespace quarlo
