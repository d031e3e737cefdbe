// An 8-bit luminance frame: a bordered matrix of samples with a wide border.
#pragma once

#include <cstdint>

#include "frame/TMatrix.h"

namespace quarlo {

class CFrameRawY final : public TMatrix<unsigned char, 512> {
 public:
  CFrameRawY(uint32_t width, uint32_t height);
};

}  // namespace quarlo
