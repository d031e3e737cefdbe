// Coefficient coder of kind 6: quality layers of bit planes over rectangular
// blocks of each band, with run-length coded block flags and decisions.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "entropy/ArithEncoder.h"
#include "entropy/CAcPlusRlcEnc.h"
#include "entropy/CBasicEncoder.h"
#include "format/StreamHeaderFields.h"
#include "frame/CFrameDWT.h"
#include "frame/FrameletOrder.h"
#include "framelet/FrameletLayers.h"
#include "framelet/FrameletMarkMap.h"
#include "geometry/BlockSlots.h"

namespace quarlo {

// A coefficient coded as significant keeps only its sign in the frame: it then
// holds +-SignificanceMark, and an absolute value exactly equal to the mark
// identifies it in later bit planes and layers.
inline constexpr float SignificanceMark = 0.6969f;
static_assert(std::bit_cast<uint32_t>(SignificanceMark) == 0x3F32680Au, "the mark is part of the format");

// |v| == SignificanceMark, compared on the bits without the sign.
inline bool IsMarked(float v) {
  return (std::bit_cast<uint32_t>(v) & 0x7FFFFFFFu) == std::bit_cast<uint32_t>(SignificanceMark);
}

// A coded position in four bytes: 13 bits column, 13 bits row, 4 bits
// level, 2 bits band. The scan holds one per coefficient, so the block a
// position belongs to is worked out from it rather than stored.
struct FrameletScanEntry {
  FrameletScanEntry() = default;
  explicit FrameletScanEntry(const FrameletPos& p)
      : packed(static_cast<uint32_t>(p.x) | static_cast<uint32_t>(p.y) << 13 | static_cast<uint32_t>(p.level) << 26 |
               static_cast<uint32_t>(p.band) << 30) {}
  uint32_t X() const { return packed & 0x1fffu; }
  uint32_t Y() const { return (packed >> 13) & 0x1fffu; }
  // Entries of one band agree above this bit.
  static constexpr int kBandShift = 26;
  FrameletPos Pos() const {
    return {static_cast<int16_t>(packed & 0x1fffu), static_cast<int16_t>((packed >> 13) & 0x1fffu),
            static_cast<int16_t>((packed >> 26) & 0xfu), static_cast<int16_t>(packed >> 30)};
  }

  uint32_t packed;
};
static_assert(sizeof(FrameletScanEntry) == 4);

class CFrameletRlcEnc final {
 public:
  // layerCount quality layers (0 to 8); bitFractions[i] is layer i's share of
  // the bit budget. The caller then fills coefFractions[i], layer i's share of
  // the coefficient order, before Encode. Progress lines go to console
  // (none when it is null).
  CFrameletRlcEnc(int width, int height, int layerCount, const float* bitFractions, std::FILE* console = stdout);
  CFrameletRlcEnc(const CFrameletRlcEnc&) = delete;
  CFrameletRlcEnc& operator=(const CFrameletRlcEnc&) = delete;

  // Codes the frame's coefficients under budget bytes (non-negative) and
  // returns the whole bytes coded. Coefficients found significant are
  // overwritten with +-SignificanceMark. Throws QuarloError when the frame is
  // not of the size given at construction, or when a layer's starting
  // exponent does not fit its 4-bit field (the stream is then incomplete).
  unsigned Encode(CFrameDWT& frame, ArithEncoder& encoder, int budget);

  float coefFractions[kMaxLayers] = {};

 private:
  int CodeLayer(int layer, int T);
  void BuildScanList();
  void UpdateBlockStates(int T);
  [[nodiscard]] bool BlockPass(int T);
  [[nodiscard]] bool CodeBlockFlag(uint32_t slot);
  // Sets entryClasses and blockMarks for the layer's window; returns the
  // window's largest value (as WindowMaximum).
  float ClassifyEntries();
  void CountBlockMarks();
  int CodeCoefficient(int T, uint32_t i);
  void MarkSignificant(uint32_t i, uint32_t slot);
  [[nodiscard]] bool RefinementPass(int T, size_t count);
  [[nodiscard]] bool NeighbourPass(int layer);

  float& Coefficient(const FrameletPos& pos) const {
    return frame->Band(pos.level, pos.band).Row(static_cast<uint32_t>(pos.y))[pos.x];
  }
  bool BudgetExhausted() const { return encoder->BitsUsed() >= bitLimit; }

  int width;
  int height;
  int layerCount;
  float bitFractions[kMaxLayers] = {};
  std::FILE* console;

  // Set while Encode runs; the coders are locals of Encode.
  CFrameDWT* frame = nullptr;
  ArithEncoder* encoder = nullptr;
  CBasicEncoder* refineModel = nullptr;     // refinement bits, and the 4-bit layer field
  CBasicEncoder* signModel = nullptr;       // signs of the neighbour pass
  CAcPlusRlcEnc* coefCoder = nullptr;       // decisions: 0 insignificant, 1 positive, 2 negative
  CAcPlusRlcEnc* flagCoder = nullptr;       // block flags: 0 same as the previous one, 1 changed
  std::optional<FrameletOrderRanks> ranks;  // of the frame, while Encode runs
  std::optional<FrameletMarkMap> marks;     // the frame's marks, kept as entryClasses

  std::vector<FrameletSigEntry> sigList;    // significant in this layer, in the order found
  std::vector<FrameletScanEntry> scanList;  // every coded position in scan order
  // The scan cut where the block changes: run i is scanList[runs[i].begin]
  // up to runs[i + 1].begin, all of block runs[i].slot; a last run of no
  // entries marks the end. The passes take a block's state once a run.
  struct ScanRun {
    uint32_t begin;
    uint32_t slot;
  };
  std::vector<ScanRun> runs;
  // The scan cut where the band changes. A band's part of the scan and of
  // the coefficient order are the same quad-split scan, so entry i of span
  // s has order spans[s].order + (i - spans[s].begin); a last span of no
  // entries marks the end.
  struct BandSpan {
    uint32_t begin;
    uint32_t order;
  };
  std::vector<BandSpan> bandSpans;
  // Per scan entry, so that the passes read the frame only for what they
  // code: the bit width of the rounded magnitude (RoundedWidth, at most 31
  // below 2^31), the sign bit, whether the entry lies in the layer's window
  // and whether it is marked. Set as a layer starts; MarkSignificant keeps it
  // with the frame.
  static constexpr uint8_t kWidthBits = 0x1f;
  static constexpr uint8_t kNegative = 0x20;
  static constexpr uint8_t kInWindow = 0x40;
  static constexpr uint8_t kMarked = 0x80;
  std::vector<uint8_t> entryClasses;
  // Marked coefficients per slot, kept with the frame. Only a band's right
  // and bottom edges cut a block, so a position with all eight neighbours in
  // its band lies in a part of its block at least 2 x 2, which holds 3 of
  // them: 7 marked neighbours need 2 marks in the slot (a slot two bands
  // share only counts more), and the neighbour pass skips slots with fewer.
  static constexpr uint16_t kNeighbourBlockMarks = 2;
  std::vector<uint16_t> blockMarks;
  std::vector<uint8_t> blockStates;  // one per slot 0..maxSlot
  std::optional<BlockSlots> slots;   // of the frame, with the scan
  uint32_t maxSlot = 0;

  uint32_t startBits = 0;
  // The BitsUsed value at which the current layer stops. 64 bits, so that
  // 8 x budget and the cumulative layer targets cannot wrap.
  uint64_t bitLimit = 0;
  bool prevFlag = true;
  LayerWindow window;
};

}  // namespace quarlo
