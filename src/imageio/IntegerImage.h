// A read image as the public API codes it: integer samples of its depth.
#pragma once

#include "imageio/GrayImage.h"
#include "quarlo/image.h"

namespace quarlo {

// The samples (luma, for a colour file) clipped to 0..maxValue and rounded
// to the nearest integer, at the image's bit depth.
Image ToIntegerImage(const GrayImage& gray);

}  // namespace quarlo
