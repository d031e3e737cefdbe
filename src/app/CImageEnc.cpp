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
#include "framelet/CFrameletEncQL.h"
#include "framelet/CFrameletRlcEnc.h"
#include "zerotree/CZeroTreeEnc.h"
#include "zerotree/CZtSPIHTEnc.h"

namespace quarlo {

namespace {

constexpr int kMaxKind = 15;
constexpr int kKindBits = FloorLog2(9) + 1;
static_assert(kKindBits == 4 && kMaxKind == (1 << kKindBits) - 1);

// The stream header, coded as equiprobable bits straight after the encoder's
// reset, so each bit leaves the coder unchanged and the payload starts with
// the header itself, most significant bit of each field first:
//
//   +----------+----------+--------+-------+-----------+----------+--------+
//   | width 13 | height 13| L    4 | tag 7 | mean   32 | expo   5 | kind 4 |  78 bits
//   +----------+----------+--------+-------+-----------+----------+--------+
//   then, for kinds other than 0 and 1:
//   +-------------+---------------------------------------------------+
//   | layers-1  3 | bit percentage 7, for each layer but the last     |
//   +-------------+---------------------------------------------------+
//
// mean is the IEEE-754 single bit pattern; expo is FloorLog2 of the truncated
// largest magnitude, the first bit-plane threshold 2^expo of every coder.
// Mirror: the decoder reads these fields in the same order before it picks
// the coefficient decoder.
void CodeFrameFields(CBasicEncoder& bits, const CFrameDWT& frame, int kind) {
  bits.EncodeBits(static_cast<uint32_t>(frame.width), 13);
  bits.EncodeBits(static_cast<uint32_t>(frame.height), 13);
  bits.EncodeBits(frame.GetLevelCount(), 4);
  bits.EncodeBits(static_cast<uint32_t>(frame.headerTag), 7);
  bits.EncodeBits(std::bit_cast<uint32_t>(frame.GetMean()), 32);
  bits.EncodeBits(static_cast<uint32_t>(MagnitudeExponent(frame.MaxMagnitude())), 5);
  bits.EncodeBits(static_cast<uint32_t>(kind), kKindBits);
}

// The layer fields; the last layer's share is whatever the others leave.
void CodeLayerFields(CBasicEncoder& bits, const QualityLayers& layers) {
  assert(layers.count >= 1 && layers.count <= QualityLayers::kMaxLayers);
  bits.EncodeBits(static_cast<uint32_t>(layers.count - 1), 3);
  for (int i = 0; i + 1 < layers.count; ++i) {
    bits.EncodeBits(static_cast<uint32_t>(static_cast<int>(layers.bitPercent[i])), 7);
  }
}

void CodeLayered(CFrameDWT& frame, ArithEncoder& encoder, int budget, int kind, const QualityLayers& layers,
                 std::FILE* console) {
  float bitFractions[QualityLayers::kMaxLayers] = {};
  float coefFractions[QualityLayers::kMaxLayers] = {};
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
  if (kind < 0 || kind > kMaxKind) {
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
  const QualityLayers layers = UsesQualityLayers(kind) ? ReadQualityLayers(input, console) : QualityLayers{};
  return Encode(budget, frame, kind, layers);
}

int CImageEnc::Encode(int budget, CFrameDWT& frame, int kind, const QualityLayers& layers) {
  CheckKind(kind);
  ArithEncoder encoder(stream);
  encoder.Reset();
  CBasicEncoder headerBits(encoder, 4, 4);  // serves only for EncodeBits
  CodeFrameFields(headerBits, frame, kind);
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
