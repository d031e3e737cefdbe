// Kind 0, the embedded zero-tree coder: the models of its dominant and
// subordinate passes. Each bit plane codes every cell's class through the
// dominant model of its context, then one refinement bit per significant
// coefficient.
#pragma once

#include "format/ModelParameters.h"

namespace quarlo {

// Dominant pass: one model per context, four classes each.
inline constexpr int kDominantContexts = 4;
inline constexpr ModelParameters kDominantModel{.alphabetSize = 4, .rescaleLimit = kCoefficientModelLimit};
// Subordinate pass: a bit per significant coefficient.
inline constexpr ModelParameters kZeroTreeRefinementModel{.alphabetSize = 2, .rescaleLimit = kCoefficientModelLimit};

}  // namespace quarlo
