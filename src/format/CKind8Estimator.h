// The probability of every kind-8 decision: the two-rate model of its
// context and a second model by plane and level, mixed in the logistic
// domain with weights learnt per decision and level group, then refined by
// a second-stage table per context (SSE) and averaged with it.
#pragma once

#include <algorithm>
#include <cstdint>

#include "format/CBinaryModel.h"
#include "format/Kind8Contexts.h"
#include "format/LogisticDomain.h"

namespace quarlo {

// Mixer weights in units of 2^-16: the context model's fast and slow
// estimates, the plane model's estimate and a bias.
struct Kind8MixWeights {
  static constexpr int kInputs = 4;
  int32_t w[kInputs] = {22000, 22000, 22000, 0};
};

// P(1) in units of 2^-16 at 33 points of the logistic domain, 128 apart,
// starting as the identity.
struct Kind8Sse {
  static constexpr int kPoints = 33;
  int32_t t[kPoints];
  Kind8Sse() {
    for (int i = 0; i < kPoints; ++i) t[i] = logistic::Squash((i - 16) * 128);
  }
};

// One decision's estimate, taken when it is made and trained with its
// outcome: P0() for the coder, then Update(bit).
class CMixedDecision final {
 public:
  static constexpr int kLearningRate = 24;
  static constexpr int kSseShift = 6;  // the table moves 1/64 of the way

  CMixedDecision(CBinaryModel& primaryIn, CBinaryModel& planeIn, Kind8MixWeights& weightsIn, Kind8Sse& sseIn)
      : primary(primaryIn), plane(planeIn), weights(weightsIn), sse(sseIn) {
    st[0] = logistic::Stretch(65535 - primary.Fast());
    st[1] = logistic::Stretch(65535 - primary.Slow());
    st[2] = logistic::Stretch(65535 - ((plane.Fast() + plane.Slow()) >> 1));
    st[3] = 256;
    int64_t dot = 0;
    for (int i = 0; i < Kind8MixWeights::kInputs; ++i) dot += int64_t{weights.w[i]} * st[i];
    const int d = std::clamp(static_cast<int>(dot >> 16), -logistic::kLimit, logistic::kLimit);
    mixed = logistic::Squash(d);
    const int pos = (d + 2048) * 32;  // the SSE points, 12 bits between neighbours
    point = pos >> 12;
    fraction = pos & 4095;
    const int64_t refined = (int64_t{sse.t[point]} * (4096 - fraction) + int64_t{sse.t[Next()]} * fraction) >> 12;
    p1 = std::clamp((mixed + static_cast<int>(refined)) >> 1, 4, 65532);
  }

  // The share of symbol 0 of CBinaryModel::kTotal.
  int P0() const { return std::clamp((65536 - p1) >> 1, 2, CBinaryModel::kTotal - 2); }

  void Update(int bit) {
    const int err = ((bit << 12) - (mixed >> 4)) * kLearningRate;
    for (int i = 0; i < Kind8MixWeights::kInputs; ++i) weights.w[i] += (st[i] * err + 0x8000) >> 16;
    // Both SSE points around the estimate move towards the outcome, each by
    // its share of the interpolation.
    const int64_t target = bit != 0 ? 65535 : 0;
    sse.t[point] += static_cast<int32_t>((target - sse.t[point]) * (4096 - fraction) / (4096 << kSseShift));
    sse.t[Next()] += static_cast<int32_t>((target - sse.t[Next()]) * fraction / (4096 << kSseShift));
    primary.Update(bit);
    plane.Update(bit);
  }

 private:
  int Next() const { return std::min(point + 1, Kind8Sse::kPoints - 1); }

  CBinaryModel& primary;
  CBinaryModel& plane;
  Kind8MixWeights& weights;
  Kind8Sse& sse;
  int st[Kind8MixWeights::kInputs];
  int mixed;
  int point;
  int fraction;
  int p1;
};

class CKind8Estimator final {
 public:
  static constexpr int kDepths = 16;  // planes below the first, capped

  // The estimate of a decision in context `context` of its table, made
  // `depth` planes below the first, at a coefficient of level group `group`.
  CMixedDecision Decision(kind8::Decision d, int context, int depth, int group) {
    const int i = kind8::FirstContext(d) + context;
    return CMixedDecision(primary[i], plane[d][std::min(depth, kDepths - 1)][group], weights[d][group], sse[i]);
  }

 private:
  CBinaryModel primary[kind8::kAllContexts];
  Kind8Sse sse[kind8::kAllContexts];
  CBinaryModel plane[kind8::kDecisions][kDepths][kind8::kLevelGroups];
  Kind8MixWeights weights[kind8::kDecisions][kind8::kLevelGroups];
};

}  // namespace quarlo
