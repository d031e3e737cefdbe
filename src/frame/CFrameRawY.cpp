// The 8-bit luminance frame; everything but its constructor is the matrix's.
#include "frame/CFrameRawY.h"

namespace quarlo {

CFrameRawY::CFrameRawY(uint32_t w, uint32_t h) : TMatrix(w, h) {}

}  // namespace quarlo
