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
    return model.size <= 3 ? DecodeSmall() : DecodeLarge();
  }

  // Mirror: CBasicEncoder::EncodeBits. The n (0..32) bits, most significant first.
  uint32_t DecodeBits(int n) {
    uint32_t value = 0;
    for (int k = 0; k < n; ++k) value = (value << 1) | static_cast<uint32_t>(decoder.DecodeBit());
    return value;
  }

 private:
  // Larger models find the symbol from the target, by a division, and are
  // kept out of line so that the small models' path inlines where it runs.
  [[gnu::noinline]] int DecodeLarge() {
    const int total = model.total;
    const int symbol = model.FindSymbol(decoder.Target(total));
    const int through = model.Cumulative(symbol);
    const int below = model.Cumulative(symbol - 1);
    if (symbol > 0 && decoder.IsAmbiguous(model.Cumulative(symbol - 2), below, total)) decoder.NoteAmbiguous();
    decoder.DecodeSymbol(below, through, total);
    model.AddWithRescale(1, symbol);
    return symbol;
  }

  // Two- and three-symbol models (the bit-plane coders') place the code
  // value among their shares' starts, a multiplication each, where larger
  // ones divide for the target first. The same start twice is a share
  // truncated to nothing, whose symbol the code cannot tell from the next.
  int DecodeSmall() {
    const int total = model.total;
    const int32_t offset = decoder.Offset();
    const int32_t first = decoder.ShareStart(model.counts[0], total);
    const int32_t second =
        model.size == 3 ? decoder.ShareStart(model.counts[0] + model.counts[1], total) : decoder.Range();
    int symbol = 0;
    int32_t start = 0;
    int32_t next = first;
    int32_t previous = 0;
    if (offset >= second) {
      symbol = 2;
      start = second;
      next = decoder.Range();
      previous = first;
    } else if (offset >= first) {
      symbol = 1;
      start = first;
      next = second;
    }
    if (symbol > 0 && offset == start && previous == start) decoder.NoteAmbiguous();
    decoder.DecodeStarts(start, next);
    model.AddWithRescale(1, symbol);
    return symbol;
  }

  ArithDecoder& decoder;
};

}  // namespace quarlo
