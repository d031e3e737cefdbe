// Allocation of the kind-8 bit planes.
#include "geometry/CKind8BitPlane.h"

#include <cstdlib>
#include <new>

namespace quarlo {

// Pairs the plane's calloc with free, since delete[] must not release such memory.
void CKind8BitPlane::FreeBytes::operator()(uint8_t* p) const { std::free(p); }

// Width 10 gives a stride of 4: two bytes of bits and a zero byte on each side.
CKind8BitPlane::CKind8BitPlane(int widthIn, int heightIn)
    : width(widthIn),
      height(heightIn),
      stride(static_cast<size_t>((widthIn + 7) / 8) + 2),
      bytes(static_cast<uint8_t*>(std::calloc(static_cast<size_t>(heightIn + 2) * stride, 1))) {
  if (!bytes) throw std::bad_alloc();
}

}  // namespace quarlo
