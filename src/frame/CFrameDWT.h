// The wavelet coefficient frame: per level four equally sized bands
// (0 approximation, coarsest level only; 1 top-right; 2 bottom-left;
// 3 bottom-right of the pyramid layout). Level 0 is the finest.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame/FrameletOrderEntry.h"
#include "frame/TMatrix.h"

namespace quarlo {

using BandMatrix = TMatrix<float, 64>;

// The size every band of one level has.
class TextFileWriter;

struct CDWTLevel {
  uint32_t width;   // band width of this level, at least 1
  uint32_t height;  // band height of this level, at least 1
};

class CFrameDWT {
 public:
  // All bands start zero. Throws QuarloError for a geometry the coders cannot
  // take: L outside 1..15, W or H outside 1..8191 or not multiples of 2^(L+1).
  CFrameDWT(int width, int height, unsigned levelCount, float mean, int headerTag);
  virtual ~CFrameDWT() = default;
  CFrameDWT(const CFrameDWT&) = delete;
  CFrameDWT& operator=(const CFrameDWT&) = delete;

  // Reads W x H little-endian floats in pyramid layout into the bands.
  // Throws QuarloError naming the file when it cannot be opened, is not a
  // regular readable file, or holds fewer than W x H floats.
  void LoadCoefficients(const std::string& fileName);
  // The same from bytes already in memory (at least W x H x 4 of them).
  void LoadCoefficients(const uint8_t* bytes, size_t size);

  // Throws QuarloError naming the position when a coefficient is NaN,
  // infinite or of magnitude 2^31 or more.
  void CheckCoefficients() const;

  // Text dump, coarsest level first. Throws QuarloError when the file cannot
  // be created or fully written.
  void DumpText(const std::string& fileName, bool rounded, bool allBands) const;
  // The same into a file already open, which it closes.
  void DumpText(TextFileWriter& out, bool rounded, bool allBands) const;

  // Band band (0 approximation, coarsest level only; 1..3 details) of level
  // level (0 finest), all four of a level of that level's size.
  BandMatrix& Band(int level, int band) { return *bands[BandIndex(level, band)]; }
  const BandMatrix& Band(int level, int band) const { return *bands[BandIndex(level, band)]; }
  const CDWTLevel& Level(int level) const {
    assert(0 <= level && static_cast<unsigned>(level) < levelCount);
    return levels[static_cast<size_t>(level)];
  }

  float GetMean() const { return mean; }
  unsigned GetLevelCount() const { return levelCount; }
  float MaxMagnitude() const;
  // The raw elements of every band (bands 0..3 of levels 0..L-1) one after
  // another, skipping a band that does not fit the remaining capacity.
  virtual int32_t CopyTo(void* buffer, int32_t capacity) const;

  // Every coefficient once, in coding order for the layered coders: band 0 of
  // the coarsest level, then bands 1, 2, 3 of each level from the coarsest to
  // the finest, each band in QuadScan order; orders 1, 2, 3, ... Built on
  // first use.
  const std::vector<FrameletOrderEntry>& OrderList() const;

  int width;
  int height;
  float mean;
  unsigned levelCount;
  int headerTag;

 private:
  static int CheckedWidth(int width, int height, unsigned levelCount);
  size_t BandIndex(int level, int band) const {
    assert(0 <= level && static_cast<unsigned>(level) < levelCount && 0 <= band && band < 4);
    return static_cast<size_t>(level) * 4 + static_cast<size_t>(band);
  }
  void BuildLevels();
  // Puts one file row of W little-endian floats into the bands it crosses.
  void ScatterRow(const uint8_t* row, uint32_t y);
  void BuildOrderList() const;

  std::vector<CDWTLevel> levels;                   // index 0 finest
  std::vector<std::unique_ptr<BandMatrix>> bands;  // four per level, level by level
  mutable std::vector<FrameletOrderEntry> orderList;
};

}  // namespace quarlo
