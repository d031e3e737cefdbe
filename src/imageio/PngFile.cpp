// libpng reading with its own transforms (expand, strip alpha) and luma
// conversion here; libpng errors come back through setjmp as QuarloError.
#include "imageio/PngFile.h"

#include <png.h>

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/QuarloError.h"

namespace quarlo {
namespace {

// libpng reports through these callbacks; the error one must not return.
struct PngMessage final {
  char text[200] = "";
};

void OnPngError(png_structp png, png_const_charp message) {
  auto* target = static_cast<PngMessage*>(png_get_error_ptr(png));
  // The text is copied because message may lie in a buffer of libpng's own frames, which the jump
  // discards. Anything past 199 characters is cut.
  std::snprintf(target->text, sizeof target->text, "%s", message);
  // The jump lands at the setjmp in ReadPng or WritePng, and the exception is thrown there. Thrown
  // here, it would have to unwind through libpng's C frames.
  png_longjmp(png, 1);
}

// Warnings are dropped on purpose of this empty function; with a null callback libpng would print
// them to stderr.
void OnPngWarning(png_structp /*png*/, png_const_charp /*message*/) {}

// Owns the libpng structures of a reader or a writer.
template <bool kWriter>
class PngStruct final {
 public:
  // libpng keeps message as its error pointer, so it must outlive this object. info_ is made from
  // png_, which relies on png_ being declared first. A null in either is left for the caller to
  // check.
  explicit PngStruct(PngMessage* message)
      : png_(kWriter ? png_create_write_struct(PNG_LIBPNG_VER_STRING, message, OnPngError, OnPngWarning)
                     : png_create_read_struct(PNG_LIBPNG_VER_STRING, message, OnPngError, OnPngWarning)),
        info_(png_ != nullptr ? png_create_info_struct(png_) : nullptr) {}
  // The destroy calls accept null pointers, so a set that was only half made is released too.
  ~PngStruct() {
    if constexpr (kWriter) {
      png_destroy_write_struct(&png_, &info_);
    } else {
      png_destroy_read_struct(&png_, &info_, nullptr);
    }
  }
  // A copy would destroy the same structures twice.
  PngStruct(const PngStruct&) = delete;
  PngStruct& operator=(const PngStruct&) = delete;

  png_structp png() const { return png_; }
  png_infop info() const { return info_; }

 private:
  png_structp png_;
  png_infop info_;
};
using PngReadStruct = PngStruct<false>;
using PngWriteStruct = PngStruct<true>;

float SampleAt(const png_byte* p, size_t index, bool wide) {
  // 16-bit samples have the high byte first: 0x01 0x02 gives 258.
  return wide ? static_cast<float>((p[2 * index] << 8) | p[2 * index + 1]) : static_cast<float>(p[index]);
}

// One decoded row (1 or 3 channels of 8 or 16 bits) to gray samples.
void RowToGray(const png_byte* row, int width, int channels, bool wide, float* out) {
  for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
    if (channels == 1) {
      out[x] = SampleAt(row, x, wide);
    } else {
      const double r = SampleAt(row, 3 * x, wide);
      const double g = SampleAt(row, 3 * x + 1, wide);
      const double b = SampleAt(row, 3 * x + 2, wide);
      // The weights add up to 1, so the result keeps the input's range. Pure 8-bit red (255, 0, 0)
      // gives 76.245, and the fraction is kept.
      out[x] = static_cast<float>(0.299 * r + 0.587 * g + 0.114 * b);
    }
  }
}

// Deflate packs at most about 1032 bytes into one, so a file smaller than
// its rows' bytes over that ratio cannot hold them: refused before they are
// allocated.
void CheckDataFitsFile(const std::string& path, size_t fileBytes, png_uint_32 width, png_uint_32 height,
                       size_t rowBytes) {
  constexpr uint64_t kDeflateRatio = 1033;
  const uint64_t data = uint64_t{rowBytes} * height;
  // A file of 100 bytes passes for up to 103300 bytes of rows, so a 1000x1000 image of 8-bit gray,
  // which needs 1000000, is refused.
  if (data <= kDeflateRatio * uint64_t{fileBytes}) return;
  throw QuarloError(ErrorKind::kBadInput, path + ": " + std::to_string(width) + "x" + std::to_string(height) +
                                              " needs " + std::to_string(data) +
                                              " bytes of image data, more than a PNG file of " +
                                              std::to_string(fileBytes) + " bytes can hold");
}

}  // namespace

GrayImage ReadPng(std::FILE* file, const std::string& path, size_t fileBytes) {
  PngMessage message;
  // message is declared before the reader and is therefore destroyed after it, as the pointer kept
  // by libpng requires.
  PngReadStruct reader(&message);
  png_structp png = reader.png();
  png_infop info = reader.info();
  if (png == nullptr || info == nullptr)
    throw QuarloError(ErrorKind::kBadInput, path + ": cannot set up the PNG reader");
  GrayImage image;
  // Jumping over the construction or destruction of such objects is undefined, so the vectors are
  // made empty before setjmp and only filled after it.
  std::vector<png_byte> pixels;
  std::vector<png_bytep> rows;
  // Everything that libpng may jump over lives above this line.
  if (setjmp(png_jmpbuf(png))) {
    // Reached by the jump from OnPngError, which has filled message. The throw then releases the
    // vectors and the reader by normal unwinding.
    throw QuarloError(ErrorKind::kBadInput, path + ": not a readable PNG image (" + message.text + ")");
  }
  png_init_io(png, file);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  // A PNG side is at most 2^31 - 1, so the product fits long long and the sides fit the int fields
  // set below.
  if (static_cast<long long>(width) * height > kMaxImagePixels) {
    throw QuarloError(ErrorKind::kBadInput, path + ": " + std::to_string(width) + "x" + std::to_string(height) +
                                                " is more than the " + std::to_string(kMaxImagePixels) +
                                                " pixels an image may have");
  }
  // Read before the transforms are applied, since png_read_update_info changes the colour type in
  // info to that of the converted rows. A palette image counts as colour even if its entries are
  // gray.
  const png_byte colourType = png_get_color_type(png, info);
  image.hadColour = (colourType & PNG_COLOR_MASK_COLOR) != 0;
  image.hadAlpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  png_set_expand(png);  // palette to RGB, gray below 8 bits to 8, tRNS to alpha
  // Without alpha, 1 or 3 channels remain, the two cases RowToGray handles.
  png_set_strip_alpha(png);
  png_set_interlace_handling(png);
  // Channels, depth and row size must be read after this call; before it they describe the stored
  // rows, not the ones png_read_image delivers.
  png_read_update_info(png, info);
  const int channels = png_get_channels(png, info);
  const bool wide = png_get_bit_depth(png, info) == 16;
  const size_t rowBytes = png_get_rowbytes(png, info);
  CheckDataFitsFile(path, fileBytes, width, height, rowBytes);
  pixels.resize(rowBytes * height);
  rows.resize(height);
  // The row pointers are set once pixels has its final size, because a resize could move the
  // buffer under them.
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels.data() + y * rowBytes;
  png_read_image(png, rows.data());
  // Reads on to the end of the PNG, so an error that libpng finds after the pixel data also
  // rejects the image.
  png_read_end(png, nullptr);

  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  // Lower depths were expanded, so a 1-bit gray file comes back as 8 bits with the values 0 and
  // 255.
  image.bitDepth = wide ? 16 : 8;
  image.maxValue = wide ? 65535 : 255;
  image.samples.resize(static_cast<size_t>(width) * height);
  for (png_uint_32 y = 0; y < height; ++y) {
    RowToGray(rows[y], image.width, channels, wide, image.samples.data() + static_cast<size_t>(y) * width);
  }
  return image;
}

void WritePng(std::FILE* file, const std::string& name, int width, int height, int bitDepth, const uint16_t* samples) {
  PngMessage message;
  PngWriteStruct writer(&message);
  png_structp png = writer.png();
  png_infop info = writer.info();
  if (png == nullptr || info == nullptr)
    throw QuarloError(ErrorKind::kOutputFailed, name + ": cannot set up the PNG writer");
  const bool wide = bitDepth > 8;
  const size_t rowBytes = static_cast<size_t>(width) * (wide ? 2 : 1);
  // One buffer serves all rows, as png_write_row is done with it when it returns.
  std::vector<png_byte> row(rowBytes);
  // Everything that libpng may jump over lives above this line.
  if (setjmp(png_jmpbuf(png))) {
    throw QuarloError(ErrorKind::kOutputFailed, name + ": cannot write the PNG image (" + message.text + ")");
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), wide ? 16 : 8,
               PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    const uint16_t* source = samples + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
      if (wide) {
        row[2 * x] = static_cast<png_byte>(source[x] >> 8);
        row[2 * x + 1] = static_cast<png_byte>(source[x] & 0xff);
      } else {
        // Only the low byte is kept, so samples must be at most 255 at depth 8.
        row[x] = static_cast<png_byte>(source[x]);
      }
    }
    png_write_row(png, row.data());
  }
  // Completes the PNG, but bytes may still sit in the stream's buffer; flushing or closing it is
  // up to the caller.
  png_write_end(png, nullptr);
}

}  // namespace quarlo
