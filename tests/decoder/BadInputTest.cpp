// Inputs the encoder cannot have written: each ends with one QuarloError
// naming the file and the rule, or with a decoded frame, never worse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "DecodeFixture.h"
#include "base/QuarloError.h"
#include "decoder/ChunkReader.h"
#include "decoder/StreamHeader.h"

namespace quarlo {
namespace {

using decode_testing::Decode;
using decode_testing::Encode;
using decode_testing::Layers;
using decode_testing::MakeFrame;
using decode_testing::Shape;

// A chunk around payload bytes: the length field, then the bytes.
std::vector<uint8_t> Chunk(const std::vector<uint8_t>& payload) {
  // The length covers the payload alone and goes out low byte first: 24 payload bytes give 18 00
  // 00 00 in hex.
  const uint32_t n = static_cast<uint32_t>(payload.size());
  std::vector<uint8_t> file(4 + payload.size());
  for (int k = 0; k < 4; ++k) file[static_cast<size_t>(k)] = static_cast<uint8_t>(n >> (8 * k));
  std::copy(payload.begin(), payload.end(), file.begin() + 4);
  return file;
}

// Header bits, most significant first, then zero bits up to the payload's
// end and its two zero bytes.
std::vector<uint8_t> HeaderPayload(const std::vector<std::pair<uint32_t, int>>& fields, size_t size = 24) {
  // The fields must fit into size bytes, since nothing checks the bit position against the end.
  // The default of 24 leaves ample room after the 78 frame bits.
  std::vector<uint8_t> bytes(size, 0);
  size_t bit = 0;
  for (const auto& [value, width] : fields) {
    for (int k = width - 1; k >= 0; --k, ++bit) {
      // Bits are placed from the top of each byte down. A width of 32 in 13 bits has its one set
      // bit at position 7, so it becomes 0x01 in byte 0.
      if ((value >> k) & 1u) bytes[bit / 8] |= static_cast<uint8_t>(0x80u >> (bit % 8));
    }
  }
  return bytes;
}

// The widths add up to the 78 bits of the frame fields, so whatever a caller appends, such as the
// layer fields, starts at bit 78. Only the arguments vary; the tag and the mean are the same in
// every header.
std::vector<std::pair<uint32_t, int>> Fields(uint32_t w, uint32_t h, uint32_t l, uint32_t e, uint32_t kind) {
  return {{w, 13}, {h, 13}, {l, 4}, {18, 7}, {0, 32}, {e, 5}, {kind, 4}};
}

TEST(BadInput, ChunkAndHeaderFaultsAreNamed) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    const char* message;  // part of the one-line error
  };
  // The length is computed before the extra byte is added, so that byte lies outside the declared
  // chunk.
  std::vector<uint8_t> trailing = Chunk(HeaderPayload(Fields(32, 32, 2, 8, 1)));
  trailing.push_back(7);
  // Only the very last byte changes, so the header stays valid and the closing rule alone is
  // broken.
  std::vector<uint8_t> noZeros = HeaderPayload(Fields(32, 32, 2, 8, 1));
  noZeros.back() = 1;
  // The declared length is 4294967295 while two bytes follow. The case expects the limit to be
  // named, not the shortage of bytes.
  std::vector<uint8_t> huge = {0xff, 0xff, 0xff, 0xff, 0, 0};
  // The 3-bit field holds the layer count minus one, so 1 means two layers and one share follows.
  // A share of 120 still fits its 7 bits, which leaves it to the range rule to reject it.
  auto layered = Fields(32, 32, 2, 8, 6);
  layered.push_back({1, 3});
  layered.push_back({120, 7});
  const std::vector<Case> cases = {
      {"empty file", {}, "0 bytes; a chunk starts with a 4-byte length"},
      {"3 bytes", {3, 0, 0}, "3 bytes; a chunk starts with a 4-byte length"},
      {"cut inside the stream header", {40, 0, 0, 0, 1, 2, 3}, "ends inside the stream header's height field"},
      {"length past the format's limit", huge, "above the format's limit"},
      {"bytes after the chunk", trailing, "1 bytes after the chunk's end"},
      {"no closing zero bytes", Chunk(noZeros), "does not end with two zero bytes"},
      {"payload shorter than the header", Chunk({0x10, 0x00, 0x80, 0, 0}), "ends inside the stream header's"},
      {"8191 x 8191 with 15 levels", Chunk(HeaderPayload(Fields(8191, 8191, 15, 8, 1))),
       "size 8191 x 8191 is not a multiple of 2^(L+1) = 65536 for L=15"},
      {"width 0", Chunk(HeaderPayload(Fields(0, 32, 2, 8, 1))), "has an empty side"},
      {"no level", Chunk(HeaderPayload(Fields(32, 32, 0, 8, 1))), "level count 0"},
      {"side not a multiple", Chunk(HeaderPayload(Fields(100, 32, 2, 8, 1))), "size 100 x 32 is not a multiple"},
      {"unknown kind", Chunk(HeaderPayload(Fields(32, 32, 2, 8, 5))), "coder kind 5 is not one of 0, 1, 6, 7, 8"},
      {"exponent 31", Chunk(HeaderPayload(Fields(32, 32, 2, 31, 1))), "magnitude exponent 31"},
      {"bit share above 100", Chunk(HeaderPayload(layered)), "bit share 120 % of layer 0 is above 100"},
  };
  for (const Case& c : cases) {
    try {
      // Parsing and decoding share one try block, so a case passes whichever of the two steps
      // reports the fault.
      Decode(ParseChunk(c.file, "comp.dat"));
      ADD_FAILURE() << c.what << ": no error";
    } catch (const QuarloError& e) {
      const std::string message = e.what();
      // Searching backwards from position 0 can match only at the start, so this requires the
      // message to begin with the file name.
      EXPECT_EQ(message.rfind("comp.dat", 0), 0u) << c.what << ": " << message;
      EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << c.what;
    }
  }
}

// Ends cleanly: a QuarloError, or a frame of the header's size whose values
// stay below the header's bound 2^(e+1).
void ExpectCleanEnd(const ChunkPayload& payload, const DecodeOptions& options, const std::string& what) {
  try {
    const DecodeResult r = Decode(payload, options);
    // An exponent of 9 gives a bound of 1024. The bound comes from the decoded header, so it also
    // follows a flipped exponent bit.
    const double bound = std::ldexp(1.0, r.header.exponent + 1);
    for (size_t i = 0; i < r.frame->Size(); ++i) {
      const float v = (*r.frame)[i];
      if (!(std::isfinite(v) && std::fabs(v) <= bound)) {
        ADD_FAILURE() << what << ": value " << v << " at " << i;
        // One bad value is enough; returning here keeps a broken frame from reporting every
        // element.
        return;
      }
    }
  } catch (const QuarloError&) {
  }
}

TEST(BadInput, RandomBytesAfterAValidHeaderEndCleanly) {
  // The fixed seed repeats the same inputs on each run. All kinds and trials draw from this one
  // generator, so an added or removed draw changes every later input.
  std::mt19937 rng(42);
  for (const uint32_t kind : {0u, 1u, 6u, 7u}) {
    for (int trial = 0; trial < 40; ++trial) {
      auto fields = Fields(32, 16, 2, 9, kind);
      if (kind >= 6) {
        fields.push_back({static_cast<uint32_t>(trial % 3), 3});  // 1 to 3 layers
        // The last layer's share is not written: trial 2 stores 2 for three layers and then two
        // shares of 30.
        for (int i = 0; i < trial % 3; ++i) fields.push_back({30, 7});
      }
      // The largest header takes 78 + 3 + 14 = 95 bits, or 12 bytes, so the minimum of 14 just
      // holds it and the two closing zero bytes.
      std::vector<uint8_t> payload = HeaderPayload(fields, 14 + static_cast<size_t>(rng() % 200));
      // The loop stops two bytes early to keep the closing zeros. Writing the test as i + 2 < size
      // avoids an unsigned subtraction.
      for (size_t i = 11; i + 2 < payload.size(); ++i) payload[i] = static_cast<uint8_t>(rng());
      DecodeOptions options;
      // Odd trials stop at a random budget from 0 to 299, while even ones keep the default.
      if (trial % 2 == 1) options.budget = static_cast<int64_t>(rng() % 300);
      ExpectCleanEnd({payload, false}, options, "kind " + std::to_string(kind) + " trial " + std::to_string(trial));
    }
  }
}

TEST(BadInput, FlippedBitsInAValidStreamEndCleanly) {
  const auto frame = MakeFrame(16, 16, 2, Shape::kPhoto, 9);
  for (const int kind : {0, 1, 6, 7}) {
    const int budget = 60;
    const ChunkPayload valid = Encode(frame, kind, budget, Layers({60, 40}, {50, 50}));
    int errors = 0;
    // The loop covers the whole payload, from the header's first bit to the closing zero bytes,
    // and starts each time from a fresh copy so that exactly one bit differs.
    for (size_t bit = 0; bit < valid.bytes.size() * 8; ++bit) {
      ChunkPayload flipped = valid;
      flipped.bytes[bit / 8] ^= static_cast<uint8_t>(0x80u >> (bit % 8));
      DecodeOptions options;
      options.budget = budget;
      try {
        // ExpectCleanEnd swallows the error, so this separate decode is what counts the rejected
        // streams. Its result is not needed.
        Decode(flipped, options);
      } catch (const QuarloError&) {
        ++errors;
      }
      ExpectCleanEnd(flipped, options, "kind " + std::to_string(kind) + " bit " + std::to_string(bit));
    }
    // Most flips in the header break its rules; flips in the data mostly
    // leave a stream whose coded data cannot end where its chunk ends.
    EXPECT_GT(errors, 0) << "kind " << kind;
  }
}

}  // namespace
}  // namespace quarlo
