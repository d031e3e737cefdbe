// A list of kind-8 entries over one array of fixed capacity: appended at the
// end, filtered in place by a walk that also reaches what it appends.
//
// A decoder that can make no more than D decisions never gets past position
// D of a list: a walk reaches an entry only through a decision on each entry
// before it, and a plane ends only once its walk has run to the list's end.
// So the list stores at most D + 1 entries (the last one the walk can stop
// at) and leaves out appends past them, which cannot change what is
// decoded.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace quarlo {

template <class Entry>
class TKind8List final {
  static_assert(std::is_trivially_default_constructible_v<Entry>, "free slots must cost nothing to allocate");

 public:
  enum Verdict { kKeep, kDrop, kStop };

  // The slots stay uninitialised: pages the list never reaches cost nothing.
  TKind8List(size_t capacityIn, uint64_t decisions)
      : capacity(capacityIn), slots(decisions < capacityIn ? static_cast<size_t>(decisions) + 1 : capacityIn) {
    items.reset(new Entry[slots]);
  }

  void Append(const Entry& e) {
    assert(count < capacity);
    if (count == slots) {
      leftOut = true;
      return;
    }
    items[count++] = e;
  }
  size_t Count() const { return count; }
  Entry& operator[](size_t i) {
    assert(i < count);
    return items[i];
  }
  const Entry& operator[](size_t i) const {
    assert(i < count);
    return items[i];
  }

  // Visits every entry in order, those that visit(Entry&) appends included,
  // and keeps or drops each as it says, the kept ones in their order. kStop
  // ends the walk keeping that entry and all after it; Filter then returns
  // true.
  //
  // Before each step, ahead(entry) is shown the entry `distance` places on
  // (while there is one), so that it can start the memory loads that entry
  // will need.
  template <class Visit, class Ahead>
  bool Filter(Visit&& visit, Ahead&& ahead, size_t distance) {
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
      if (i + distance < count) ahead(static_cast<const Entry&>(items[i + distance]));
      const Verdict v = visit(items[i]);
      if (v == kStop) {
        std::copy(items.get() + i, items.get() + count, items.get() + kept);
        count = kept + (count - i);
        return true;
      }
      if (v == kKeep) items[kept++] = items[i];
    }
    // A walk that ran to the end would have visited what was left out.
    assert(!leftOut);
    count = kept;
    return false;
  }

 private:
  std::unique_ptr<Entry[]> items;
  size_t count = 0;
  size_t capacity;
  size_t slots;
  bool leftOut = false;
};

}  // namespace quarlo
