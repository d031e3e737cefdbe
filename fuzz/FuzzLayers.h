// Quality-layer settings drawn from fuzz input, and the dialogue answers
// that give them.
#pragma once

#include <string>

#include "FuzzInput.h"
#include "app/QualityLayers.h"

namespace quarlo::fuzz {

// 1 to 8 layers, each percentage a whole or half number in 0..100, the bit
// percentages summing to at most 100.
QualityLayers DrawLayers(FuzzInput& input);

// The answers as a user types them: the count, then a line of coefficient
// and a line of bit percentages.
std::string AnswerText(const QualityLayers& layers);

}  // namespace quarlo::fuzz
