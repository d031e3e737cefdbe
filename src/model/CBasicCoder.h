// One adaptive model over a small alphabet, the part of a basic coder that
// the encoder (CBasicEncoder) and the decoder (CBasicDecoder) share.
#pragma once

#include "model/CFreqModel.h"

namespace quarlo {

class CBasicCoder {
 public:
  CBasicCoder(int n, int limit) : alphabetSize(n) { model.Init(n, limit); }
  virtual ~CBasicCoder() = default;

  // All counts back to 1; the limit stays.
  void ResetModel() { model.Init(alphabetSize, model.limit); }
  int AlphabetSize() const { return alphabetSize; }

  CFreqModel model;  // public: the embedded zero-tree coder edits counts directly

 private:
  int alphabetSize;
};

}  // namespace quarlo
