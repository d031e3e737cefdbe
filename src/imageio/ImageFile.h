// Reading any supported image by its contents, and writing gray PNG or PGM
// chosen by the file name's extension.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "imageio/GrayImage.h"

namespace quarlo {

// The name that stands for standard input or output.
inline constexpr const char* kStandardStream = "-";

// PNG or binary PGM, told apart by the first bytes; path "-" reads standard
// input. Throws QuarloError naming the file (with the system's reason) when
// it cannot be read, is neither format, or is broken.
GrayImage ReadImage(const std::string& path);

// The same from bytes already in memory; name is the file the errors name.
GrayImage ParseImage(std::span<const uint8_t> bytes, const std::string& name);

// Every byte of a file, or of standard input for "-". Throws QuarloError
// naming the file with the system's reason when it cannot be opened ("cannot
// open the <what>") or read.
std::vector<uint8_t> ReadWholeFile(const std::string& path, const char* what);

enum class ImageType { kPng, kPgm };

// By the extension, case ignored: .png or .pgm; "-" is PNG. Throws QuarloError
// for any other name.
ImageType ImageTypeOf(const std::string& path);

// Writes width x height samples of bitDepth bits (1..16): PNG of 8 bits (up
// to 8) or 16, or PGM with maxval 2^bitDepth - 1. Throws QuarloError naming
// name when it cannot be written.
void WriteGrayImage(std::FILE* file, const std::string& name, ImageType type, int width, int height, int bitDepth,
                    const uint16_t* samples);

// Clips the samples (on the 0..255 scale) to 0..255, rounds them to the
// nearest integer (halves up, NaN to 0) and writes an 8-bit gray PNG (.png) or PGM (.pgm),
// extension case ignored. Throws QuarloError for another extension or a
// failed write.
void WriteImage8(const std::string& path, const GrayImage& image);
// The same into an open file, of the type the extension of name gives ("-",
// standard output, is PNG), flushed so that its errors name the image.
void WriteImage8(std::FILE* file, const std::string& name, const GrayImage& image);

}  // namespace quarlo
