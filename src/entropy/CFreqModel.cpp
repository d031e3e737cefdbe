// Model construction and rescaling (the rare paths of CFreqModel).
#include "entropy/CFreqModel.h"

namespace quarlo {

bool CFreqModel::Init(int n, int newLimit) {
  assert(n >= 1);
  size = n;
  total = 0;
  counts = std::make_unique<int[]>(static_cast<size_t>(n));  // zero-filled
  for (int i = 0; i < n; ++i) Add(1, i);
  limit = newLimit;
  return true;
}

void CFreqModel::Halve() {
  // Descending order keeps every read exact: Add on symbol i touches only
  // slots at or above i, Frequency(i) reads only slots at or below i.
  for (int i = size - 1; i >= 0; --i) Add(-(Frequency(i) / 2), i);
}

}  // namespace quarlo
