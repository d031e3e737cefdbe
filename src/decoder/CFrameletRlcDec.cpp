// Kind 6 decoding: layers of block flags, decisions, refinement and the
// neighbour pass.
#include "decoder/CFrameletRlcDec.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "format/FrameletRlcFormat.h"

namespace quarlo {

namespace {

// An earlier layer's share: its bit fraction of 8 x budget, the product in
// single precision, floored. From the whole percentage of the header it is a
// share the layer has at least.
uint64_t WholePercentShare(int percent, uint64_t budgetBits) {
  const float product = static_cast<float>(percent) / 100.0f * static_cast<float>(budgetBits);
  return static_cast<uint64_t>(std::max(0.0, std::floor(static_cast<double>(product))));
}

}  // namespace

CFrameletRlcDec::CFrameletRlcDec(const StreamHeader& headerIn)
    : header(headerIn), slots(headerIn.width, headerIn.height, headerIn.levels) {
  const size_t n = static_cast<size_t>(header.width) * static_cast<size_t>(header.height);
  marked.reset(static_cast<uint8_t*>(std::calloc(n, 1)));
  below.reset(static_cast<uint32_t*>(std::calloc(n, sizeof(uint32_t))));
  if (!marked || !below) throw std::bad_alloc();
}

// The block states, the scan list when ListsScan allows it, and room in the
// significant list for as many entries as the symbols left in the stream
// can mark: a hostile header's frame costs what its data reach.
void CFrameletRlcDec::BeginScan() {
  const size_t n = static_cast<size_t>(header.width) * static_cast<size_t>(header.height);
  const uint64_t reach = limit->ReachableSymbols();
  const bool listed = ListsScan(n, reach);
  // Reserved whole, so that neither list is ever held twice while growing.
  if (listed) scanList.reserve(n);
  sigList.reserve(static_cast<size_t>(std::min<uint64_t>(n, reach)));
  uint32_t maxSlot = 0;
  slots.Scan([&](const FrameletPos& pos, uint32_t slot) {
    maxSlot = std::max(maxSlot, slot);
    if (listed) scanList.push_back({pos, LayoutIndex(header.width, header.height, pos), slot});
  });
  blockStates.resize(size_t{maxSlot} + 1);
}

std::string CFrameletRlcDec::Decode(ArithDecoder& decoderIn, CDecodeLimit& limitIn,
                                    const std::optional<int64_t>& budget, CDecodedFrame& out) {
  if (!budget) {
    return "kind 6: where its layers end depends on the budget, which the stream does not carry; "
           "nothing past the header was decoded (give --budget)";
  }
  decoder = &decoderIn;
  limit = &limitIn;
  const uint32_t startBits = decoderIn.BitsUsed();
  CAcPlusRlcDec flags(decoderIn, kBlockFlagCoder);
  CAcPlusRlcDec coefs(decoderIn, kDecisionCoder);
  CBasicDecoder refine(decoderIn, kRlcRefinementModel);
  CBasicDecoder sign(decoderIn, kRlcSignModel);
  flagCoder = &flags;
  coefCoder = &coefs;
  refineModel = &refine;
  signModel = &sign;
  const uint64_t budgetBits = 8 * static_cast<uint64_t>(*budget);
  uint64_t base = startBits;
  for (int layer = 0; layer < header.layerCount; ++layer) {
    const bool last = layer == header.layerCount - 1;
    const int tLog2 = static_cast<int>(refine.DecodeBits(kRlcLayerExponentBits));
    if (!limit->SymbolTrusted()) return "";
    // A layer starts from its largest value, never above the frame's largest
    // magnitude.
    if (tLog2 > header.exponent &&
        limit->Contradiction("layer " + std::to_string(layer) + " starts at 2^" + std::to_string(tLog2) +
                             ", above the frame's first threshold 2^" + std::to_string(header.exponent))) {
      return "";
    }
    // Built once layer 0's first symbols are read and consistent.
    if (blockStates.empty()) BeginScan();
    // An earlier layer's limit adds its share to the previous limit; with
    // the whole percentage it is a limit the layer certainly reaches.
    const uint64_t bitLimit =
        last ? startBits + budgetBits : base + WholePercentShare(header.bitShares[layer], budgetBits);
    base = bitLimit;
    flags.SetBitLimit(CoderLimit(bitLimit));
    coefs.SetBitLimit(CoderLimit(bitLimit));
    limit->BeginRun(bitLimit, 0, last, !last, false);
    refine.ResetModel();
    sign.ResetModel();
    const LayerEnd end = DecodeLayer(layer, tLog2);
    for (const RlcSig& s : sigList) out[s.index] = s.Value();
    if (end == LayerEnd::kComplete) continue;
    if (limit->StopReason() == CDecodeLimit::Reason::kAmbiguous) {
      return "stopped in layer " + std::to_string(layer) + " at coder bit " + std::to_string(decoderIn.BitsUsed()) +
             ": the run-length coder's next decision is ambiguous (its share was truncated to one code value)";
    }
    if (last || limit->StopReason() == CDecodeLimit::Reason::kCutData) return "";
    return "stopped in layer " + std::to_string(layer) + " of " + std::to_string(header.layerCount) + " at coder bit " +
           std::to_string(decoderIn.BitsUsed()) +
           ", where it may end: its bit share is known "
           "only as the whole percentage " +
           std::to_string(header.bitShares[layer]) + " %, so where layer " + std::to_string(layer + 1) +
           " starts is unknown";
  }
  limit->AtNaturalEnd();
  return "";
}

CFrameletRlcDec::LayerEnd CFrameletRlcDec::DecodeLayer(int layer, int startLog2) {
  sigList.clear();
  std::fill(blockStates.begin(), blockStates.end(), kBlockUnflagged);
  refused = false;
  size_t count = 0;
  for (int tLog2 = startLog2;; --tLog2) {
    flagCoder->Reset();
    coefCoder->Reset();
    if (BlockPass(tLog2) || RefinementPass(count)) break;
    refineModel->ResetModel();
    if (NeighbourPass(layer, tLog2)) break;
    signModel->ResetModel();
    count = sigList.size();
    ++planesCompleted;
    if (tLog2 == 0) return LayerEnd::kComplete;
  }
  return refused ? LayerEnd::kBudget : LayerEnd::kStopped;
}

bool CFrameletRlcDec::Ends(RlcStatus status) {
  if (status == RlcStatus::kDecoded) return !limit->SymbolTrusted();
  // Once a step is refused the bits used are past the limit: nothing more of
  // the layer is coded. A step the stream cannot decide ends decoding too.
  refused = true;
  return true;
}

bool CFrameletRlcDec::BlockPass(int tLog2) {
  for (uint8_t& state : blockStates) {
    if (state != kBlockSignificant) state = kBlockUnflagged;
  }
  prevFlag = true;
  if (Walk([&](const ScanEntry& e) {
        uint8_t& state = blockStates[e.slot];
        return state == kBlockUnflagged && DecodeBlockFlag(state);
      })) {
    return true;
  }
  if (Ends(flagCoder->Flush())) return true;
  return DecodeCoefficients(tLog2);
}

bool CFrameletRlcDec::DecodeBlockFlag(uint8_t& state) {
  if (limit->Stop(flagCoder->EncoderBitsUsed())) return true;
  int changed = 0;
  if (Ends(flagCoder->Decode(changed))) return true;
  if (changed != 0) prevFlag = !prevFlag;
  state = prevFlag ? kBlockSignificant : kBlockQuiet;
  return false;
}

bool CFrameletRlcDec::DecodeCoefficients(int tLog2) {
  const uint32_t T = uint32_t{1} << tLog2;
  const bool ended = Walk([&](const ScanEntry& e) {
    if (blockStates[e.slot] == kBlockQuiet) return false;
    if (limit->Stop(coefCoder->EncoderBitsUsed())) return true;
    // Decisions stop before the last bit plane; marked ones are coded already.
    if (tLog2 == 0 || marked[e.index] != 0) return false;
    int decision = 0;
    if (Ends(coefCoder->Decode(decision))) return true;
    if (decision == 0) {
      if (below[e.index] == 0 || below[e.index] > T) below[e.index] = T;
    } else {
      MarkSignificant(e, T, tLog2, decision == 2);
    }
    return false;
  });
  return ended || Ends(coefCoder->Flush());
}

void CFrameletRlcDec::MarkSignificant(const ScanEntry& e, uint32_t lower, int tLog2, bool negative) {
  marked[e.index] = 1;
  // A coefficient's decisions bound it from above only where it was found
  // insignificant; otherwise it is taken to lie in the plane it was marked
  // in, as every coefficient of the layer's window does.
  uint32_t upper = uint32_t{2} << tLog2;
  if (below[e.index] != 0) upper = std::min(upper, below[e.index]);
  sigList.push_back({e.index, lower, upper, 0, static_cast<uint8_t>(tLog2), 0, static_cast<uint8_t>(negative)});
}

bool CFrameletRlcDec::RefinementPass(size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (limit->Stop()) return true;
    sigList[i].Refine(refineModel->Decode());
    if (!limit->SymbolTrusted()) return true;
  }
  return false;
}

int CFrameletRlcDec::SignificantNeighbours(const ScanEntry& e) const {
  const int w = header.width >> (e.pos.level + 1);
  const int h = header.height >> (e.pos.level + 1);
  int k = 0;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const int x = e.pos.x + dx;
      const int y = e.pos.y + dy;
      if ((dx == 0 && dy == 0) || x < 0 || x >= w || y < 0 || y >= h) continue;
      k += marked[LayoutIndex(header.width, header.height,
                              {static_cast<int16_t>(x), static_cast<int16_t>(y), e.pos.level, e.pos.band})];
    }
  }
  return k;
}

bool CFrameletRlcDec::NeighbourPass(int layer, int tLog2) {
  if (layer == 0) return false;  // the rule asks for more neighbours than there are
  return Walk([&](const ScanEntry& e) {
    if (marked[e.index] != 0 || SignificantNeighbours(e) < 7) return false;
    if (limit->Stop()) return true;
    const int negative = signModel->Decode();
    if (!limit->SymbolTrusted()) return true;
    MarkSignificant(e, 0, tLog2, negative != 0);
    return false;
  });
}

}  // namespace quarlo
