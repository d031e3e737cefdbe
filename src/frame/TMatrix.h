// Two-dimensional row-major array whose row and column tables reach Border
// entries past every edge and clamp there, so reads just outside the matrix
// give the nearest edge element without a bounds test.
#pragma once

#include <bit>
#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <type_traits>

#include "base/HugePages.h"
#include "base/QuarloError.h"

namespace quarlo {

template <class T, int Border>
class TMatrix {
  static_assert(std::is_trivially_copyable_v<T>, "elements are moved as raw bytes");
  static_assert(Border >= 0);

 public:
  // Column indices are 16-bit, so no width above this.
  static constexpr uint32_t kMaxWidth = 65536;

  // Elements start as zero: the storage comes from calloc, so a large matrix
  // that nobody touches holds no resident memory.
  TMatrix(uint32_t width, uint32_t height);
  // Reads width x height native (little-endian) elements from the file. A file
  // that cannot be opened leaves an empty 0 x 0 matrix; a short file leaves the
  // unread elements zero.
  TMatrix(const std::string& fileName, uint32_t width, uint32_t height);
  virtual ~TMatrix();
  TMatrix(const TMatrix&) = delete;
  TMatrix& operator=(const TMatrix&) = delete;

  // The element block as raw bytes; 0 (nothing touched) when the capacity is
  // below the block size.
  virtual size_t CopyTo(void* buffer, size_t capacity) const;
  // The elements in one write; true when all of them were written.
  [[nodiscard]] virtual bool WriteTo(std::FILE* file) const;
  // Creates or truncates the file and writes the elements; false when the
  // file cannot be created or fully written.
  [[nodiscard]] virtual bool SaveAs(const std::string& fileName) const;
  // As CopyTo, last element first (the image turned by 180 degrees).
  virtual size_t CopyReversedTo(void* buffer, size_t capacity) const;

  void BuildBorderTables();
  // Becomes a copy of the source, reallocating only the blocks whose size
  // changes.
  void AssignFrom(const TMatrix& source);
  // Writes the source with its top-left element at (column, row) and fills the
  // rest of this matrix by repeating the source's edges.
  void PasteExtended(const TMatrix& source, uint32_t column, uint32_t row);

  // Clamped read, valid for -Border <= x < width + Border and likewise for y.
  const T& At(int x, int y) const {
    assert(x >= -Border && x < static_cast<int>(width) + Border);
    assert(y >= -Border && y < static_cast<int>(height) + Border);
    return rows[Border + y][cols[Border + x]];
  }
  T& At(int x, int y) { return const_cast<T&>(static_cast<const TMatrix&>(*this).At(x, y)); }

  // Direct access for loops that stay inside the matrix.
  T* Row(uint32_t y) {
    assert(y < height);
    return data + static_cast<size_t>(y) * width;
  }
  const T* Row(uint32_t y) const {
    assert(y < height);
    return data + static_cast<size_t>(y) * width;
  }
  size_t ElementCount() const { return static_cast<size_t>(width) * height; }
  size_t ByteSize() const { return ElementCount() * sizeof(T); }

  T* data = nullptr;
  uint32_t width = 0;
  uint32_t height = 0;
  T** rows = nullptr;
  uint16_t* cols = nullptr;
  bool ownsData = true;

 private:
  static T* AllocateElements(size_t count);
  static void CheckSize(uint32_t width, uint32_t height);
  void Allocate();
  void Release();
};

template <class T, int Border>
T* TMatrix<T, Border>::AllocateElements(size_t count) {
  void* const block = std::calloc(count, sizeof(T));
  if (block == nullptr) throw std::bad_alloc();
  AdviseHugePages(block, count * sizeof(T));
  return static_cast<T*>(block);
}

template <class T, int Border>
void TMatrix<T, Border>::CheckSize(uint32_t w, uint32_t h) {
  // The border tables clamp to row height - 1 and column width - 1: both must exist.
  if (w == 0 || h == 0 || w > kMaxWidth) {
    throw QuarloError(ErrorKind::kBadParameters, "matrix size " + std::to_string(w) + " x " + std::to_string(h) +
                                                     ": width must be 1 to " + std::to_string(kMaxWidth) +
                                                     " and height at least 1");
  }
}

// Takes the size from width and height; the blocks are released again if a
// later allocation fails.
template <class T, int Border>
void TMatrix<T, Border>::Allocate() {
  std::unique_ptr<T*[]> rowTable(new T*[height + 2 * static_cast<size_t>(Border)]);
  std::unique_ptr<uint16_t[]> colTable(new uint16_t[width + 2 * static_cast<size_t>(Border)]);
  data = AllocateElements(ElementCount());
  ownsData = true;
  rows = rowTable.release();
  cols = colTable.release();
}

template <class T, int Border>
void TMatrix<T, Border>::Release() {
  if (ownsData) std::free(data);
  delete[] rows;
  delete[] cols;
  data = nullptr;
  rows = nullptr;
  cols = nullptr;
}

template <class T, int Border>
TMatrix<T, Border>::TMatrix(uint32_t w, uint32_t h) : width(w), height(h) {
  CheckSize(w, h);
  Allocate();
  BuildBorderTables();
}

template <class T, int Border>
TMatrix<T, Border>::TMatrix(const std::string& fileName, uint32_t w, uint32_t h) {
  CheckSize(w, h);
  std::FILE* const file = std::fopen(fileName.c_str(), "rb");
  if (file == nullptr) return;
  width = w;
  height = h;
  try {
    Allocate();
  } catch (...) {
    std::fclose(file);
    throw;
  }
  BuildBorderTables();
  static_assert(std::endian::native == std::endian::little, "files hold little-endian values");
  // A short read leaves the zeroed tail as it is.
  const size_t read = std::fread(data, sizeof(T), ElementCount(), file);
  static_cast<void>(read);
  std::fclose(file);
}

template <class T, int Border>
TMatrix<T, Border>::~TMatrix() {
  Release();
}

template <class T, int Border>
size_t TMatrix<T, Border>::CopyTo(void* buffer, size_t capacity) const {
  const size_t bytes = ByteSize();
  if (capacity < bytes) return 0;
  if (bytes != 0) std::memcpy(buffer, data, bytes);
  return bytes;
}

template <class T, int Border>
bool TMatrix<T, Border>::WriteTo(std::FILE* file) const {
  const size_t count = ElementCount();
  return count == 0 || std::fwrite(data, sizeof(T), count, file) == count;
}

template <class T, int Border>
bool TMatrix<T, Border>::SaveAs(const std::string& fileName) const {
  std::FILE* const file = std::fopen(fileName.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = WriteTo(file);
  // Data still buffered is only on disk once the close succeeds.
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}

template <class T, int Border>
size_t TMatrix<T, Border>::CopyReversedTo(void* buffer, size_t capacity) const {
  const size_t bytes = ByteSize();
  if (capacity < bytes) return 0;
  T* const out = static_cast<T*>(buffer);
  const size_t count = ElementCount();
  for (size_t i = 0; i < count; ++i) out[i] = data[count - 1 - i];
  return bytes;
}

template <class T, int Border>
void TMatrix<T, Border>::BuildBorderTables() {
  assert(width >= 1 && height >= 1 && width <= kMaxWidth);
  for (int i = 0; i < Border; ++i) {
    rows[i] = data;
    rows[Border + height + i] = data + static_cast<size_t>(height - 1) * width;
    cols[i] = 0;
    cols[Border + width + i] = static_cast<uint16_t>(width - 1);
  }
  for (uint32_t y = 0; y < height; ++y) rows[Border + y] = data + static_cast<size_t>(y) * width;
  for (uint32_t x = 0; x < width; ++x) cols[Border + x] = static_cast<uint16_t>(x);
}

template <class T, int Border>
void TMatrix<T, Border>::AssignFrom(const TMatrix& source) {
  assert(source.data != nullptr && this != &source);
  if (ElementCount() != source.ElementCount()) {
    T* const block = AllocateElements(source.ElementCount());
    if (ownsData) std::free(data);
    data = block;
    ownsData = true;
  }
  if (width != source.width) {
    uint16_t* const table = new uint16_t[source.width + 2 * static_cast<size_t>(Border)];
    delete[] cols;
    cols = table;
  }
  if (height != source.height) {
    T** const table = new T*[source.height + 2 * static_cast<size_t>(Border)];
    delete[] rows;
    rows = table;
  }
  width = source.width;
  height = source.height;
  BuildBorderTables();
  std::memcpy(data, source.data, ByteSize());
}

template <class T, int Border>
void TMatrix<T, Border>::PasteExtended(const TMatrix& source, uint32_t column, uint32_t row) {
  assert(this != &source);
  const uint32_t sw = source.width;
  const uint32_t sh = source.height;
  if (sw == 0 || sh == 0 || column > width || sw > width - column || row > height || sh > height - row) {
    throw QuarloError(ErrorKind::kBadParameters,
                      "PasteExtended: " + std::to_string(sw) + " x " + std::to_string(sh) + " source at (" +
                          std::to_string(column) + ", " + std::to_string(row) + ") must lie inside the " +
                          std::to_string(width) + " x " + std::to_string(height) + " matrix");
  }
  const size_t rowBytes = static_cast<size_t>(width) * sizeof(T);
  for (uint32_t s = 0; s < sh; ++s) {
    const T* const in = source.Row(s);
    T* const out = Row(row + s);
    for (uint32_t x = 0; x < column; ++x) out[x] = in[0];
    std::memcpy(out + column, in, static_cast<size_t>(sw) * sizeof(T));
    for (uint32_t x = column + sw; x < width; ++x) out[x] = in[sw - 1];
  }
  for (uint32_t y = 0; y < row; ++y) std::memcpy(Row(y), Row(row), rowBytes);
  for (uint32_t y = row + sh; y < height; ++y) std::memcpy(Row(y), Row(row + sh - 1), rowBytes);
}

// The two instances are compiled once, in TMatrix.cpp.
extern template class TMatrix<float, 64>;
extern template class TMatrix<unsigned char, 512>;

}  // namespace quarlo
