// Reads one kind-8 decision through its model. Mirror: EncodeKind8Decision.
// Both shares are non-empty (P0 in [2, 2^15 - 2] of a range above 2^14), so
// no decision is ambiguous.
#pragma once

#include "decoder/ArithDecoder.h"
#include "format/CBinaryModel.h"

namespace quarlo {

// Always inlined into the traversal: as a call, which GCC made of it, the
// estimate went through memory on its way to the decoder, and decoding took
// about 4 % longer.
template <class Model>
[[gnu::always_inline]] inline int DecodeKind8Decision(ArithDecoder& decoder, Model& model) {
  const int c0 = model.P0();
  decoder.UpdateRange();
  const int bit = decoder.Target(CBinaryModel::kTotal) >= c0 ? 1 : 0;
  if (bit != 0) {
    decoder.DecodeSymbol(c0, CBinaryModel::kTotal, CBinaryModel::kTotal);
  } else {
    decoder.DecodeSymbol(0, c0, CBinaryModel::kTotal);
  }
  model.Update(bit);
  return bit;
}

}  // namespace quarlo
