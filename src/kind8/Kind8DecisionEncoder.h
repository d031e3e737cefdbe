// Codes one kind-8 decision through its model: symbol 0 owns [0, P0()) of
// 2^15, symbol 1 the rest. Mirror: DecodeKind8Decision.
#pragma once

#include "entropy/ArithEncoder.h"
#include "format/CBinaryModel.h"

namespace quarlo {

template <class Model>
void EncodeKind8Decision(ArithEncoder& encoder, Model& model, int bit) {
  const int c0 = model.P0();
  encoder.UpdateRange();
  if (bit != 0) {
    encoder.EncodeSymbol(c0, CBinaryModel::kTotal, CBinaryModel::kTotal);
  } else {
    encoder.EncodeSymbol(0, c0, CBinaryModel::kTotal);
  }
  model.Update(bit);
}

}  // namespace quarlo
