// Padding and cropping around the in-place 2-D transform.
#include "transform/PyramidTransform.h"

#include <cassert>
#include <cstddef>

#include "transform/Dwt2D.h"

namespace quarlo {

std::vector<float> ForwardPyramid(std::span<const float> image, const PyramidGeometry& geometry, float levelShift) {
  const int w = geometry.width;
  const int h = geometry.height;
  const int pw = geometry.paddedWidth;
  const int ph = geometry.paddedHeight;
  assert(image.size() == static_cast<size_t>(w) * static_cast<size_t>(h));
  std::vector<float> plane(static_cast<size_t>(pw) * static_cast<size_t>(ph));
  for (int y = 0; y < ph; ++y) {
    // MirrorIndex returns y itself for y < h, so this one expression serves both image rows and
    // the padding rows below them: with h = 5, row 5 copies row 3.
    const float* source = image.data() + static_cast<ptrdiff_t>(MirrorIndex(y, h)) * w;
    float* target = plane.data() + static_cast<ptrdiff_t>(y) * pw;
    for (int x = 0; x < w; ++x) target[x] = source[x] - levelShift;
    // The padding can be wider than the image, so the mirror may fold back and forth several
    // times; it reads the source row, which holds no padding.
    for (int x = w; x < pw; ++x) target[x] = source[MirrorIndex(x, w)] - levelShift;
  }
  ForwardDwt2D(plane.data(), pw, ph, geometry.levels);
  return plane;
}

std::vector<float> InversePyramid(std::vector<float> pyramid, const PyramidGeometry& geometry, float levelShift) {
  const int w = geometry.width;
  const int h = geometry.height;
  const int pw = geometry.paddedWidth;
  assert(pyramid.size() == static_cast<size_t>(pw) * static_cast<size_t>(geometry.paddedHeight));
  // The whole padded plane is inverted before cropping, because samples near the image's edge also
  // depend on coefficients that lie in the padding.
  InverseDwt2D(pyramid.data(), pw, geometry.paddedHeight, geometry.levels);
  std::vector<float> image(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    // Source rows are pw apart and target rows w apart, which drops the right padding; stopping at
    // h drops the bottom.
    const float* source = pyramid.data() + static_cast<ptrdiff_t>(y) * pw;
    float* target = image.data() + static_cast<ptrdiff_t>(y) * w;
    for (int x = 0; x < w; ++x) target[x] = source[x] + levelShift;
  }
  return image;
}

}  // namespace quarlo
