// The frame's side of the coefficient file: W x H little-endian floats in the
// dyadic pyramid layout, read in blocks of rows straight into the bands, and
// the check that every value fits the coders' thresholds.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "base/QuarloError.h"
#include "frame/CFrameDWT.h"

namespace quarlo {
namespace {

static_assert(std::endian::native == std::endian::little, "the file's floats are copied as they are");

constexpr size_t kReadBlockBytes = size_t{128} << 10;

class InputFile final {
 public:
  explicit InputFile(int descriptor) : fd(descriptor) {}
  ~InputFile() { close(fd); }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  const int fd;
};

std::string SizeMessage(const std::string& name, uint64_t found, int width, int height) {
  return name + ": " + std::to_string(found) + " bytes, " + std::to_string(width) + " x " + std::to_string(height) +
         " floats need " + std::to_string(uint64_t{4} * static_cast<uint64_t>(width) * static_cast<uint64_t>(height)) +
         " bytes";
}

// Reads exactly `count` bytes unless the file ends first; returns the count read.
size_t ReadFully(const std::string& name, int fd, uint8_t* out, size_t count) {
  size_t done = 0;
  while (done < count) {
    const ssize_t n = read(fd, out + done, count - done);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      throw QuarloError(ErrorKind::kBadInput, name + ": read failed: " + std::strerror(errno));
    }
    done += static_cast<size_t>(n);
  }
  return done;
}

// Index of the first value that is NaN, infinite or of magnitude 2^31 or
// more, or count. Blocks are tested on the bit patterns without the sign
// (NaN and infinity lie above 2^31's), which vectorises; only a block that
// holds such a value is searched one by one.
size_t FirstOutOfRange(const float* values, size_t count) {
  constexpr uint32_t kLimitBits = 0x4f000000u;  // 2^31
  constexpr size_t kBlock = 256;
  for (size_t start = 0; start < count; start += kBlock) {
    const size_t end = std::min(count, start + kBlock);
    uint32_t out = 0;
    for (size_t k = start; k < end; ++k)
      out |= static_cast<uint32_t>((std::bit_cast<uint32_t>(values[k]) & 0x7fffffffu) >= kLimitBits);
    if (out == 0) continue;
    for (size_t k = start; k < end; ++k) {
      if (!(std::fabs(values[k]) < 2147483648.0f)) return k;
    }
  }
  return count;
}

}  // namespace

// File row y crosses, from the finest level inwards: level i's bands 2 and 3
// when y lies in its lower half, else its band 1 on the right, leaving the
// left part to the next coarser level; the coarsest level's band 0 is left
// over. With the accepted geometries every band width is half the part of
// the row it splits, so the bands tile the file.
void CFrameDWT::ScatterRow(const uint8_t* row, uint32_t y) {
  for (unsigned i = 0; i < levelCount; ++i) {
    const int l = static_cast<int>(i);
    const CDWTLevel& lv = Level(l);
    const size_t bandBytes = size_t{4} * lv.width;
    if (y >= lv.height) {
      std::memcpy(Band(l, 2).Row(y - lv.height), row, bandBytes);
      std::memcpy(Band(l, 3).Row(y - lv.height), row + bandBytes, bandBytes);
      return;
    }
    std::memcpy(Band(l, 1).Row(y), row + bandBytes, bandBytes);
  }
  const int coarsest = static_cast<int>(levelCount) - 1;
  std::memcpy(Band(coarsest, 0).Row(y), row, size_t{4} * Level(coarsest).width);
}

void CFrameDWT::LoadCoefficients(const std::string& fileName) {
  // Non-blocking open so that a FIFO is refused by fstat instead of waiting
  // for a writer; it changes nothing for a regular file.
  const int fd = open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw QuarloError(ErrorKind::kBadInput, fileName + ": cannot open: " + std::strerror(errno));
  const InputFile file(fd);
  struct stat info {};
  if (fstat(fd, &info) != 0)
    throw QuarloError(ErrorKind::kBadInput, fileName + ": cannot stat: " + std::strerror(errno));
  if (!S_ISREG(info.st_mode)) throw QuarloError(ErrorKind::kBadInput, fileName + ": is not a regular file");
  const size_t rowBytes = size_t{4} * static_cast<uint32_t>(width);
  const uint64_t needed = uint64_t{rowBytes} * static_cast<uint32_t>(height);
  if (static_cast<uint64_t>(info.st_size) < needed) {
    throw QuarloError(ErrorKind::kBadInput, SizeMessage(fileName, static_cast<uint64_t>(info.st_size), width, height));
  }
  const uint32_t rowsPerBlock = static_cast<uint32_t>(std::max<size_t>(1, kReadBlockBytes / rowBytes));
  const std::unique_ptr<uint8_t[]> block(new uint8_t[rowsPerBlock * rowBytes]);
  for (uint32_t y = 0; y < static_cast<uint32_t>(height); y += rowsPerBlock) {
    const uint32_t count = std::min(rowsPerBlock, static_cast<uint32_t>(height) - y);
    const size_t wanted = count * rowBytes;
    const size_t got = ReadFully(fileName, fd, block.get(), wanted);
    // The file shrank after fstat.
    if (got < wanted)
      throw QuarloError(ErrorKind::kBadInput, SizeMessage(fileName, y * uint64_t{rowBytes} + got, width, height));
    for (uint32_t r = 0; r < count; ++r) ScatterRow(block.get() + r * rowBytes, y + r);
  }
}

void CFrameDWT::LoadCoefficients(const uint8_t* bytes, size_t size) {
  const size_t rowBytes = size_t{4} * static_cast<uint32_t>(width);
  if (size < rowBytes * static_cast<uint32_t>(height)) {
    throw QuarloError(ErrorKind::kBadInput, SizeMessage("coefficient buffer", size, width, height));
  }
  for (uint32_t y = 0; y < static_cast<uint32_t>(height); ++y) ScatterRow(bytes + y * rowBytes, y);
}

// Reports the offending value with the lowest file offset. Within a band the
// first one in raster order is the lowest, so each band stops at its first.
void CFrameDWT::CheckCoefficients() const {
  bool found = false;
  uint64_t worstOffset = 0;
  std::string message;
  for (unsigned i = 0; i < levelCount; ++i) {
    const CDWTLevel& lv = Level(static_cast<int>(i));
    for (int b = (i == levelCount - 1 ? 0 : 1); b < 4; ++b) {
      const BandMatrix& band = Band(static_cast<int>(i), b);
      const float* const values = band.data;
      const size_t count = band.ElementCount();
      const size_t k = FirstOutOfRange(values, count);
      if (k == count) continue;
      const auto x = static_cast<uint32_t>(k % lv.width);
      const auto y = static_cast<uint32_t>(k / lv.width);
      const uint32_t fileColumn = x + ((b & 1) != 0 ? lv.width : 0);
      const uint32_t fileRow = y + ((b & 2) != 0 ? lv.height : 0);
      const uint64_t offset = 4 * (uint64_t{fileRow} * static_cast<uint32_t>(width) + fileColumn);
      if (found && offset >= worstOffset) continue;
      found = true;
      worstOffset = offset;
      char value[32];
      std::snprintf(value, sizeof value, "%.10g", static_cast<double>(values[k]));
      message = "coefficient " + std::string(value) + " at level " + std::to_string(i) + ", band " + std::to_string(b) +
                ", column " + std::to_string(x) + ", row " + std::to_string(y) + " (file column " +
                std::to_string(fileColumn) + ", row " + std::to_string(fileRow) + ", byte offset " +
                std::to_string(offset) + "): coefficients must be finite and below 2^31 in magnitude";
    }
  }
  if (found) throw QuarloError(ErrorKind::kBadInput, message);
}

}  // namespace quarlo
