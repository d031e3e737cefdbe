// Coding of wavelet coefficients in memory: a W x H float array in the
// pyramid layout of inp.dat to the bytes quarlo writes in comp.dat, and such
// bytes (or a prefix of their payload) back to coefficients.
//
//   std::vector<float> c = ...;                     // W x H, row-major
//   quarlo::CoefficientEncoding e{.width = 512, .height = 512, .levels = 5, .budget = 16364};
//   std::vector<uint8_t> stream = quarlo::EncodeCoefficients(c, e);
//   quarlo::DecodedCoefficients d = quarlo::DecodeCoefficients(stream, {.budget = 16364});
//
// No console output and no shared state: calls on different data may run on
// several threads at once. Every failure throws quarlo::Error.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "quarlo/error.h"

namespace quarlo {

// One quality layer of coder kinds 6 and 7: its share of the coefficient
// order and of the bit budget, in percent (0 to 100). The last layer takes
// whatever the earlier ones leave of both.
struct QualityLayer {
  float coefPercent = 100.0f;
  float bitPercent = 100.0f;
};

struct CoefficientEncoding {
  int width = 0;   // W, 1..8191, a multiple of 2^(levels + 1)
  int height = 0;  // H, likewise
  int levels = 0;  // 1..15
  int budget = 0;  // bytes of coefficient data after the stream header, >= 0
  // Coefficient coder: 0 embedded zero-tree, 1 set partitioning, 6 and 7
  // framelet with quality layers, 8 context-modelled set partitioning.
  int kind = 1;
  // Kinds 6 and 7 only: one to eight layers, the answers of the program's
  // dialogue; empty is one layer holding everything.
  std::vector<QualityLayer> layers;
};

// values holds W x H coefficients, row-major, row 0 first: the layout of
// inp.dat. Returns the bytes of comp.dat: a 4-byte little-endian payload
// length, then the payload. A payload that reaches the file format's 128 MiB
// is cut there, as the program cuts it (still a valid prefix).
std::vector<uint8_t> EncodeCoefficients(std::span<const float> values, const CoefficientEncoding& encoding);

// Where the kind-8 decoder puts a coefficient inside the interval of
// magnitudes its decisions leave (the stream is the same for every rule).
// The other kinds give back the middle.
enum class Reconstruction {
  kFixed,     // never refined: 0.4 of the way up the interval; refined: the middle
  kAdaptive,  // the mean of a Laplacian fitted per band, over the interval
  kMiddle,    // the middle
};

struct CoefficientDecoding {
  // The budget the stream was coded with; decoding then stops exactly where
  // the encoder stopped. Without it the end of the data tells (kinds 0, 1
  // and one-layer 7; kind 6 and layered 7 need it).
  std::optional<int64_t> budget;
  // Decode only the first bytes of the payload, as if it had been cut there.
  std::optional<uint64_t> payloadBytes;
  Reconstruction reconstruction = Reconstruction::kFixed;  // as quarlo-decode
};

struct DecodedCoefficients {
  int width = 0;
  int height = 0;
  int levels = 0;
  int kind = 0;
  std::vector<float> values;  // W x H, layout of inp.dat; 0 where the stream did not reach
  int planesCompleted = 0;    // bit planes of which every pass was decoded
  uint64_t bytesRead = 0;     // payload bytes the decoder read
  // True when decoding ended before where the encoder stopped: a prefix, or
  // a stream whose rest cannot be placed without what it does not carry.
  bool stoppedEarly = false;
  std::string note;  // why and where, when decoding could not go as far as the stream allows
};

// stream holds the bytes of a comp.dat, or the first of them (a file cut
// short decodes to the prefix it holds, and says so). Throws quarlo::Error
// (kBadInput) for bytes that are not such a chunk, a header the encoder
// cannot have written or a damaged stream; kBadParameters for a budget out
// of range.
DecodedCoefficients DecodeCoefficients(std::span<const uint8_t> stream, const CoefficientDecoding& decoding = {});

}  // namespace quarlo
