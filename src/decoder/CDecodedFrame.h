// The decoder's output: W x H coefficients in the pyramid layout of inp.dat
// (row-major, row 0 first), every coefficient not decoded 0.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace quarlo {

class CDecodedFrame final {
 public:
  // Zero pages from calloc: the frame costs memory only where it is written.
  // Throws std::bad_alloc when it cannot be had.
  CDecodedFrame(int widthIn, int heightIn);

  int Width() const { return width; }
  int Height() const { return height; }
  size_t Size() const { return static_cast<size_t>(width) * static_cast<size_t>(height); }

  // Index of column x, row y of the layout.
  size_t IndexOf(int x, int y) const {
    assert(0 <= x && x < width && 0 <= y && y < height);
    return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
  }
  float& operator[](size_t i) {
    assert(i < Size());
    return values[i];
  }
  float operator[](size_t i) const {
    assert(i < Size());
    return values[i];
  }
  float At(int x, int y) const { return values[IndexOf(x, y)]; }

  // Writes the W x H values as little-endian IEEE-754 floats. Throws
  // QuarloError naming fileName when a write fails.
  void Write(std::FILE* file, const std::string& fileName) const;

 private:
  struct FreeValues {
    void operator()(float* p) const { std::free(p); }
  };

  int width;
  int height;
  std::unique_ptr<float[], FreeValues> values;
};

}  // namespace quarlo
