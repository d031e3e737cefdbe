// A list over one array allocated once at its full capacity: entries are
// appended at the end, and a sweep drops entries in place and sees those
// appended while it runs.
#pragma once

#include <cassert>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace quarlo {

template <class Entry>
class CZtList final {
  static_assert(std::is_trivially_default_constructible_v<Entry>, "free slots must cost nothing to allocate");

 public:
  // Slots at and beyond count are free by the invariant, so they are left
  // uninitialised: untouched pages of a large list cost no memory.
  explicit CZtList(uint32_t capacityIn) : items(new Entry[capacityIn]), capacity(capacityIn) {}

  void Append(const Entry& e) {
    assert(count < capacity);
    items[count++] = e;
  }

  void Clear() { count = 0; }

  // What a sweep's visitor does with the entry it was shown.
  enum class Sweep { kKeep, kDrop, kStop };

  // Visits every entry in order, those appended meanwhile included, and
  // closes the gaps of the dropped ones as it goes: the entries and order of
  // a linked list walked the same way, kept in one array. visit(Entry&)
  // returns a Sweep; on kStop the current entry and all after it stay and
  // SweepAhead returns true. ahead(const Entry&) is shown the entry
  // `distance` places ahead before each step (0: the current one) and must
  // not change the list.
  template <class Ahead, class Visit>
  bool SweepAhead(uint32_t distance, Ahead&& ahead, Visit&& visit) {
    uint32_t kept = 0;
    for (uint32_t i = 0; i < count; ++i) {
      if (i + distance < count) ahead(static_cast<const Entry&>(items[i + distance]));
      const Sweep step = visit(items[i]);
      if (step == Sweep::kStop) {
        for (uint32_t j = i; j < count; ++j) items[kept++] = items[j];
        count = kept;
        return true;
      }
      if (step == Sweep::kKeep) items[kept++] = items[i];
    }
    count = kept;
    return false;
  }

  uint32_t Count() const { return count; }
  // The entries in order.
  Entry* begin() { return items.get(); }
  Entry* end() { return items.get() + count; }
  const Entry* begin() const { return items.get(); }
  const Entry* end() const { return items.get() + count; }
  uint32_t Capacity() const { return capacity; }
  Entry& operator[](uint32_t i) {
    assert(i < count);
    return items[i];
  }
  const Entry& operator[](uint32_t i) const {
    assert(i < count);
    return items[i];
  }

 private:
  std::unique_ptr<Entry[]> items;
  uint32_t count = 0;
  uint32_t capacity;
};

}  // namespace quarlo
