// Asks the kernel to back a large block with huge pages where it can: the
// coders reach across tens of megabytes at random, and with 4 KiB pages
// nearly every such load also misses the address translation cache. Only a
// hint; pages nobody touches still cost nothing.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace quarlo {

inline void AdviseHugePages(void* block, size_t bytes) {
  constexpr size_t kHuge = size_t{2} << 20;
  if (bytes < 2 * kHuge) return;
  // The whole huge pages inside the block: madvise takes page-aligned ranges.
  const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + kHuge - 1) & ~(kHuge - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(kHuge - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

}  // namespace quarlo
