// The text dump of the coefficient frame (_temp.in.txt).
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "frame/CFrameDWT.h"
#include "frame/DumpFormatter.h"
#include "frame/TextFileWriter.h"

namespace quarlo {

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
  TextFileWriter out(fileName);
  DumpText(out, rounded, allBands);
}

void CFrameDWT::DumpText(TextFileWriter& out, bool rounded, bool allBands) const {
  constexpr size_t kValueMaxChars = kFixed2MaxChars + 2 * sizeof(AnnotationPiece::text) + kDecimalMaxChars;
  char line[128];
  const int headLength = std::snprintf(line, sizeof line, "L=%d W=%d H=%d Mean=%f\n", static_cast<int>(levelCount),
                                       width, height, static_cast<double>(mean));
  assert(headLength > 0 && static_cast<size_t>(headLength) < sizeof line);
  out.Append(line, static_cast<size_t>(headLength));
  for (unsigned i = levelCount; i-- > 0;) {
    const CDWTLevel& lv = Level(static_cast<int>(i));
    const int firstBand = (i == levelCount - 1 || allBands) ? 0 : 1;
    for (int c = firstBand; c < 4; ++c) {
      const int bandLength = std::snprintf(line, sizeof line, "\nBand %d\n", c);
      out.Append(line, static_cast<size_t>(bandLength));
      const BandMatrix& band = Band(static_cast<int>(i), c);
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
