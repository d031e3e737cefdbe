// One adaptive model over a small alphabet, coding into a shared ArithEncoder.
// Mirror: CBasicDecoder (decoder library).
#pragma once

#include <cstdint>

#include "entropy/ArithEncoder.h"
#include "format/ModelParameters.h"
#include "model/CBasicCoder.h"

namespace quarlo {

class CBasicEncoder final : public CBasicCoder {
 public:
  CBasicEncoder(ArithEncoder& encoderIn, int n, int limit) : CBasicCoder(n, limit), encoder(encoderIn) {}
  CBasicEncoder(ArithEncoder& encoderIn, const ModelParameters& p)
      : CBasicEncoder(encoderIn, p.alphabetSize, p.rescaleLimit) {}

  // Codes symbol with the counts as they stand, then adapts.
  void Encode(int symbol) {
    encoder.UpdateRange();
    const CFreqModel::Share share = model.ShareOf(symbol);
    encoder.EncodeSymbol(share.below, share.through, model.total);
    model.AddWithRescale(1, symbol);
  }

  // The low n bits of value, most significant first, at probability one half.
  void EncodeBits(uint32_t value, int n) {
    for (int k = n - 1; k >= 0; --k) encoder.EncodeBit((value >> k) & 1u);
  }

 private:
  ArithEncoder& encoder;
};

}  // namespace quarlo
