// Starting the load of a cache line ahead of its use.
#pragma once

namespace quarlo {

// The empty asm statement, which counts as an effect, keeps the prefetch:
// GCC holds a function that only prefetches to have no effects, and drops
// the calls to it that it has not inlined by then.
inline void PrefetchLine(const void* p) {
  __builtin_prefetch(p);
  asm volatile("" : : "r"(p));
}

}  // namespace quarlo
