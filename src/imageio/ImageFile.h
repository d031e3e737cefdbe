// Reading any supported image by its contents and writing 8-bit gray by
// the file name's extension.
#pragma once

#include <string>

#include "imageio/GrayImage.h"

namespace quarlo {

// PNG or binary PGM, told apart by the first bytes. Throws QuarloError
// naming the file when it is missing, neither format, or broken.
GrayImage ReadImage(const std::string& path);

// Clips the samples (on the 0..255 scale) to 0..255, rounds them to the
// nearest integer (halves up, NaN to 0) and writes an 8-bit gray PNG (.png) or PGM (.pgm),
// extension case ignored. Throws QuarloError for another extension or a
// failed write.
void WriteImage8(const std::string& path, const GrayImage& image);
// The same into path, of the type the extension of name gives ("-",
// standard output, is PNG): for an output written under another name.
void WriteImage8(const std::string& name, const std::string& path, const GrayImage& image);

}  // namespace quarlo
