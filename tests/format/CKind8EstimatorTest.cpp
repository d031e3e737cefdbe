// The kind-8 estimate of a decision (two-rate context models mixed in the
// logistic domain, refined by a second-stage table) against a plain form of
// its definition, and coded and read back through the arithmetic coder.
#include "format/CKind8Estimator.h"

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
#include "format/LogisticDomain.h"
#include "kind8/Kind8DecisionEncoder.h"

namespace quarlo {
namespace {

using logistic::Squash;
using logistic::Stretch;

TEST(LogisticDomainTest, SquashFollowsTheLogisticCurveAndStretchInvertsIt) {
  for (int i = 0; i <= 128; ++i) {
    // The 129 points lie a quarter of a logit apart, from -16 to 16, with 65536 standing for a
    // probability of one. Squash takes 1/128 logit units, so neighbouring points are 32 steps
    // apart.
    EXPECT_EQ(logistic::kSquashPoints[static_cast<size_t>(i)], std::lround(65536 / (1 + std::exp(-(i - 64) / 4.0))));
  }
  EXPECT_EQ(Squash(0), 32768);
  for (int d = -2047; d <= 2047; ++d) {
    ASSERT_LE(Squash(d - 1), Squash(d)) << d;
    // Within 1 % of the curve (and the points' rounding), where linear
    // interpolation between points a quarter of a logit apart leaves it.
    const double exact = 65536 / (1 + std::exp(-d / 128.0));
    ASSERT_NEAR(Squash(d), exact, 0.01 * std::min(exact, 65536 - exact) + 1.5) << d;
  }
  for (int p = 0; p < 65536; ++p) {
    const int d = Stretch(p);
    // Stretch gives the smallest d whose Squash reaches p. At the two limits there may be no such
    // d, or a smaller one outside the range, so one half of the check is waived there.
    ASSERT_TRUE(d == logistic::kLimit || Squash(d) >= p) << p;
    ASSERT_TRUE(d == -logistic::kLimit || Squash(d - 1) < p) << p;
  }
}

using PlainModel = test::PlainBinaryModel;

// The reference estimator: whole numbers held in doubles, with an explicit floor or trunc wherever
// rounding matters. Code must repeat that rounding exactly, because the test compares P0 for
// equality.
struct PlainEstimator {
  struct Context {
    PlainModel model;
    // Second-stage points 128 stretch units apart, from -2048 to 2048. Each starts as Squash of
    // its own position, so at first the refinement roughly returns what it is given.
    double sse[33];
  };
  // One flat array for all decisions; FirstContext gives where a decision's own contexts begin.
  // The 828 is the sum of the six tables: 288 + 360 + 36 + 60 + 60 + 24.
  std::vector<Context> contexts;
  PlainModel plane[6][16][4];
  double weights[6][4][4];

  PlainEstimator() : contexts(828) {
    for (Context& c : contexts)
      for (int i = 0; i < 33; ++i) c.sse[i] = Squash((i - 16) * 128);
    // Three weights of 22000 / 65536, about 0.336 each, start the mix close to the mean of the
    // three stretched inputs; the constant input starts without a say.
    for (auto& d : weights)
      for (auto& g : d) g[0] = g[1] = g[2] = 22000, g[3] = 0;
  }

  // P0 of the coder, then the update with bit.
  int Code(kind8::Decision decision, int context, int depth, int group, int bit) {
    Context& c = contexts[static_cast<size_t>(kind8::FirstContext(decision) + context)];
    PlainModel& p = plane[decision][std::min(depth, 15)][group];
    double* w = weights[decision][group];
    // The models hold the probability of 0, so each is turned into that of 1 before Stretch. The
    // constant 256 lets the fourth weight act as a bias.
    const double st[4] = {static_cast<double>(Stretch(static_cast<int>(65535 - c.model.q1))),
                          static_cast<double>(Stretch(static_cast<int>(65535 - c.model.q2))),
                          static_cast<double>(Stretch(static_cast<int>(65535 - std::floor((p.q1 + p.q2) / 2)))), 256};
    const double dot = w[0] * st[0] + w[1] * st[1] + w[2] * st[2] + w[3] * st[3];
    const int d = static_cast<int>(std::clamp(std::floor(dot / 65536), -2047.0, 2047.0));
    const double mixed = Squash(d);
    // With d held within 2047 either way, point runs from 0 to 31. For d = 100, 2148 / 128 gives
    // point 16 and remainder 100, so fraction is 3200 of 4096 and point 17 has the larger share.
    const int point = (d + 2048) / 128;
    const double fraction = (d + 2048) % 128 * 32;
    const int next = std::min(point + 1, 32);
    const double refined = std::floor((c.sse[point] * (4096 - fraction) + c.sse[next] * fraction) / 4096);
    const double p1 = std::clamp(std::floor((mixed + refined) / 2), 4.0, 65532.0);
    // The coder wants the probability of 0 in units of 2^-15, hence the halving; the clamp keeps
    // both outcomes possible.
    const int p0 = static_cast<int>(std::clamp(std::floor((65536 - p1) / 2), 2.0, 32766.0));

    // The weights learn from the mixer's own output, not the refined one. For mixed = 32768 and
    // bit 1 the error is (4096 - 2048) * 24 = 49152, which raises the bias weight by 192.
    const double err = (bit * 4096 - std::floor(mixed / 16)) * 24;
    for (int i = 0; i < 4; ++i) w[i] += std::floor((st[i] * err + 32768) / 65536);
    const double target = bit != 0 ? 65535 : 0;
    // Both points move towards the bit by 1/64 of their distance, scaled by their share in the
    // interpolation; trunc rounds the step towards zero on either side.
    c.sse[point] += std::trunc((target - c.sse[point]) * (4096 - fraction) / (4096 * 64));
    c.sse[next] += std::trunc((target - c.sse[next]) * fraction / (4096 * 64));
    c.model.Update(bit);
    p.Update(bit);
    return p0;
  }
};

struct Step {
  kind8::Decision decision;
  int context, depth, group, bit;
};

// Decisions spread over a few contexts of every table, each context with a
// probability of its own that drifts with the depth.
std::vector<Step> Steps(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  std::vector<Step> steps(n);
  for (size_t i = 0; i < n; ++i) {
    const auto decision = static_cast<kind8::Decision>(rng() % kind8::kDecisions);
    // Picks five contexts spread over the table: one of 24 contexts gives 0, 4, 8, 12 and 16.
    const int context = static_cast<int>(rng() % 5) * (kind8::kContexts[decision] / 5);
    // Depth climbs from 0 to 19, so the last quarter of the steps falls in the shared depth cell
    // 15.
    const int depth = static_cast<int>(i * 20 / n);
    const double one = std::fmod(0.013 * (context + 1) + 0.04 * depth, 1.0);
    steps[i] = {decision, context, depth, static_cast<int>(rng() % 4), unit(rng) < one ? 1 : 0};
  }
  return steps;
}

TEST(CKind8EstimatorTest, FollowsThePlainFormAndCodesWhatItEstimates) {
  const std::vector<Step> steps = Steps(60000, 3);
  CKind8Estimator estimator;
  PlainEstimator plain;
  COutBitBuffer sink;
  ArithEncoder encoder(sink);
  double ideal = 0;
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    CMixedDecision m = estimator.Decision(s.decision, s.context, s.depth, s.group);
    const int p0 = plain.Code(s.decision, s.context, s.depth, s.group, s.bit);
    // P0 is compared before the bit is coded. The plain form has already learned the bit inside
    // Code, while the estimator learns it through EncodeKind8Decision, so a missed update shows at
    // a later step.
    ASSERT_EQ(m.P0(), p0) << "decision " << i;
    ideal -= std::log2(s.bit != 0 ? 1 - p0 / 32768.0 : p0 / 32768.0);
    EncodeKind8Decision(encoder, m, s.bit);
  }
  encoder.Flush();
  EXPECT_GE(encoder.BitsUsed(), ideal - 2);
  EXPECT_LE(encoder.BitsUsed(), ideal * 1.002 + 24);

  const std::vector<uint8_t>& payload = sink.FinishPayload();
  CInBitStream in(payload);
  ArithDecoder decoder(in);
  // The reader starts afresh and learns from the decoded bits alone, so it stays in step only if
  // decoding updates it exactly as encoding did.
  CKind8Estimator reader;
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    CMixedDecision m = reader.Decision(s.decision, s.context, s.depth, s.group);
    ASSERT_EQ(DecodeKind8Decision(decoder, m), s.bit) << "decision " << i;
  }
}

}  // namespace
}  // namespace quarlo
