// The coefficient frame: geometry, band storage, largest magnitude, raw copy,
// the coefficient order list and the text dump.
#include "frame/CFrameDWT.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/QuarloError.h"
#include "frame/DumpFormatter.h"
#include "frame/LevelGeometry.h"
#include "frame/QuadScan.h"
#include "frame/TextFileWriter.h"

namespace quarlo {
namespace {

constexpr unsigned kMaxLevels = 15;
constexpr int kMaxSide = 8191;

}  // namespace

// Runs before any member is built, so a bad geometry allocates nothing.
int CFrameDWT::CheckedWidth(int w, int h, unsigned l) {
  const std::string geometry = "frame " + std::to_string(w) + " x " + std::to_string(h) +
                               " with " + std::to_string(l) + " levels: ";
  if (l < 1 || l > kMaxLevels)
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
    : width(CheckedWidth(w, h, l)),
      height(h),
      image(static_cast<uint32_t>(w), static_cast<uint32_t>(h)),
      mean(meanValue),
      levelCount(l),
      headerTag(tag) {
  try {
    BuildLevels();
  } catch (...) {
    ReleaseLevels();
    throw;
  }
}

CFrameDWT::~CFrameDWT() { ReleaseLevels(); }

// Undone by ReleaseLevels. The bands, `image` and `work` come zeroed from their
// allocation and are never filled, so they hold no memory until written.
void CFrameDWT::BuildLevels() {
  if (levels != nullptr) return;
  levels = new CDWTLevel*[levelCount]();
  for (unsigned i = 0; i < levelCount; ++i) {
    const uint32_t w = LevelBandSize(static_cast<uint32_t>(width), i);
    const uint32_t h = LevelBandSize(static_cast<uint32_t>(height), i);
    levels[i] = new CDWTLevel{w, h, {nullptr, nullptr, nullptr, nullptr}};
    for (BandMatrix*& band : levels[i]->bands) band = new BandMatrix(w, h);
  }
  // The accepted geometries make the image exactly twice the finest band, so
  // it never needs to be re-laid with edge replication.
  assert(image.width == 2 * levels[0]->width && image.height == 2 * levels[0]->height);
  for (BandMatrix*& matrix : work) matrix = new BandMatrix(image.width >> 1, image.height >> 1);
}

void CFrameDWT::ReleaseLevels() {
  if (levels == nullptr) return;
  for (unsigned i = 0; i < levelCount; ++i) {
    if (levels[i] == nullptr) continue;
    for (BandMatrix* band : levels[i]->bands) delete band;
    delete levels[i];
  }
  delete[] levels;
  levels = nullptr;
  for (BandMatrix*& matrix : work) {
    delete matrix;
    matrix = nullptr;
  }
}

float CFrameDWT::MaxMagnitude() const {
  const BandMatrix& approximation = *levels[levelCount - 1]->bands[0];
  float maximum = std::fabs(approximation.data[0]);
  const auto visit = [&maximum](const BandMatrix& band) {
    const size_t count = band.ElementCount();
    for (size_t k = 0; k < count; ++k) {
      const float magnitude = std::fabs(band.data[k]);
      if (magnitude > maximum) maximum = magnitude;
    }
  };
  visit(approximation);
  for (unsigned i = 0; i < levelCount; ++i) {
    for (int b = 1; b < 4; ++b) visit(*levels[i]->bands[b]);
  }
  return maximum;
}

int32_t CFrameDWT::CopyTo(void* buffer, int32_t capacity) const {
  uint8_t* out = static_cast<uint8_t*>(buffer);
  int32_t remaining = capacity;
  for (unsigned i = 0; i < levelCount && remaining > 0; ++i) {
    for (int b = 0; b < 4 && remaining > 0; ++b) {
      const size_t copied = levels[i]->bands[b]->CopyTo(out, static_cast<size_t>(remaining));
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
  size_t total = 0;
  for (unsigned i = 0; i < levelCount; ++i) total += 3 * levels[i]->bands[1]->ElementCount();
  total += levels[levelCount - 1]->bands[0]->ElementCount();
  orderList.reserve(total);
  uint32_t order = 0;
  const auto scanBand = [&](unsigned level, int band) {
    const CDWTLevel& lv = *levels[level];
    QuadScan(0, 0, static_cast<int>(lv.width) - 1, static_cast<int>(lv.height) - 1,
             [&](int col, int row) {
               const FrameletPos pos{static_cast<int16_t>(col), static_cast<int16_t>(row),
                                     static_cast<int16_t>(level), static_cast<int16_t>(band)};
               orderList.push_back(FrameletOrderEntry{pos, ++order});
               return false;
             });
  };
  scanBand(levelCount - 1, 0);
  for (unsigned level = levelCount; level-- > 0;) {
    for (int band = 1; band < 4; ++band) scanBand(level, band);
  }
  assert(orderList.size() == total);
}

namespace {

// A short piece of the annotation, copied with one fixed-size move; the
// writer's reservation covers the slack.
struct AnnotationPiece {
  char text[16];
  size_t length;
};

// " (level,band," for a band, ".row)" for a row.
AnnotationPiece BandPiece(unsigned level, int band) {
  AnnotationPiece piece{};
  char* p = piece.text;
  *p++ = ' ';
  *p++ = '(';
  p = FormatDecimal(p, level);
  *p++ = ',';
  p = FormatDecimal(p, static_cast<uint32_t>(band));
  *p++ = ',';
  piece.length = static_cast<size_t>(p - piece.text);
  return piece;
}

AnnotationPiece RowPiece(uint32_t row) {
  AnnotationPiece piece{};
  char* p = piece.text;
  *p++ = '.';
  p = FormatDecimal(p, row);
  *p++ = ')';
  piece.length = static_cast<size_t>(p - piece.text);
  return piece;
}

char* PutPiece(char* out, const AnnotationPiece& piece) {
  std::memcpy(out, piece.text, sizeof piece.text);
  return out + piece.length;
}

}  // namespace

// Lines per band row: "%9.2f (%d,%d,%d.%d)" per value by default, "%9.2f "
// of floor(v + 0.5) when rounded, then "\n".
void CFrameDWT::DumpText(const std::string& fileName, bool rounded, bool allBands) const {
  constexpr size_t kValueMaxChars = kFixed2MaxChars + 2 * sizeof(AnnotationPiece::text) + kDecimalMaxChars;
  TextFileWriter out(fileName);
  char line[128];
  const int headLength = std::snprintf(line, sizeof line, "L=%d W=%d H=%d Mean=%f\n",
                                       static_cast<int>(levelCount), width, height,
                                       static_cast<double>(mean));
  assert(headLength > 0 && static_cast<size_t>(headLength) < sizeof line);
  out.Append(line, static_cast<size_t>(headLength));
  for (unsigned i = levelCount; i-- > 0;) {
    const CDWTLevel& lv = *levels[i];
    const int firstBand = (i == levelCount - 1 || allBands) ? 0 : 1;
    for (int c = firstBand; c < 4; ++c) {
      const int bandLength = std::snprintf(line, sizeof line, "\nBand %d\n", c);
      out.Append(line, static_cast<size_t>(bandLength));
      const BandMatrix& band = *lv.bands[c];
      const AnnotationPiece bandPiece = BandPiece(i, c);
      for (uint32_t y = 0; y < lv.height; ++y) {
        const float* const row = band.Row(y);
        const AnnotationPiece rowPiece = RowPiece(y);
        for (uint32_t x = 0; x < lv.width; ++x) {
          char* p = out.Reserve(kValueMaxChars);
          if (rounded) {
            // floor(v + 0.5) of a float is again a float: exact below 2^24,
            // v itself above.
            const double whole = std::floor(static_cast<double>(row[x]) + 0.5);
            p = FormatFixed2(p, static_cast<float>(whole));
            *p++ = ' ';
          } else {
            p = FormatFixed2(p, row[x]);
            p = PutPiece(p, bandPiece);
            p = FormatDecimal(p, x);
            p = PutPiece(p, rowPiece);
          }
          out.Commit(p);
        }
        out.Append("\n", 1);
      }
    }
  }
  out.Close();
}

}  // namespace quarlo
