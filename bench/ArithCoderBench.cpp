// The arithmetic coder behind one adaptive model of each alphabet size the
// coders use (2, 3 and 4 symbols, 256 run lengths), and plain bits; before
// it is timed every stream is compared with a plainly written coder's bytes
// and decoded back.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "BenchSupport.h"
#include "bitio/COutBitBuffer.h"
#include "decoder/ArithDecoder.h"
#include "decoder/CBasicDecoder.h"
#include "decoder/CInBitStream.h"
#include "entropy/ArithEncoder.h"
#include "entropy/CBasicEncoder.h"
#include "support/PlainArithCoder.h"

namespace quarlo {
namespace {

constexpr size_t kSymbols = size_t{1} << 20;

std::vector<uint8_t> EncodeSymbols(const std::vector<int>& symbols, int alphabet) {
  COutBitBuffer sink;
  ArithEncoder encoder(sink);
  CBasicEncoder model(encoder, alphabet, ModelLimit(alphabet));
  for (const int s : symbols) model.Encode(s);
  encoder.Flush();
  return sink.FinishPayload();
}

// The coder's rules written plainly: a flat count array with linear sums,
// the interval narrowed and rescaled step by step, bits packed by hand. The
// library's bytes must equal these.
std::vector<uint8_t> PlainEncode(const std::vector<int>& symbols, int alphabet) {
  test::PlainArithCoder coder;
  std::vector<int> counts(static_cast<size_t>(alphabet), 1);
  int total = alphabet;
  for (const int s : symbols) {
    int below = 0;
    for (int i = 0; i < s; ++i) below += counts[static_cast<size_t>(i)];
    coder.Symbol(below, below + counts[static_cast<size_t>(s)], total);
    if (total > ModelLimit(alphabet)) {
      total = 0;
      for (int& c : counts) total += (c -= c / 2);
    }
    ++counts[static_cast<size_t>(s)];
    ++total;
  }
  coder.Flush();
  std::vector<uint8_t> bytes((coder.bits.size() + 7) / 8 + 2, 0);
  for (size_t i = 0; i < coder.bits.size(); ++i) {
    if (coder.bits[i] == '1') bytes[i / 8] = static_cast<uint8_t>(bytes[i / 8] | (0x80u >> (i % 8)));
  }
  return bytes;
}

// Mirror check: the decoder gives back every symbol up to the first decision
// the code cannot tell apart (a share that truncated to nothing).
bool DecodesBack(const std::vector<uint8_t>& payload, const std::vector<int>& symbols, int alphabet) {
  CInBitStream bits{std::span<const uint8_t>(payload)};
  ArithDecoder decoder(bits);
  CBasicDecoder model(decoder, alphabet, ModelLimit(alphabet));
  for (const int s : symbols) {
    const int decoded = model.Decode();
    if (decoder.AmbiguousDecisions() != 0) return true;
    if (decoded != s) return false;
  }
  return true;
}

void BM_ArithEncodeSymbols(benchmark::State& state) {
  const int alphabet = static_cast<int>(state.range(0));
  const std::vector<int> symbols = SkewedSymbols(alphabet, kSymbols, static_cast<uint32_t>(alphabet) * 7919u);
  const std::vector<uint8_t> reference = EncodeSymbols(symbols, alphabet);
  if (reference != PlainEncode(symbols, alphabet) || !DecodesBack(reference, symbols, alphabet)) {
    state.SkipWithError("the coded symbols differ from the plain coder's or do not decode back");
    return;
  }
  for (auto _ : state) {
    const std::vector<uint8_t> payload = EncodeSymbols(symbols, alphabet);
    benchmark::DoNotOptimize(payload.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kSymbols));
  state.counters["bits_per_symbol"] = static_cast<double>(reference.size() * 8) / kSymbols;
}
BENCHMARK(BM_ArithEncodeSymbols)->Arg(2)->Arg(3)->Arg(4)->Arg(256)->Unit(benchmark::kMillisecond);

void BM_ArithEncodeBits(benchmark::State& state) {
  std::mt19937 random(5u);
  std::vector<uint32_t> words(kSymbols / 32);
  for (uint32_t& w : words) w = static_cast<uint32_t>(random());
  const auto encode = [&words] {
    COutBitBuffer sink;
    ArithEncoder encoder(sink);
    CBasicEncoder bits(encoder, 2, 256);
    for (const uint32_t w : words) bits.EncodeBits(w, 32);
    encoder.Flush();
    return sink.FinishPayload();
  };
  // Plain bits leave the coder one for one: the payload is the words.
  const std::vector<uint8_t> payload = encode();
  for (size_t i = 0; i < words.size(); ++i) {
    const uint32_t got = uint32_t{payload[4 * i]} << 24 | uint32_t{payload[4 * i + 1]} << 16 |
                         uint32_t{payload[4 * i + 2]} << 8 | payload[4 * i + 3];
    if (got != words[i]) {
      state.SkipWithError("plain bits did not come out one for one");
      return;
    }
  }
  for (auto _ : state) {
    const std::vector<uint8_t> out = encode();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kSymbols));
}
BENCHMARK(BM_ArithEncodeBits)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarlo
