// The stream header and the dispatch to the coefficient coders.
#include "app/CImageEnc.h"

#include <bit>
#include <cassert>
#include <cstdint>
#include <string>

#include "base/FloorLog2.h"
#include "base/QuarloError.h"
#include "entropy/ArithEncoder.h"
#include "entropy/CBasicEncoder.h"
#include "format/CoderKind.h"
#include "format/StreamHeaderFields.h"
#include "framelet/CFrameletEncQL.h"
#include "framelet/CFrameletRlcEnc.h"
#include "kind8/CKind8Enc.h"
#include "zerotree/CZeroTreeEnc.h"
#include "zerotree/CZtSPIHTEnc.h"

namespace quarlo {

namespace {

// Codes the header fields of StreamHeaderFields.h; exponent is the first
// bit-plane threshold's (kind 8 takes it from the rounded largest magnitude).
// Mirror: the decoder reads these fields in the same order before it picks
// the coefficient decoder.
void CodeFrameFields(CBasicEncoder& bits, const CFrameDWT& frame, int kind, int exponent) {
  bits.EncodeBits(static_cast<uint32_t>(frame.width), kSideBits);
  bits.EncodeBits(static_cast<uint32_t>(frame.height), kSideBits);
  bits.EncodeBits(frame.GetLevelCount(), kLevelCountBits);
  bits.EncodeBits(static_cast<uint32_t>(frame.headerTag), kTagBits);
  bits.EncodeBits(std::bit_cast<uint32_t>(frame.GetMean()), kMeanBits);
  bits.EncodeBits(static_cast<uint32_t>(exponent), kExponentBits);
  bits.EncodeBits(static_cast<uint32_t>(kind), kKindBits);
}

// The layer fields; the last layer's share is whatever the others leave.
void CodeLayerFields(CBasicEncoder& bits, const QualityLayers& layers) {
  assert(layers.count >= 1 && layers.count <= kMaxLayers);
  bits.EncodeBits(static_cast<uint32_t>(layers.count - 1), kLayerCountBits);
  for (int i = 0; i + 1 < layers.count; ++i) {
    bits.EncodeBits(static_cast<uint32_t>(static_cast<int>(layers.bitPercent[i])), kBitShareBits);
  }
}

void CodeLayered(CFrameDWT& frame, ArithEncoder& encoder, int budget, int kind, const QualityLayers& layers,
                 std::FILE* console) {
  float bitFractions[kMaxLayers] = {};
  float coefFractions[kMaxLayers] = {};
  PercentToFractions(layers.bitPercent, layers.count, bitFractions);
  PercentToFractions(layers.coefPercent, layers.count, coefFractions);
  if (kind == kKindFrameletRlc) {
    CFrameletRlcEnc coder(frame.width, frame.height, layers.count, bitFractions, console);
    for (int i = 0; i < layers.count; ++i) coder.coefFractions[i] = coefFractions[i];
    coder.Encode(frame, encoder, budget);
  } else if (kind == kKindFrameletLayers) {
    CFrameletEncQL coder(frame.width, frame.height, console);
    coder.Encode(frame, encoder, budget, layers.count, bitFractions, coefFractions);
  }
}

void CheckKind(int kind) {
  if (kind < 0 || kind > kMaxCoderKind) {
    throw QuarloError(ErrorKind::kCannotCode,
                      "coder kind " + std::to_string(kind) + " does not fit the 4-bit kind field (0..15)");
  }
}

template <class ZeroTreeCoder>
void CodeZeroTree(const CFrameDWT& frame, ArithEncoder& encoder, int budget) {
  ZeroTreeCoder coder(frame.width, frame.height, static_cast<int>(frame.GetLevelCount()));
  coder.LoadFrame(frame);
  coder.Encode(encoder, budget);
}

}  // namespace

CImageEnc::CImageEnc(IOutBitStreamer& streamIn, CFrameRawY& rawFrameIn, std::FILE* inputIn, std::FILE* consoleIn)
    : stream(streamIn), rawFrame(rawFrameIn), input(inputIn), console(consoleIn) {}

int CImageEnc::Encode(int budget, CFrameDWT& frame, int kind) {
  CheckKind(kind);
  // Nothing is printed or coded before the dialogue, so asking first is the
  // same to the user as asking after the frame fields.
  const QualityLayers layers = HasLayerFields(kind) ? ReadQualityLayers(input, console) : QualityLayers{};
  return Encode(budget, frame, kind, layers);
}

int CImageEnc::Encode(int budget, CFrameDWT& frame, int kind, const QualityLayers& layers) {
  CheckKind(kind);
  ArithEncoder encoder(stream);
  encoder.Reset();
  CBasicEncoder headerBits(encoder, kHeaderBitsModel);
  if (kind == kKindContextSets) {
    CKind8Enc coder(frame);
    CodeFrameFields(headerBits, frame, kind, coder.Exponent());
    coder.Encode(encoder, budget);
    encoder.Flush();
    return static_cast<int>(encoder.BitsUsed() / 8);
  }
  CodeFrameFields(headerBits, frame, kind, MagnitudeExponent(frame.MaxMagnitude()));
  if (kind == kKindZeroTree) {
    CodeZeroTree<CZeroTreeEnc>(frame, encoder, budget);
  } else if (kind == kKindSetPartition) {
    CodeZeroTree<CZtSPIHTEnc>(frame, encoder, budget);
  } else {
    CodeLayerFields(headerBits, layers);
    CodeLayered(frame, encoder, budget, kind, layers, console);
  }
  encoder.Flush();
  return static_cast<int>(encoder.BitsUsed() / 8);
}

}  // namespace quarlo
