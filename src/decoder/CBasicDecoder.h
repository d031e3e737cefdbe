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
    const int symbol = FindSymbol(total);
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
  // Two- and three-symbol models (the bit-plane coders') compare the code
  // value with their shares' starts, a multiplication each, where larger
  // ones divide for the target first.
  int FindSymbol(int total) const {
    const int first = model.counts[0];
    if (model.size == 2) return decoder.Below(first, total) ? 0 : 1;
    if (model.size == 3) return decoder.Below(first, total) ? 0 : decoder.Below(first + model.counts[1], total) ? 1 : 2;
    return model.FindSymbol(decoder.Target(total));
  }

  ArithDecoder& decoder;
};

}  // namespace quarlo
