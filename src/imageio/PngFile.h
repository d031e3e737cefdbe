// PNG images through libpng: any PNG in, 8- or 16-bit gray PNG out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "imageio/GrayImage.h"

namespace quarlo {

// Reads an 8- or 16-bit PNG of any colour type from file. Palette and
// low-depth gray expand to 8 bits, alpha is dropped, and colour becomes luma
// with the BT.601 weights 0.299, 0.587, 0.114 (applied to the stored values,
// no gamma conversion); hadColour and hadAlpha say which happened. A header
// claiming more image data than fileBytes of PNG can hold is refused before
// the rows are allocated. Throws QuarloError naming path and the problem.
GrayImage ReadPng(std::FILE* file, const std::string& path, size_t fileBytes);

// Writes width x height samples as a gray PNG of bitDepth 8 or 16. Throws
// QuarloError naming name when it cannot be written.
void WritePng(std::FILE* file, const std::string& name, int width, int height, int bitDepth, const uint16_t* samples);

}  // namespace quarlo
