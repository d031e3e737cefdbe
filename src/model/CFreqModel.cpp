// Model construction and rescaling (the rare paths of CFreqModel).
#include "model/CFreqModel.h"

#include <algorithm>

namespace quarlo {

void CFreqModel::Init(int n, int newLimit) {
  assert(n >= 1);
  if (counts == nullptr || n != size) {
    // Allocate before touching any field: if this throws, the model keeps its
    // old counts, size and total, consistent with each other.
    std::unique_ptr<int[]> fresh(new int[static_cast<size_t>(n)]);
    counts = std::move(fresh);
  }
  std::fill_n(counts.get(), n, 0);
  size = n;
  total = 0;
  for (int i = 0; i < n; ++i) Add(1, i);
  limit = newLimit;
}

void CFreqModel::Halve() {
  // Descending order keeps every read exact: Add on symbol i touches only
  // slots at or above i, Frequency(i) reads only slots at or below i.
  for (int i = size - 1; i >= 0; --i) Add(-(Frequency(i) / 2), i);
}

}  // namespace quarlo
