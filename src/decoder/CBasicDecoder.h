// One adaptive model over a small alphabet, decoding from a shared
// ArithDecoder. Mirror of CBasicEncoder: same CFreqModel, same adaptation.
#pragma once

#include <cstdint>

#include "decoder/ArithDecoder.h"
#include "format/ModelParameters.h"
#include "model/CBasicCoder.h"

namespace quarlo {

class CBasicDecoder final : public CBasicCoder {
 public:
  CBasicDecoder(ArithDecoder& decoderIn, int n, int limit) : CBasicCoder(n, limit), decoder(decoderIn) {}
  CBasicDecoder(ArithDecoder& decoderIn, const ModelParameters& p)
      : CBasicDecoder(decoderIn, p.alphabetSize, p.rescaleLimit) {}

  // Mirror: CBasicEncoder::Encode. Decodes with the counts as they stand, then
  // adapts. An ambiguous decision (see ArithDecoder::IsAmbiguous) is noted on
  // the arithmetic decoder; the symbol returned is then the upper candidate.
  int Decode() {
    decoder.UpdateRange();
    const int total = model.total;
    const int symbol = model.FindSymbol(decoder.Target(total));
    const int through = model.Cumulative(symbol);
    const int below = model.Cumulative(symbol - 1);
    if (symbol > 0 && decoder.IsAmbiguous(model.Cumulative(symbol - 2), below, total)) decoder.NoteAmbiguous();
    decoder.DecodeSymbol(below, through, total);
    model.AddWithRescale(1, symbol);
    return symbol;
  }

  // Mirror: CBasicEncoder::EncodeBits. The n (0..32) bits, most significant first.
  uint32_t DecodeBits(int n) {
    uint32_t value = 0;
    for (int k = 0; k < n; ++k) value = (value << 1) | static_cast<uint32_t>(decoder.DecodeBit());
    return value;
  }

 private:
  ArithDecoder& decoder;
};

}  // namespace quarlo
