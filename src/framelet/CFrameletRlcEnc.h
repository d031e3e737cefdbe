// Coefficient coder of kind 6: quality layers of bit planes over rectangular
// blocks of each band, with run-length coded block flags and decisions.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "entropy/ArithEncoder.h"
#include "entropy/CAcPlusRlcEnc.h"
#include "entropy/CBasicEncoder.h"
#include "frame/CFrameDWT.h"
#include "framelet/FrameletLayers.h"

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
  FrameletPos Pos() const {
    return {static_cast<int16_t>(packed & 0x1fffu), static_cast<int16_t>((packed >> 13) & 0x1fffu),
            static_cast<int16_t>((packed >> 26) & 0xfu), static_cast<int16_t>(packed >> 30)};
  }

  uint32_t packed;
};
static_assert(sizeof(FrameletScanEntry) == 4);

class CFrameletRlcEnc final {
 public:
  static constexpr int kMaxLayers = 8;

  // layerCount quality layers (0 to 8); bitFractions[i] is layer i's share of
  // the bit budget. The caller then fills coefFractions[i], layer i's share of
  // the coefficient order, before Encode. Progress lines go to console.
  CFrameletRlcEnc(int width, int height, int layerCount, const float* bitFractions, std::FILE* console = stdout);
  CFrameletRlcEnc(const CFrameletRlcEnc&) = delete;
  CFrameletRlcEnc& operator=(const CFrameletRlcEnc&) = delete;

  // Codes the frame's coefficients under budget bytes (non-negative) and
  // returns the whole bytes coded. Coefficients found significant are
  // overwritten with +-SignificanceMark. Throws QuarloError when the frame is
  // not of the size given at construction, or when a layer's starting
  // exponent does not fit its 4-bit field (the stream is then incomplete).
  unsigned Encode(CFrameDWT& frame, ArithEncoder& encoder, int budget);

  // Block of the coefficient at pos. Every band of every level has room for
  // (h / 4) x (w / 4 + 1) slots, coarsest level first and bands 0 to 3 within
  // a level; blocks are 8 x 16 (w x h) in bands 1 and 2, 16 x 8 in band 3 and
  // 8 x 8 in band 0. A band under 4 rows has no room of its own: its blocks
  // share slots with those of the next band.
  static uint32_t BlockSlot(const CFrameDWT& frame, const FrameletPos& pos);

  // BlockSlot in shifts and one multiply (the block sides are powers of
  // two) from what it needs of one band, worked out once.
  struct BandSlots {
    uint32_t base;       // BandSlotBase
    uint32_t rowBlocks;  // blocks per row of slots
    uint8_t rowShift;    // log2 of the block height
    uint8_t colShift;    // log2 of the block width
  };
  static BandSlots SlotsOf(const CFrameDWT& frame, int level, int band);
  static uint32_t SlotIn(const BandSlots& b, const FrameletPos& pos) {
    return b.base + (static_cast<uint32_t>(pos.y) >> b.rowShift) * b.rowBlocks +
           (static_cast<uint32_t>(pos.x) >> b.colShift);
  }

  float coefFractions[kMaxLayers] = {};

 private:
  // Block states of one bit plane.
  static constexpr uint8_t kQuiet = 0;          // flag 0 coded in this pass
  static constexpr uint8_t kSignificant = 1;    // flag 1 coded in this or an earlier pass of the layer
  static constexpr uint8_t kUnflagged = 0xFE;   // not significant, flag not yet coded
  static constexpr uint8_t kBecoming = 0xFF;    // becomes significant in this pass, flag not yet coded

  static uint32_t BandSlotBase(const CFrameDWT& frame, int level, int band);
  static uint32_t SlotInBand(int band, uint32_t bandWidth, int x, int y);
  uint32_t Slot(const FrameletPos& pos) const {
    return SlotIn(bandSlots[static_cast<size_t>(pos.level) * 4 + static_cast<size_t>(pos.band)], pos);
  }

  int CodeLayer(int layer, int T);
  void BuildScanList();
  void UpdateBlockStates(int T);
  bool BlockPass(int T);
  bool CodeBlockFlag(uint32_t slot);
  int CodeCoefficient(int T, const FrameletPos& pos);
  void MarkSignificant(const FrameletPos& pos);
  bool RefinementPass(int T, size_t count);
  bool NeighbourPass(int layer);
  int SignificantNeighbours(const FrameletPos& pos) const;

  float& Coefficient(const FrameletPos& pos) const {
    return frame->levels[pos.level]->bands[pos.band]->Row(static_cast<uint32_t>(pos.y))[pos.x];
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
  CBasicEncoder* refineModel = nullptr;   // refinement bits, and the 4-bit layer field
  CBasicEncoder* signModel = nullptr;     // signs of the neighbour pass
  CAcPlusRlcEnc* coefCoder = nullptr;     // decisions: 0 insignificant, 1 positive, 2 negative
  CAcPlusRlcEnc* flagCoder = nullptr;     // block flags: 0 same as the previous one, 1 changed
  FrameletOrderMap orderMap;

  std::vector<FrameletSigEntry> sigList;     // significant in this layer, in the order found
  std::vector<FrameletScanEntry> scanList;   // every coded position in scan order
  std::vector<uint8_t> blockStates;          // one per slot 0..maxSlot
  std::vector<BandSlots> bandSlots;          // of each level and band
  uint32_t maxSlot = 0;

  uint32_t startBits = 0;
  // The BitsUsed value at which the current layer stops. 64 bits, so that
  // 8 x budget and the cumulative layer targets cannot wrap.
  uint64_t bitLimit = 0;
  bool prevFlag = true;
  LayerWindow window;
};

}  // namespace quarlo
