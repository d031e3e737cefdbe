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
// A kind-8 decision gives each symbol a share of at least 2 in 2^15, so of
// an interval of r values (16386 <= r <= 65536 when it is made) the other
// symbol's share takes at least floor(2r / 2^15) >= 1 value, and it keeps at
// most 32766 of 32767: -log2(32766/32767) > 1/22713 bit. Every bit the
// interval is later doubled by is one code bit read.
constexpr uint64_t kDecisionsPerBit = 22713;
// Offspring a set's split appends, at most, per decision.
constexpr uint64_t kAppendsPerSymbol = 9;

uint64_t Reached(uint64_t capacity, uint64_t symbols) { return std::min(capacity, symbols); }

}  // namespace

uint64_t ReachableSymbols(uint64_t bits) { return kSymbolsPerBit * (bits + 16) + 2; }

uint64_t ReachableDecisions(uint64_t bits) { return kDecisionsPerBit * (bits + 16) + 2; }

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
      // The state's three bit planes (counted at a byte per coefficient) and
      // the three lists as far as its decisions reach.
      const uint64_t entries = ReachableDecisions(8 * payloadBytes) + 1;
      const uint64_t coarsest = n >> (2 * h.levels);
      coder = n + sizeof(CKind8Estimator) + Reached(n, entries) * (sizeof(Kind8Point) + sizeof(Kind8Sig)) +
              Reached(n / 2 + coarsest, entries) * sizeof(Kind8Set);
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
