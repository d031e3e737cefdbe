// PNG images through libpng: any PNG in, 8-bit gray PNG out.
#pragma once

#include <cstdint>
#include <string>

#include "imageio/GrayImage.h"

namespace quarlo {

// Reads an 8- or 16-bit PNG of any colour type. Palette and low-depth gray
// expand to 8 bits, alpha is dropped, and colour becomes luma with the BT.601
// weights 0.299, 0.587, 0.114 (applied to the stored values, no gamma
// conversion). Throws QuarloError naming the file and the problem.
GrayImage ReadPng(const std::string& path);

// Writes width x height bytes as an 8-bit gray PNG. Throws QuarloError
// naming the file when it cannot be written.
void WritePng8(const std::string& path, int width, int height, const uint8_t* bytes);

}  // namespace quarlo
