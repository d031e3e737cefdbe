// The quality-layer settings of the layered coders and the console dialogue
// that asks for them.
#pragma once

#include <cstdio>

#include "format/StreamHeaderFields.h"

namespace quarlo {

struct QualityLayers {
  static constexpr int kMaxLayers = quarlo::kMaxLayers;

  int count = 1;
  float coefPercent[kMaxLayers] = {};  // share of the coefficient order per layer
  float bitPercent[kMaxLayers] = {};   // share of the bit budget per layer
};

// Asks on console and reads the answers from input: the layer count, then one
// coefficient-budget and one bit-budget percentage per layer, white space
// between answers. Each prompt ends with a space and is flushed before the
// read. Throws QuarloError naming the answer and the rule when an answer
// cannot be read as a number, the count is outside 1..8, a percentage is
// outside 0..100, the bit-budget percentages sum to more than 100, or the
// input ends first.
QualityLayers ReadQualityLayers(std::FILE* input, std::FILE* console);

// percent[i] / 100 for the first count entries: the fractions the coders take.
void PercentToFractions(const float* percent, int count, float* fractions);

}  // namespace quarlo
