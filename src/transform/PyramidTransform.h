// From an image plane to the padded coefficient pyramid and back: level
// shift, symmetric padding and the 2-D wavelet transform.
#pragma once

#include <span>
#include <vector>

#include "transform/PyramidGeometry.h"

namespace quarlo {

// image holds geometry.width x geometry.height samples, row-major. Subtracts
// levelShift (half the sample range, 128 for 8-bit samples), extends the plane to the padded size by whole-sample
// symmetric extension and transforms it. Returns paddedWidth x paddedHeight coefficients in pyramid layout. Inverted by
// InversePyramid.
std::vector<float> ForwardPyramid(std::span<const float> image, const PyramidGeometry& geometry, float levelShift);

// pyramid holds paddedWidth x paddedHeight coefficients (consumed as the
// work plane). Inverts the transform, crops to width x height and adds
// levelShift back; the samples are neither clipped nor rounded.
std::vector<float> InversePyramid(std::vector<float> pyramid, const PyramidGeometry& geometry, float levelShift);

}  // namespace quarlo
