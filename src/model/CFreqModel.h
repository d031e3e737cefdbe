// Adaptive frequency counts of a small alphabet in a Fenwick tree.
// Slot 0 holds symbol 0's count alone; slots 1..n-1 are a one-based Fenwick
// tree over symbols 1..n-1, so Cumulative(i) = counts[0] + prefix(i).
#pragma once

#include <bit>
#include <cassert>
#include <memory>

namespace quarlo {

struct CFreqModel {
  // (Re)builds the model with every count 1. Throws std::bad_alloc when the
  // counts cannot be allocated, so no model is ever left without counts.
  // Reuses the counts when n is unchanged.
  void Init(int n, int newLimit);

  // Sum of the counts of symbols 0..i; 0 for i < 0.
  int Cumulative(int i) const {
    if (i < 0) return 0;
    assert(i < size);
    int s = counts[0];
    for (int j = i; j > 0; j &= j - 1) s += counts[j];
    return s;
  }

  // The share [below, through) = [Cumulative(i - 1), Cumulative(i)) of
  // symbol i; two- and three-symbol models (the bit-plane coders') read it
  // straight from their slots.
  struct Share {
    int below;
    int through;
  };
  Share ShareOf(int i) const {
    assert(0 <= i && i < size);
    if (size == 2) return i == 0 ? Share{0, counts[0]} : Share{counts[0], total};
    if (size == 3) {
      const int lower = counts[0] + counts[1];  // through symbol 1
      return i == 0 ? Share{0, counts[0]} : i == 1 ? Share{counts[0], lower} : Share{lower, total};
    }
    return {Cumulative(i - 1), Cumulative(i)};
  }

  int Frequency(int i) const {
    assert(0 <= i && i < size);
    int f = counts[i];
    if (i == 0) return f;
    const int parent = i & (i - 1);
    for (int j = i - 1; j != parent; j &= j - 1) f -= counts[j];
    return f;
  }

  // The symbol whose share [Cumulative(i - 1), Cumulative(i)) holds target
  // (0 <= target < total): the decoder's inverse of the two queries above.
  // Symbols with a count of 0 are never found.
  int FindSymbol(int target) const {
    assert(0 <= target && target < total);
    if (target < counts[0]) return 0;
    int rest = target - counts[0];
    int pos = 0;  // Fenwick descent: largest pos with prefix(pos) <= rest
    for (int step = TopStep(); step > 0; step >>= 1) {
      if (pos + step < size && counts[pos + step] <= rest) {
        pos += step;
        rest -= counts[pos];
      }
    }
    return pos + 1;
  }

  // Adds delta to symbol i's count; never rescales.
  void Add(int delta, int i) {
    assert(0 <= i && i < size);
    if (i == 0) {
      counts[0] += delta;
    } else {
      for (int j = i; j < size; j += j & -j) counts[j] += delta;
    }
    total += delta;
  }

  // Halves every count, rounding up, so a count of 1 stays 1.
  void Halve();

  // Halves first when total has grown past limit (strict test), then adds.
  void AddWithRescale(int delta, int i) {
    if (total > limit) Halve();
    Add(delta, i);
  }

  // Largest power of two within the tree slots 1..size-1: the first step of
  // the Fenwick descent.
  int TopStep() const { return static_cast<int>(std::bit_floor(static_cast<unsigned>(size - 1))); }

  int size = 0;
  std::unique_ptr<int[]> counts;
  int total = 0;
  int limit = 0;
};

}  // namespace quarlo
