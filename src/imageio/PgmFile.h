// Binary PGM (P5) images: maxval up to 65535 in and out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "imageio/GrayImage.h"

namespace quarlo {

// Reads a P5 image from file: header "P5", width, height and maxval separated
// by white space (with # comments), one white space character, then the
// samples (one byte each for maxval below 256, else two bytes, most
// significant first). A header claiming more samples than the fileBytes of
// the file hold is refused before they are allocated. Throws QuarloError
// naming path and the problem.
GrayImage ReadPgm(std::FILE* file, const std::string& path, size_t fileBytes);

// Writes width x height samples (each at most maxValue, 1..65535) as a P5
// image. Throws QuarloError naming name when it cannot be written.
void WritePgm(std::FILE* file, const std::string& name, int width, int height, int maxValue, const uint16_t* samples);

}  // namespace quarlo
