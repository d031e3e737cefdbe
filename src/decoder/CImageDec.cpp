// The decoding driver: header, dispatch by kind, one or two passes.
#include "decoder/CImageDec.h"

#include <algorithm>
#include <cassert>
#include <span>

#include "base/QuarloError.h"
#include "decoder/ArithDecoder.h"
#include "decoder/CBasicDecoder.h"
#include "decoder/CFrameletDecQL.h"
#include "decoder/CFrameletRlcDec.h"
#include "decoder/CInBitStream.h"
#include "decoder/CKind8Dec.h"
#include "decoder/CZeroTreeDec.h"
#include "decoder/CZtSPIHTDec.h"
#include "format/CoderKind.h"
#include "format/StreamHeaderFields.h"

namespace quarlo {

namespace {

// Mirror of the header step: the arithmetic decoder reads the header bits
// the encoder coded at probability one half, so that its state is the
// encoder's when the coefficient data start.
void SkipHeader(ArithDecoder& decoder, int bitCount) {
  CBasicDecoder headerBits(decoder, kHeaderBitsModel);
  for (int left = bitCount; left > 0; left -= 32) headerBits.DecodeBits(std::min(left, 32));
}

// The zero-tree coders' budget: they stop once floor(BitsUsed / 8) reaches the
// byte count at their start plus the budget.
std::optional<uint64_t> ZeroTreeLimit(const std::optional<int64_t>& budget, uint32_t bitsAtStart) {
  if (!budget) return std::nullopt;
  return 8 * (uint64_t{bitsAtStart / 8} + static_cast<uint64_t>(*budget));
}

template <class Coder>
void DecodeZeroTree(const StreamHeader& h, ArithDecoder& decoder, CDecodeLimit& limit,
                    const std::optional<int64_t>& budget, IntervalRule rule, DecodeResult& result) {
  Coder coder(h.width, h.height, h.levels, h.exponent);
  limit.BeginRun(ZeroTreeLimit(budget, decoder.BitsUsed()), 0, true);
  coder.Decode(decoder, limit);
  coder.Reconstruct(*result.frame, rule);
  result.planesCompleted = coder.PlanesCompleted();
}

}  // namespace

DecodeResult CImageDec::Decode(const DecodeOptions& options) const {
  if (options.budget && (*options.budget < 0 || *options.budget > INT32_MAX)) {
    throw QuarloError(ErrorKind::kBadParameters,
                      name + ": budget " + std::to_string(*options.budget) + " is outside 0..2147483647");
  }
  const StreamHeader header = ParseStreamHeader(
      Readable(options),
      options.bytes ? name + " (first " + std::to_string(Readable(options).size()) + " bytes)" : name);
  uint64_t secondPassAt = CDecodeLimit::kNoTestLimit;
  DecodeResult result = DecodeOnce(header, options, CDecodeLimit::kNoTestLimit, secondPassAt);
  if (secondPassAt != CDecodeLimit::kNoTestLimit) {
    uint64_t unused = CDecodeLimit::kNoTestLimit;
    // The point the first pass found is the second pass's test limit.
    result = DecodeOnce(header, options, secondPassAt, unused);  // NOLINT(readability-suspicious-call-argument)
    // Only a known budget lets decoding run past a point where the chunk
    // could have ended.
    assert(unused == CDecodeLimit::kNoTestLimit && options.budget);
    result.note = "the chunk ends before budget " + std::to_string(*options.budget) +
                  " is spent: decoded to where its coded data end";
  }
  return result;
}

std::span<const uint8_t> CImageDec::Readable(const DecodeOptions& options) const {
  const size_t size = payload.bytes.size();
  const size_t n = options.bytes ? static_cast<size_t>(std::min<uint64_t>(*options.bytes, size)) : size;
  return {payload.bytes.data(), n};
}

DecodeResult CImageDec::DecodeOnce(const StreamHeader& header, const DecodeOptions& options, uint64_t testLimit,
                                   uint64_t& secondPassAt) const {
  DecodeResult result;
  result.header = header;
  result.frame = std::make_unique<CDecodedFrame>(header.width, header.height);
  CInBitStream bits(Readable(options));
  ArithDecoder decoder(bits);
  SkipHeader(decoder, header.BitCount());
  // The end of the coded data is known only where the chunk holds its flush.
  const std::span<const uint8_t> whole =
      payload.prefix ? std::span<const uint8_t>() : std::span<const uint8_t>(payload.bytes);
  CDecodeLimit limit(decoder, bits, whole, name, testLimit);
  switch (header.kind) {
    case kKindZeroTree:
      DecodeZeroTree<CZeroTreeDec>(header, decoder, limit, options.budget, IntervalRule::kUnroundedSignificance,
                                   result);
      break;
    case kKindSetPartition:
      DecodeZeroTree<CZtSPIHTDec>(header, decoder, limit, options.budget, IntervalRule::kRounded, result);
      break;
    case kKindFrameletLayers:
      DecodeQualityLayers(header, decoder, limit, options.budget, result);
      break;
    case 8: {
      CKind8Dec coder(header, limit.ReachableDecisions());
      limit.BeginRun(ZeroTreeLimit(options.budget, decoder.BitsUsed()), 0, true);
      coder.Decode(decoder, limit);
      coder.Reconstruct(*result.frame, options.reconstruction);
      result.planesCompleted = coder.PlanesCompleted();
      result.decisions = coder.Decisions();
      break;
    }
    default: {
      assert(header.kind == kKindFrameletRlc);
      CFrameletRlcDec coder(header);
      result.note = coder.Decode(decoder, limit, options.budget, *result.frame);
      result.planesCompleted = coder.PlanesCompleted();
    }
  }
  result.reason = limit.StopReason();
  if (limit.NeedsSecondPass()) secondPassAt = limit.FirstConsistentTest();
  const uint64_t read = (bits.BitsRead() + 7) / 8;
  result.bytesRead = std::min<uint64_t>(read, Readable(options).size());
  return result;
}

}  // namespace quarlo
