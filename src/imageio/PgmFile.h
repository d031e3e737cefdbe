// Binary PGM (P5) images: maxval up to 65535 in, 8-bit out.
#pragma once

#include <cstdint>
#include <string>

#include "imageio/GrayImage.h"

namespace quarlo {

// Reads a P5 file: header "P5", width, height and maxval separated by white
// space (with # comments), one white space character, then the samples (one
// byte each for maxval below 256, else two bytes, most significant first).
// Throws QuarloError naming the file and the problem.
GrayImage ReadPgm(const std::string& path);

// Writes width x height bytes as a P5 file with maxval 255. Throws
// QuarloError naming the file when it cannot be written.
void WritePgm8(const std::string& path, int width, int height, const uint8_t* bytes);

}  // namespace quarlo
