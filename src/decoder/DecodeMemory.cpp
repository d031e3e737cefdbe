// Reach and memory bounds of decoding.
#include "decoder/DecodeMemory.h"

#include <algorithm>

#include "bitio/COutBitBuffer.h"
#include "decoder/DecodedSig.h"
#include "decoder/CFrameletDec.h"
#include "decoder/CFrameletRlcDec.h"
#include "zerotree/CZtPyramid.h"
#include "zerotree/ZtListEntry.h"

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
    case 0:
      coder = n * sizeof(ZtCell) + Reached(n, symbols) * sizeof(DecodedSig);
      break;
    case 1:
      coder = n * sizeof(ZtCell) + Reached(n, symbols) * sizeof(DecodedSig) +
              std::min(3 * n / 2, listed) * (sizeof(ZtPoint) + sizeof(ZtSetEntry));
      break;
    case 6:
      coder = n * CFrameletRlcDec::kBytesPerCoefficient;
      break;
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
  for (const int kind : {0, 1, 6, 7}) {
    h.kind = kind;
    largest = std::max(largest, DecodeMemoryBound(h, COutBitBuffer::kChunkLimit));
  }
  return largest;
}

}  // namespace quarlo
