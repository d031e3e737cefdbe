// Coefficient coder of kind 6: layers, bit planes, block flags, decisions,
// refinement and the neighbour pass.
#include "framelet/CFrameletRlcEnc.h"

#include <algorithm>
#include <cassert>
#include <cinttypes>
#include <cmath>
#include <limits>
#include <string>

#include "base/FloorLog2.h"
#include "base/QuarloError.h"
#include "base/RoundedMagnitude.h"
#include "format/FrameletRlcFormat.h"
#include "frame/FrameletOrder.h"
#include "geometry/BlockSlots.h"

namespace quarlo {

namespace {

// trunc(floor(fraction x 8 budget)) with the product formed in single
// precision, as the format defines a layer's share (fractions are never
// negative).
uint64_t LayerShare(float fraction, uint64_t budgetBits) {
  const float product = fraction * static_cast<float>(budgetBits);
  return static_cast<uint64_t>(std::max<int64_t>(0, TruncateToInt64(std::floor(static_cast<double>(product)))));
}

// The run-length coders take 32-bit limits; a limit past the 32-bit bit
// counter's range is never reached either way.

// Threshold 2^e of a layer whose largest value is maximum; e must fit the
// layer's 4-bit field.
int LayerThreshold(int layer, float maximum) {
  if (maximum >= 65536.0f) {
    char message[160];
    std::snprintf(message, sizeof message,
                  "layer %d starts at 2^%d (largest value %.1f): the layer exponent field holds at most 15", layer,
                  std::ilogb(maximum), static_cast<double>(maximum));
    throw QuarloError(ErrorKind::kCannotCode, message);
  }
  return 1 << MagnitudeExponent(maximum);
}

}  // namespace

CFrameletRlcEnc::CFrameletRlcEnc(int widthIn, int heightIn, int layerCountIn, const float* bitFractionsIn,
                                 std::FILE* consoleIn)
    : width(widthIn), height(heightIn), layerCount(layerCountIn), console(consoleIn) {
  // The dialogue accepts 1 to 8 layers; 0 codes nothing.
  assert(layerCount >= 0 && layerCount <= kMaxLayers);
  for (int i = 0; i < layerCount; ++i) {
    assert(bitFractionsIn[i] >= 0.0f);
    bitFractions[i] = bitFractionsIn[i];
  }
}

// Stream of one layer (mirror: the kind-6 coefficient decoder reads the same
// fields in the same order, with models reset at the same points):
//   4 bits   exponent e of the layer's first threshold 2^e, equiprobable
//   per bit plane T = 2^e, ..., 1, until the layer's bit limit:
//     block flags      flagCoder, one per block in scan order, then its flush
//     decisions        coefCoder, every unmarked coefficient of a significant
//                      block, only while T >= 2, then its flush
//     refinement bits  refineModel, bit T of each earlier significant magnitude
//     neighbour signs  signModel, from layer 1 on
unsigned CFrameletRlcEnc::Encode(CFrameDWT& frameIn, ArithEncoder& encoderIn, int budget) {
  assert(budget >= 0);
  if (frameIn.width != width || frameIn.height != height) {
    throw QuarloError(ErrorKind::kCannotCode, "frame " + std::to_string(frameIn.width) + " x " +
                                                  std::to_string(frameIn.height) +
                                                  " given to a kind-6 coder built for " + std::to_string(width) +
                                                  " x " + std::to_string(height));
  }
  const int threshold = static_cast<int>(1u << MagnitudeExponent(frameIn.MaxMagnitude()));
  const uint32_t orderTotal = OrderTotal(frameIn, static_cast<uint32_t>(layerCount));

  CAcPlusRlcEnc flags(encoderIn, kBlockFlagCoder);
  CAcPlusRlcEnc coefs(encoderIn, kDecisionCoder);
  CBasicEncoder refine(encoderIn, kRlcRefinementModel);
  CBasicEncoder sign(encoderIn, kRlcSignModel);
  // The fields refer to the locals only while this call runs, also when it throws.
  struct Unbind {
    CFrameletRlcEnc& self;
    ~Unbind() {
      self.frame = nullptr;
      self.encoder = nullptr;
      self.refineModel = self.signModel = nullptr;
      self.coefCoder = self.flagCoder = nullptr;
      self.ranks.reset();
      self.marks.reset();
    }
  } const unbind{*this};
  frame = &frameIn;
  encoder = &encoderIn;
  flagCoder = &flags;
  coefCoder = &coefs;
  refineModel = &refine;
  signModel = &sign;
  ranks.emplace(frameIn);
  marks.emplace(frameIn);
  scanList.clear();

  startBits = encoderIn.BitsUsed();
  const uint64_t budgetBits = 8 * static_cast<uint64_t>(budget);
  uint64_t base = startBits;
  window = LayerWindow();
  int T = threshold;
  for (int layer = 0; layer < layerCount; ++layer) {
    window = NextWindow(window, layer, layerCount, coefFractions, orderTotal);
    if (layer > 0 && console != nullptr) std::fprintf(console, "\nLast T=%d\n", T);
    BuildScanList();
    T = LayerThreshold(layer, ClassifyEntries());
    refine.EncodeBits(static_cast<uint32_t>(FloorLog2(static_cast<uint32_t>(T))), kRlcLayerExponentBits);
    flags.Reset();
    coefs.Reset();
    refine.ResetModel();
    sign.ResetModel();
    // Cumulative targets: each layer adds its share to the previous limit, not
    // to the bits really used, and the last one ends at the whole budget.
    bitLimit = layer == layerCount - 1 ? startBits + budgetBits : base + LayerShare(bitFractions[layer], budgetBits);
    base = bitLimit;
    flags.SetBitLimit(CoderLimit(bitLimit));
    coefs.SetBitLimit(CoderLimit(bitLimit));
    if (console != nullptr) {
      std::fprintf(console, "\n-- QLayer %d: Max Threshold %d. Start Budget %d End %" PRIu64 " --\n", layer, T,
                   static_cast<int32_t>(encoderIn.BitsUsed()) / 8, bitLimit >> 3);
    }
    T = CodeLayer(layer, T);
  }
  if (console != nullptr) {
    std::fprintf(console, "\nLast T=%d\n\nEncoding DONE budget used(%d) Q=%d\n\n", T,
                 static_cast<int32_t>(encoderIn.BitsUsed()) / 8, layerCount);
  }
  return (encoderIn.BitsUsed() - startBits) >> 3;
}

// Bit planes from T down to 1; a budget stop ends the layer. Returns the
// threshold of the plane that stopped, or 0 after the last plane.
int CFrameletRlcEnc::CodeLayer(int layer, int T) {
  size_t count = 0;  // significant before the current plane
  for (; T != 0; T >>= 1) {
    flagCoder->Reset();
    coefCoder->Reset();
    if (BlockPass(T)) break;
    if (RefinementPass(T, count)) break;
    refineModel->ResetModel();
    if (NeighbourPass(layer)) break;
    signModel->ResetModel();
    count = sigList.size();
  }
  return T;
}

// The scan depends only on the frame's geometry, so one build serves every layer.
void CFrameletRlcEnc::BuildScanList() {
  if (scanList.empty()) {
    scanList.reserve(FrameletOrderCount(*frame));
    slots.emplace(width, height, static_cast<int>(frame->levelCount));
    runs.clear();
    bandSpans.clear();
    slots->Scan([&](const FrameletPos& pos, uint32_t slot) {
      const auto begin = static_cast<uint32_t>(scanList.size());
      maxSlot = std::max(maxSlot, slot);
      if (runs.empty() || runs.back().slot != slot) runs.push_back({begin, slot});
      if (begin == 0 || scanList.back().packed >> FrameletScanEntry::kBandShift !=
                            FrameletScanEntry(pos).packed >> FrameletScanEntry::kBandShift) {
        bandSpans.push_back({begin, ranks->Order(pos)});
      }
      scanList.emplace_back(pos);
    });
    runs.push_back({static_cast<uint32_t>(scanList.size()), 0});
    bandSpans.push_back({static_cast<uint32_t>(scanList.size()), 0});
  }
  // A coefficient is marked at most once, so a layer never finds more
  // significant coefficients than the scan holds: no growth while coding.
  sigList.clear();
  sigList.reserve(std::max<size_t>(10000, scanList.size()));
  blockStates.assign(static_cast<size_t>(maxSlot) + 1, kBlockUnflagged);
}

// The scan holds every position of the coefficient order once, so its
// window entries give the window's largest value.
float CFrameletRlcEnc::ClassifyEntries() {
  entryClasses.resize(scanList.size());
  marks->Clear();
  float maximum = 0.0f;
  for (size_t s = 0; s + 1 < bandSpans.size(); ++s) {
    const uint32_t begin = bandSpans[s].begin;
    const FrameletPos first = scanList[begin].Pos();
    const BandMatrix& band = frame->Band(first.level, first.band);
    const uint32_t orderOffset = bandSpans[s].order - begin;  // modulo 2^32, as the sum below
    for (uint32_t i = begin; i < bandSpans[s + 1].begin; ++i) {
      const float c = band.Row(scanList[i].Y())[scanList[i].X()];
      const bool inWindow = window.Contains(orderOffset + i);
      if (inWindow && c > maximum) maximum = c;
      entryClasses[i] = static_cast<uint8_t>(RoundedWidthFast(c) | (std::signbit(c) ? kNegative : 0u) |
                                             (inWindow ? kInWindow : 0u) | (IsMarked(c) ? kMarked : 0u));
      if (IsMarked(c)) marks->Set(scanList[i].Pos());
    }
  }
  CountBlockMarks();
  return maximum;
}

void CFrameletRlcEnc::CountBlockMarks() {
  blockMarks.assign(blockStates.size(), 0);
  for (size_t r = 0; r + 1 < runs.size(); ++r) {
    const uint8_t* const begin = entryClasses.data() + runs[r].begin;
    const uint8_t* const end = entryClasses.data() + runs[r + 1].begin;
    blockMarks[runs[r].slot] +=
        static_cast<uint16_t>(std::count_if(begin, end, [](uint8_t c) { return (c & kMarked) != 0; }));
  }
}

// Blocks significant since an earlier plane of this layer stay so (one "."
// each); the others restart, and become significant when a coefficient of the
// current window has its rounded magnitude in [T, 2T): its width is T's.
void CFrameletRlcEnc::UpdateBlockStates(int T) {
  for (size_t slot = blockStates.size(); slot-- > 0;) {
    if (blockStates[slot] == kBlockSignificant) {
      if (console != nullptr) std::fputc('.', console);
    } else {
      blockStates[slot] = kBlockUnflagged;
    }
  }
  const auto becoming = static_cast<uint8_t>(kInWindow | ThresholdWidth(T));
  for (size_t r = 0; r + 1 < runs.size(); ++r) {
    uint8_t& state = blockStates[runs[r].slot];
    if (state != kBlockUnflagged) continue;  // already significant
    const uint8_t* const begin = entryClasses.data() + runs[r].begin;
    const uint8_t* const end = entryClasses.data() + runs[r + 1].begin;
    const auto found = [becoming](uint8_t c) { return (c & (kInWindow | kWidthBits)) == becoming; };
    if (std::find_if(begin, end, found) != end) state = kBlockBecoming;
  }
}

bool CFrameletRlcEnc::CodeBlockFlag(uint32_t slot) {
  if (BudgetExhausted()) return true;
  const bool flag = blockStates[slot] != kBlockQuiet;
  if (flag == prevFlag) {
    static_cast<void>(flagCoder->Encode(0));
  } else {
    static_cast<void>(flagCoder->Encode(1));
    prevFlag = flag;
  }
  return false;
}

// Decisions stop before the last bit plane, and a marked coefficient is
// never decided again. Returns 1 or -1 for a significant coefficient, else 0.
int CFrameletRlcEnc::CodeCoefficient(int T, uint32_t i) {
  if (T <= 1) return 0;
  const uint8_t c = entryClasses[i];
  if ((c & kMarked) != 0) return 0;
  if ((c & kWidthBits) < ThresholdWidth(T)) {
    static_cast<void>(coefCoder->Encode(0));
    return 0;
  }
  // A width of 2 or more is a magnitude of at least 1.5: the sign bit is
  // the sign, and the frame is read only when the coefficient is marked.
  const bool negative = (c & kNegative) != 0;
  static_cast<void>(coefCoder->Encode(negative ? 2 : 1));
  return negative ? -1 : 1;
}

// The mark's rounded magnitude is 1, of width 1.
void CFrameletRlcEnc::MarkSignificant(uint32_t i, uint32_t slot) {
  ++blockMarks[slot];
  const FrameletPos pos = scanList[i].Pos();
  marks->Set(pos);
  float& c = Coefficient(pos);
  assert(sigList.size() < sigList.capacity());
  sigList.push_back({pos, std::fabs(c)});
  c = c >= 0 ? SignificanceMark : -SignificanceMark;
  entryClasses[i] = static_cast<uint8_t>((entryClasses[i] & kInWindow) | kMarked | 1u);
}

// Block flags (each block once, at its first entry in scan order), then the
// decisions of every coefficient of the significant blocks, whichever window
// it belongs to.
bool CFrameletRlcEnc::BlockPass(int T) {
  UpdateBlockStates(T);
  prevFlag = true;
  for (size_t r = 0; r + 1 < runs.size(); ++r) {
    const uint32_t slot = runs[r].slot;
    uint8_t& state = blockStates[slot];
    if (state != kBlockUnflagged && state != kBlockBecoming) continue;
    state = state == kBlockBecoming ? kBlockSignificant : kBlockQuiet;
    if (CodeBlockFlag(slot)) return true;
  }
  // A refused flush shows at the next budget test.
  static_cast<void>(flagCoder->Flush());
  for (size_t r = 0; r + 1 < runs.size(); ++r) {
    if (blockStates[runs[r].slot] == kBlockQuiet) continue;
    for (uint32_t i = runs[r].begin; i < runs[r + 1].begin; ++i) {
      if (BudgetExhausted()) return true;
      if (CodeCoefficient(T, i) != 0) MarkSignificant(i, runs[r].slot);
    }
  }
  return coefCoder->Flush();
}

// Bit T of each magnitude found before this plane; the magnitudes stay as
// they are.
bool CFrameletRlcEnc::RefinementPass(int T, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (BudgetExhausted()) return true;
    const auto m = static_cast<uint32_t>(RoundedMagnitude(sigList[i].magnitude));
    refineModel->Encode((m & static_cast<uint32_t>(T)) != 0 ? 1 : 0);
  }
  return false;
}

// From layer 1 on, an unmarked coefficient with at least 7 of its 8
// neighbours marked becomes significant with only its sign coded; marks set
// here count for the entries after it. Layer 0 would need 9 of the 8
// neighbours, so nothing qualifies there. Returns true on a budget stop.
bool CFrameletRlcEnc::NeighbourPass(int layer) {
  if (layer < 1) return false;
  for (size_t r = 0; r + 1 < runs.size(); ++r) {
    const uint32_t slot = runs[r].slot;
    for (uint32_t i = runs[r].begin; i < runs[r + 1].begin && blockMarks[slot] >= kNeighbourBlockMarks; ++i) {
      if ((entryClasses[i] & kMarked) != 0) continue;
      const FrameletPos pos = scanList[i].Pos();
      if (!marks->SevenNeighboursMarked(pos)) continue;
      if (BudgetExhausted()) return true;
      signModel->Encode(Coefficient(pos) < 0 ? 1 : 0);
      MarkSignificant(i, slot);
    }
  }
  return false;
}

}  // namespace quarlo
