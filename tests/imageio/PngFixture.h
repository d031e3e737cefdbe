// Writes small PNG files of any colour type and depth for the reader tests,
// through libpng's plain write interface.
#pragma once

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

namespace quarlo::testing {

struct PngLayout final {
  int colorType;  // PNG_COLOR_TYPE_*
  int bitDepth;
  int width;
  int height;
  std::vector<png_byte> rows;      // packed rows as libpng stores them
  std::vector<png_color> palette;  // PNG_COLOR_TYPE_PALETTE only
  std::vector<png_byte> paletteAlpha;
};

// Returns false when the file could not be written.
inline bool WritePngFixture(const std::string& path, const PngLayout& layout) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(layout.width), static_cast<png_uint_32>(layout.height),
               layout.bitDepth, layout.colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!layout.palette.empty()) {
    png_set_PLTE(png, info, layout.palette.data(), static_cast<int>(layout.palette.size()));
  }
  if (!layout.paletteAlpha.empty()) {
    png_set_tRNS(png, info, layout.paletteAlpha.data(), static_cast<int>(layout.paletteAlpha.size()), nullptr);
  }
  png_write_info(png, info);
  const size_t rowBytes = layout.rows.size() / static_cast<size_t>(layout.height);
  for (int y = 0; y < layout.height; ++y) {
    png_write_row(png, layout.rows.data() + static_cast<size_t>(y) * rowBytes);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

}  // namespace quarlo::testing
