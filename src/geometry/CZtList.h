// A list over one array allocated once at its full capacity: entries are
// appended at the end and removed in place; a walk sees entries appended
// while it runs.
#pragma once

#include <cassert>
#include <cstdint>
#include <memory>
#include <type_traits>

#include "geometry/ZtListEntry.h"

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

  // Marks a live slot removed, then trims removed slots off the tail so that
  // the last slot below count is always live.
  void Remove(Entry& e) {
    assert(&e >= items.get() && &e < items.get() + capacity);
    if (count == 0 || e.level == kZtRemoved) return;
    e.level = kZtRemoved;
    while (count > 0 && items[count - 1].level == kZtRemoved) --count;
  }

  void Clear() { count = 0; }

  // Visits the live slots in order; visit(Entry&) returns true to stop, and
  // then Walk returns true. count is read again at every step, so entries
  // appended by the visitor are reached in the same walk and a tail trim
  // behind the current slot ends it.
  template <class Visit>
  bool Walk(Visit&& visit) {
    const auto none = [](const Entry&) {};
    return WalkAhead(0, none, 0, none, visit);
  }

  // The same walk, shown the slots far and near places ahead of the current
  // one (while they are below count, removed ones included) before each
  // step: lets a visitor start the memory loads of the entries it will
  // reach soon. The look-ahead functions must not change the list.
  template <class Far, class Near, class Visit>
  bool WalkAhead(uint32_t far, Far&& farAhead, uint32_t near, Near&& nearAhead, Visit&& visit) {
    for (uint32_t i = 0; i < count; ++i) {
      if (far != 0 && i + far < count) farAhead(static_cast<const Entry&>(items[i + far]));
      if (near != 0 && i + near < count) nearAhead(static_cast<const Entry&>(items[i + near]));
      if (items[i].level == kZtRemoved) continue;
      if (visit(items[i])) return true;
    }
    return false;
  }

  // What a sweep's visitor does with the entry it was shown.
  enum class Sweep { kKeep, kDrop, kStop };

  // Visits every entry in order, those appended meanwhile included, and
  // closes the gaps of the dropped ones as it goes: the entries and order of
  // a Walk that removes what is dropped, with no removed slots left for
  // later walks. Entries are never marked removed. visit(Entry&) returns a
  // Sweep; on kStop the current entry and all after it stay and SweepAhead
  // returns true. ahead(const Entry&) is shown the entry `distance` places
  // ahead before each step and must not change the list.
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
  // The slots below count in order (removed ones included).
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
