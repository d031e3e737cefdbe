// Reach and memory bounds of decoding.
#include "decoder/DecodeMemory.h"

#include <algorithm>

#include "decoder/CFrameletDec.h"
#include "decoder/CFrameletRlcDec.h"
#include "decoder/DecodedSig.h"
#include "format/CKind8Estimator.h"
#include "format/ChunkLayout.h"
#include "format/CoderKind.h"
#include "geometry/CZtPyramid.h"
#include "geometry/Kind8Entries.h"
#include "geometry/ZtListEntry.h"

namespace quarlo {

namespace {

// A symbol leaves at most 256/257 of the interval, plus one value of
// rounding in 2^14: -log2(256/257 + 2^-14) > 1/181 bit.
constexpr uint64_t kSymbolsPerBit = 181;
// Offspring a set's split appends, at most, per decision.
constexpr uint64_t kAppendsPerSymbol = 9;

uint64_t Reached(uint64_t capacity, uint64_t symbols) { return std::min(capacity, symbols); }

}  // namespace

uint64_t ReachableSymbols(uint64_t bits) { return kSymbolsPerBit * (bits + 16) + 2; }

uint64_t DecodeMemoryBound(const StreamHeader& h, uint64_t payloadBytes) {
  const uint64_t n = static_cast<uint64_t>(h.width) * static_cast<uint64_t>(h.height);
  const uint64_t symbols = ReachableSymbols(8 * payloadBytes);
  const uint64_t listed = Reached(n, symbols) + Reached(n, kAppendsPerSymbol * symbols);
  uint64_t coder = 0;
  switch (h.kind) {
    case kKindZeroTree:
      coder = n * sizeof(ZtCell) + Reached(n, symbols) * sizeof(DecodedSig);
      break;
    case kKindSetPartition:
      coder = n * sizeof(ZtCell) + Reached(n, symbols) * sizeof(DecodedSig) +
              std::min(3 * n / 2, listed) * (sizeof(ZtPoint) + sizeof(ZtSetEntry));
      break;
    case kKindFrameletRlc:
      coder = n * CFrameletRlcDec::kBytesPerCoefficient + Reached(n, symbols) * CFrameletRlcDec::kBytesPerSignificant +
              (CFrameletRlcDec::ListsScan(n, symbols) ? n * CFrameletRlcDec::kBytesPerScanEntry : 0);
      break;
    case kKindContextSets: {
      // Its decisions may take next to no bits (their probabilities come
      // within 2^-14 of certainty), so no reach bounds them: a state byte
      // per coefficient and the three lists at their capacities.
      const uint64_t coarsest = n >> (2 * h.levels);
      coder = n + sizeof(CKind8Estimator) + n * sizeof(Kind8Point) + (n / 2 + coarsest) * sizeof(Kind8Set) +
              n * sizeof(Kind8Sig);
      break;
    }
    default:
      coder = Reached(n, symbols) * sizeof(DecodedSig) + std::min(n, listed) * CFrameletDec::kListEntryBytes;
  }
  return payloadBytes + n * sizeof(float) + coder;
}

uint64_t LargestLegalDecodeMemory() {
  StreamHeader h;
  h.width = 8188;
  h.height = 8188;
  h.levels = 1;
  uint64_t largest = 0;
  for (const int kind : kCodingKinds) {
    h.kind = kind;
    largest = std::max(largest, DecodeMemoryBound(h, kChunkPayloadLimit));
  }
  return largest;
}

}  // namespace quarlo
