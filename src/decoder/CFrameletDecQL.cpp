// Kind 7 decoding: layer 0 of the quality-layer framelet coder.
#include "decoder/CFrameletDecQL.h"

#include <cmath>
#include <string>

#include "decoder/CBasicDecoder.h"
#include "decoder/CFrameletDec.h"
#include "format/FrameletLayersFormat.h"
#include "format/ModelParameters.h"

namespace quarlo {

namespace {

// Rounds toward minus infinity, where plain division would round toward zero: -1 gives -1, -8
// gives -1 and -9 gives -2.
int64_t FloorDiv8(int64_t v) { return v >= 0 ? v / 8 : -((-v + 7) / 8); }

// EncodeLayer's limit for a share of bits: whole bytes, rounded down, from
// where the layer starts; never below 0.
uint64_t LayerLimit(uint32_t used, int64_t share) {
  // Adding whole bytes to used keeps the limit congruent to used modulo 8, which is why BeginRun
  // gets used as its alignment. With used 5 and share 21 the limit is 5 + 8 * 2 = 21.
  const int64_t limit = int64_t{used} + 8 * FloorDiv8(share);
  return limit < 0 ? 0 : static_cast<uint64_t>(limit);
}

}  // namespace

int64_t WholePercentShare(int percent, int64_t budget) {
  const float fraction = static_cast<float>(percent) / 100.0f;
  const float product = fraction * static_cast<float>(static_cast<uint32_t>(budget)) * 8.0f;
  // Widening to double is exact, so the floor acts on the product as rounded in single precision;
  // 50 percent of 1000 gives 4000.
  return static_cast<int64_t>(std::floor(static_cast<double>(product)));
}

void DecodeQualityLayers(const StreamHeader& header, ArithDecoder& decoder, CDecodeLimit& limit,
                         const std::optional<int64_t>& budget, DecodeResult& result) {
  const int n = header.layerCount;
  // Leaves before any bit is read; the branch for several layers below relies on this when it
  // dereferences budget.
  if (n > 1 && !budget) {
    result.note = "kind 7 with " + std::to_string(n) +
                  " layers: where layer 0 ends depends on the budget, which the stream does not carry; "
                  "nothing past the header was decoded (give --budget)";
    return;
  }
  const uint32_t start = decoder.BitsUsed();
  CBasicDecoder fieldBits(decoder, kPlainBitsModel);
  // The exponent of layer 0's largest value: not needed to decode, but it
  // cannot pass the frame's.
  const int layerExponent = static_cast<int>(fieldBits.DecodeBits(kLayerExponentBits));
  if (!limit.SymbolTrusted()) return;
  // Contradiction throws unless an earlier test point matched the chunk's end; only then does this
  // return quietly, with a second pass requested.
  if (layerExponent > header.exponent &&
      limit.Contradiction("layer 0 starts at 2^" + std::to_string(layerExponent) +
                          ", above the frame's first threshold 2^" + std::to_string(header.exponent))) {
    return;
  }
  const uint32_t used = decoder.BitsUsed();
  if (n == 1) {
    std::optional<uint64_t> layerLimit;
    // The budget counts from start, so the exponent field's bits come out of the share: start 0,
    // used 5 and budget 10 leave 75, and the limit is 5 + 72 = 77.
    if (budget) layerLimit = LayerLimit(used, int64_t{start} + 8 * *budget - int64_t{used});
    limit.BeginRun(layerLimit, used, true);
  } else {
    // As a lower bound, this limit ends the run with kUncertainLimit instead of kBudget, and the
    // search for the chunk's end stays off.
    limit.BeginRun(LayerLimit(used, WholePercentShare(header.bitShares[0], *budget)), used, false, true);
  }
  CFrameletDec layer(header.width, header.height, header.levels);
  const bool complete = layer.DecodeLayer(decoder, limit, header.exponent);
  // Runs after an early stop too, so coefficients found so far reach the frame.
  layer.Reconstruct(*result.frame);
  result.planesCompleted = layer.PlanesCompleted();
  if (n == 1) {
    if (complete) limit.AtNaturalEnd();
    return;
  }
  if (complete) {
    result.note = "layer 0 of " + std::to_string(n) +
                  " decoded completely; layer 1 starts from the largest magnitude the frame has after layer 0, "
                  "which the stream does not record";
  } else if (limit.StopReason() == CDecodeLimit::Reason::kUncertainLimit) {
    result.note = "stopped in layer 0 at coder bit " + std::to_string(decoder.BitsUsed()) +
                  ", where layer 0 may end: its bit share is known only as the whole percentage " +
                  std::to_string(header.bitShares[0]) +
                  " %, and later layers start from thresholds the "
                  "stream does not record";
  }
}

}  // namespace quarlo
