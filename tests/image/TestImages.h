// Test helper: deterministic gray images of any size and depth (a smooth
// ramp with a seeded texture), so that every coder has bit planes to code.
#pragma once

#include <string>

#include "quarlo/image.h"

namespace quarlo::test {

Image MakeTestImage(int width, int height, int bitDepth, unsigned seed = 1);

// The image as a binary PGM file (maxval 2^bitDepth - 1).
void WriteTestPgm(const std::string& path, const Image& image);

// The samples of a PNG or PGM file as an Image (its maxval's depth).
Image ReadTestImage(const std::string& path);

}  // namespace quarlo::test
