// quarlo-tile: a large benchmark photograph from a small one, tiled with every
// other tile mirrored so that no tile edge adds a step the photograph lacks;
// or, from several, a mosaic of 512 x 512 cells, each a different part of
// one of them (tiled the same way inside the cell), so that the frame holds
// as many different scenes as it has cells.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "imageio/ImageFile.h"

namespace {

using namespace quarlo;

constexpr const char* kUsage = "usage: quarlo-tile IMAGE [IMAGE...] WIDTH HEIGHT OUT.pgm|OUT.png\n";
constexpr int kCell = 512;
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

GrayImage Blank(int width, int height) {
  GrayImage out;
  out.width = width;
  out.height = height;
  out.samples.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  return out;
}

// Fills the w x h rectangle at (x0, y0) of out with source, tiled from the
// source position (sx, sy) on.
void Fill(GrayImage& out, const GrayImage& source, int x0, int y0, int w, int h, int sx, int sy) {
  for (int y = 0; y < h; ++y) {
    const float* const row = source.samples.data() + static_cast<size_t>(Folded(sy + y, source.height)) * source.width;
    float* const target = out.samples.data() + static_cast<size_t>(y0 + y) * out.width + x0;
    for (int x = 0; x < w; ++x) target[x] = row[Folded(sx + x, source.width)];
  }
}

GrayImage Tile(const GrayImage& source, int width, int height) {
  GrayImage out = Blank(width, height);
  Fill(out, source, 0, 0, width, height, 0, 0);
  return out;
}

// Cell (i, j) shows source (i + 2 j) mod n from a position that moves from
// cell to cell.
GrayImage Mosaic(const std::vector<GrayImage>& sources, int width, int height) {
  GrayImage out = Blank(width, height);
  const int n = static_cast<int>(sources.size());
  for (int j = 0; j * kCell < height; ++j) {
    for (int i = 0; i * kCell < width; ++i) {
      const GrayImage& source = sources[static_cast<size_t>((i + 2 * j) % n)];
      Fill(out, source, i * kCell, j * kCell, std::min(kCell, width - i * kCell), std::min(kCell, height - j * kCell),
           (i * 131 + j * 71) % source.width, (i * 37 + j * 113) % source.height);
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const int width = ParseSide(argv[argc - 3]);
  const int height = ParseSide(argv[argc - 2]);
  if (width == 0 || height == 0) {
    std::fprintf(stderr, "quarlo-tile: sides must be whole numbers 1 to %d\n%s", kMaxSide, kUsage);
    return 2;
  }
  try {
    std::vector<GrayImage> sources;
    for (int k = 1; k < argc - 3; ++k) {
      sources.push_back(ReadImage(argv[k]));
      ScaleToByteRange(sources.back());
    }
    WriteImage8(argv[argc - 1], sources.size() == 1 ? Tile(sources[0], width, height) : Mosaic(sources, width, height));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quarlo-tile: %s\n", error.what());
    return 1;
  }
  return 0;
}
