// The coefficient frame: geometry, band storage, largest magnitude, raw copy
// and the coefficient order list.
#include "frame/CFrameDWT.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>

#include "base/QuarloError.h"
#include "format/StreamHeaderFields.h"
#include "frame/FrameletOrder.h"
#include "frame/LevelGeometry.h"
#include "frame/QuadScan.h"

namespace quarlo {

// Runs before any member is built, so a bad geometry allocates nothing.
int CFrameDWT::CheckedWidth(int w, int h, unsigned l) {
  const std::string geometry =
      "frame " + std::to_string(w) + " x " + std::to_string(h) + " with " + std::to_string(l) + " levels: ";
  if (l < 1 || l > static_cast<unsigned>(kMaxLevels))
    throw QuarloError(ErrorKind::kBadParameters, geometry + "the level count must be 1 to 15");
  if (w < 1 || w > kMaxSide || h < 1 || h > kMaxSide) {
    throw QuarloError(ErrorKind::kBadParameters, geometry + "width and height must be 1 to 8191");
  }
  const int64_t step = int64_t{1} << (l + 1);
  if (w % step != 0 || h % step != 0) {
    throw QuarloError(ErrorKind::kBadParameters,
                      geometry + "width and height must be multiples of 2^(L+1) = " + std::to_string(step));
  }
  return w;
}

CFrameDWT::CFrameDWT(int w, int h, unsigned l, float meanValue, int tag)
    : width(CheckedWidth(w, h, l)), height(h), mean(meanValue), levelCount(l), headerTag(tag) {
  BuildLevels();
}

// The bands come zeroed from their allocation, so they hold no memory until
// written.
void CFrameDWT::BuildLevels() {
  levels.reserve(levelCount);
  bands.reserve(size_t{4} * levelCount);
  for (unsigned i = 0; i < levelCount; ++i) {
    const uint32_t w = LevelBandSize(static_cast<uint32_t>(width), i);
    const uint32_t h = LevelBandSize(static_cast<uint32_t>(height), i);
    levels.push_back({w, h});
    for (int b = 0; b < 4; ++b) bands.push_back(std::make_unique<BandMatrix>(w, h));
  }
  // The accepted geometries make the frame exactly twice the finest band, so
  // the bands tile the coefficient file.
  assert(static_cast<uint32_t>(width) == 2 * levels[0].width && static_cast<uint32_t>(height) == 2 * levels[0].height);
}

// On the bit patterns with the sign cleared, which order non-NaN magnitudes
// as the floats do: a loop the compiler can vectorise. NaN (a pattern above
// infinity's) never wins a comparison, as with floats; a NaN first value is
// the answer, since nothing compares greater than it.
float CFrameDWT::MaxMagnitude() const {
  constexpr uint32_t kInfinity = 0x7f800000u;
  const BandMatrix& approximation = Band(static_cast<int>(levelCount) - 1, 0);
  const float first = std::fabs(approximation.data[0]);
  if (std::isnan(first)) return first;
  auto maximum = std::bit_cast<uint32_t>(first);
  const auto visit = [&maximum](const BandMatrix& band) {
    const size_t count = band.ElementCount();
    const float* const values = band.data;
    uint32_t m = maximum;
    for (size_t k = 0; k < count; ++k) {
      const uint32_t u = std::bit_cast<uint32_t>(values[k]) & 0x7fffffffu;
      m = std::max(m, u <= kInfinity ? u : 0u);
    }
    maximum = m;
  };
  visit(approximation);
  for (unsigned i = 0; i < levelCount; ++i) {
    for (int b = 1; b < 4; ++b) visit(Band(static_cast<int>(i), b));
  }
  return std::bit_cast<float>(maximum);
}

int32_t CFrameDWT::CopyTo(void* buffer, int32_t capacity) const {
  auto* out = static_cast<uint8_t*>(buffer);
  int32_t remaining = capacity;
  for (unsigned i = 0; i < levelCount && remaining > 0; ++i) {
    for (int b = 0; b < 4 && remaining > 0; ++b) {
      const size_t copied = Band(static_cast<int>(i), b).CopyTo(out, static_cast<size_t>(remaining));
      out += copied;
      remaining -= static_cast<int32_t>(copied);
    }
  }
  return capacity - remaining;
}

const std::vector<FrameletOrderEntry>& CFrameDWT::OrderList() const {
  if (orderList.empty()) BuildOrderList();
  return orderList;
}

void CFrameDWT::BuildOrderList() const {
  orderList.reserve(FrameletOrderCount(*this));
  uint32_t order = 0;
  ForEachInFrameletOrder(*this, [&](const FrameletPos& pos) { orderList.push_back(FrameletOrderEntry{pos, ++order}); });
  assert(orderList.size() == FrameletOrderCount(*this));
}

}  // namespace quarlo
