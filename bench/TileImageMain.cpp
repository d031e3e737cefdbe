// quarlo-tile: a large benchmark photograph from a small one, tiled with every
// other tile mirrored so that no tile edge adds a step the photograph lacks.
#include <charconv>
#include <cstdio>
#include <exception>
#include <string>

#include "imageio/ImageFile.h"

namespace {

using namespace quarlo;

constexpr const char* kUsage = "usage: quarlo-tile IMAGE WIDTH HEIGHT OUT.pgm|OUT.png\n";
// A gray sample plane of 8191 x 8191 is the largest frame the encoder takes.
constexpr int kMaxSide = 8191;

int ParseSide(const char* text) {
  int value = 0;
  const std::string s(text);
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size() || value < 1 || value > kMaxSide) return 0;
  return value;
}

// Index of output position i in a source of n samples repeated forwards and
// backwards: 0 1 .. n-1 n-1 .. 1 0 0 1 ..
int Folded(int i, int n) {
  const int m = i % (2 * n);
  return m < n ? m : 2 * n - 1 - m;
}

GrayImage Tile(const GrayImage& source, int width, int height) {
  GrayImage out;
  out.width = width;
  out.height = height;
  out.samples.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    const float* const row = source.samples.data() + static_cast<size_t>(Folded(y, source.height)) * source.width;
    float* const target = out.samples.data() + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) target[x] = row[Folded(x, source.width)];
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const int width = ParseSide(argv[2]);
  const int height = ParseSide(argv[3]);
  if (width == 0 || height == 0) {
    std::fprintf(stderr, "quarlo-tile: sides must be whole numbers 1 to %d\n%s", kMaxSide, kUsage);
    return 2;
  }
  try {
    GrayImage source = ReadImage(argv[1]);
    ScaleToByteRange(source);
    WriteImage8(argv[4], Tile(source, width, height));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quarlo-tile: %s\n", error.what());
    return 1;
  }
  return 0;
}
