// Decoder of coder kind 6, the block framelet coder with run-length coded
// flags and decisions, as far as the stream carries what decoding needs:
//  - every layer's starting threshold is in its 4-bit field;
//  - where a layer ends depends on its bit limit: the last layer's is the
//    whole budget, exactly known when the budget is; an earlier layer's adds
//    its bit percentage of the budget to the previous limit, and the header
//    holds that percentage only as a whole number, which gives a limit the
//    layer certainly reaches. Decoding goes on past a layer only when it ran
//    through all its bit planes, so that the next layer's start is known;
//  - without the budget nothing past the header is certain: the run-length
//    coders' refusals, which end a layer, cannot be placed.
// Mirror of CFrameletRlcEnc: BlockPass <- BlockPass, CodeBlockFlag <-
// CodeBlockFlag, CodeCoefficient <- CodeCoefficient, RefinementPass <-
// RefinementPass, NeighbourPass <- NeighbourPass.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "decoder/ArithDecoder.h"
#include "decoder/CAcPlusRlcDec.h"
#include "decoder/CBasicDecoder.h"
#include "decoder/CDecodeLimit.h"
#include "decoder/CDecodedFrame.h"
#include "decoder/RlcSig.h"
#include "decoder/StreamHeader.h"
#include "frame/FrameletOrderEntry.h"
#include "geometry/BlockSlots.h"
#include "geometry/PyramidLayout.h"

namespace quarlo {

class CFrameletRlcDec final {
 public:
  explicit CFrameletRlcDec(const StreamHeader& headerIn);

  // Decodes the layers into out. Returns the note for standard error: empty
  // when decoding went as far as the stream holds, otherwise where and why
  // it stopped.
  std::string Decode(ArithDecoder& decoder, CDecodeLimit& limit, const std::optional<int64_t>& budget,
                     CDecodedFrame& out);

  int PlanesCompleted() const { return planesCompleted; }

 private:
  struct ScanEntry {
    FrameletPos pos;
    uint32_t index;  // in the decoded frame
    uint32_t slot;   // block
  };

 public:
  // What decoding holds per coefficient at most: its mark and bound, and a
  // block state.
  static constexpr uint64_t kBytesPerCoefficient = 1 + 4 + 1;
  // Per entry of the layer's significant list, which holds no more
  // coefficients than the stream has symbols.
  static constexpr uint64_t kBytesPerSignificant = sizeof(RlcSig);
  // Per coefficient, when the scan is listed.
  static constexpr uint64_t kBytesPerScanEntry = sizeof(ScanEntry);
  // Whether the scan of n coefficients is listed, for speed: only when
  // the symbols the stream holds could visit them all anyway. Otherwise it
  // is walked afresh in each pass, so that a few bytes claiming a large
  // frame cost no list of it.
  static constexpr bool ListsScan(uint64_t n, uint64_t reachableSymbols) { return n <= reachableSymbols; }

 private:
  // Ways a layer ends.
  enum class LayerEnd { kComplete, kBudget, kStopped };

  void BeginScan();
  // The encoder's scan, one entry at a time, until visit returns true;
  // returns whether it did.
  template <class Visit>
  bool Walk(Visit&& visit) const {
    if (!scanList.empty()) {
      for (const ScanEntry& e : scanList) {
        if (visit(e)) return true;
      }
      return false;
    }
    return slots.ScanUntil([&](const FrameletPos& pos, uint32_t slot) {
      return visit(ScanEntry{pos, LayoutIndex(header.width, header.height, pos), slot});
    });
  }
  LayerEnd DecodeLayer(int layer, int tLog2);
  // Each returns true when the layer ends (budget, or a stop of the limit).
  [[nodiscard]] bool BlockPass(int tLog2);
  [[nodiscard]] bool DecodeBlockFlag(uint8_t& state);
  [[nodiscard]] bool DecodeCoefficients(int tLog2);
  [[nodiscard]] bool RefinementPass(size_t count);
  [[nodiscard]] bool NeighbourPass(int layer, int tLog2);
  int SignificantNeighbours(const ScanEntry& e) const;
  void MarkSignificant(const ScanEntry& e, uint32_t lower, int tLog2, bool negative);
  // The run-length decoders' answer, as the layer sees it: true when it ends.
  [[nodiscard]] bool Ends(RlcStatus status);

  const StreamHeader header;
  const BlockSlots slots;
  std::vector<ScanEntry> scanList;  // empty unless ListsScan
  std::vector<uint8_t> blockStates;
  std::vector<RlcSig> sigList;  // significant in the current layer, in order
  struct FreeBytes {
    void operator()(void* p) const { std::free(p); }
  };
  std::unique_ptr<uint8_t[], FreeBytes> marked;  // per coefficient: coded as significant
  std::unique_ptr<uint32_t[], FreeBytes> below;  // per coefficient: M < below (0: no bound yet)

  // Set while Decode runs.
  ArithDecoder* decoder = nullptr;
  CDecodeLimit* limit = nullptr;
  CAcPlusRlcDec* flagCoder = nullptr;
  CAcPlusRlcDec* coefCoder = nullptr;
  CBasicDecoder* refineModel = nullptr;
  CBasicDecoder* signModel = nullptr;
  bool prevFlag = true;
  bool refused = false;  // the layer's limit refused a step: a budget end
  int planesCompleted = 0;
};

}  // namespace quarlo
