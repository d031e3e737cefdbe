// The kind-8 probability estimate against a plain form of its definition,
// and its decisions coded and read back through the arithmetic coder.
#include "format/CBinaryModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "PlainBinaryModel.h"
#include "bitio/COutBitBuffer.h"
#include "decoder/ArithDecoder.h"
#include "decoder/CInBitStream.h"
#include "decoder/Kind8DecisionDecoder.h"
#include "entropy/ArithEncoder.h"
#include "kind8/Kind8DecisionEncoder.h"

namespace quarlo {
namespace {

using PlainModel = test::PlainBinaryModel;

struct Source {
  const char* name;
  // P(1) at decision i of n.
  double (*probabilityOfOne)(size_t i, size_t n);
};

const Source kSources[] = {
    {"even", [](size_t, size_t) { return 0.5; }},
    {"mostly 0", [](size_t, size_t) { return 0.02; }},
    {"mostly 1", [](size_t, size_t) { return 0.97; }},
    {"all 1", [](size_t, size_t) { return 1.0; }},
    {"drifting", [](size_t i, size_t n) { return 0.05 + 0.9 * static_cast<double>(i) / static_cast<double>(n); }},
    {"switching", [](size_t i, size_t) { return (i / 700) % 2 == 0 ? 0.1 : 0.85; }},
};

std::vector<int> Bits(const Source& s, size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<int> bits(n);
  for (size_t i = 0; i < n; ++i) bits[i] = unit(rng) < s.probabilityOfOne(i, n) ? 1 : 0;
  return bits;
}

TEST(CBinaryModelTest, FollowsThePlainFormDecisionByDecision) {
  for (const Source& s : kSources) {
    CBinaryModel model;
    PlainModel plain;
    const std::vector<int> bits = Bits(s, 5000, 17);
    for (size_t i = 0; i < bits.size(); ++i) {
      ASSERT_EQ(model.P0(), plain.P0()) << s.name << " before decision " << i;
      ASSERT_EQ(model.Fast(), plain.q1) << s.name << " " << i;
      ASSERT_EQ(model.Slow(), plain.q2) << s.name << " " << i;
      model.Update(bits[i]);
      plain.Update(bits[i]);
    }
    EXPECT_EQ(model.Count(), 255) << s.name;
  }
}

// Coded through the arithmetic coder, the decisions take what the plain
// form's probabilities say they cost (within the coder's rounding and its
// flush), and read back as coded.
TEST(CBinaryModelTest, CodedLengthIsTheEstimatesCostAndDecodesBack) {
  for (const Source& s : kSources) {
    const std::vector<int> bits = Bits(s, 20000, 29);
    PlainModel plain;
    double ideal = 0;
    for (const int b : bits) {
      const double p0 = plain.P0() / 32768.0;
      ideal -= std::log2(b != 0 ? 1 - p0 : p0);
      plain.Update(b);
    }
    COutBitBuffer sink;
    ArithEncoder encoder(sink);
    CBinaryModel model;
    for (const int b : bits) EncodeKind8Decision(encoder, model, b);
    encoder.Flush();
    const double coded = encoder.BitsUsed();
    EXPECT_GE(coded, ideal - 2) << s.name;
    EXPECT_LE(coded, ideal * 1.002 + 24) << s.name;

    const std::vector<uint8_t>& payload = sink.FinishPayload();
    CInBitStream in(payload);
    ArithDecoder decoder(in);
    CBinaryModel readModel;
    for (size_t i = 0; i < bits.size(); ++i) {
      ASSERT_EQ(DecodeKind8Decision(decoder, readModel), bits[i]) << s.name << " decision " << i;
    }
    EXPECT_EQ(decoder.BitsUsed() + 2, encoder.BitsUsed()) << s.name;  // the flush adds 2
    EXPECT_EQ(readModel.P0(), model.P0());
  }
}

}  // namespace
}  // namespace quarlo
