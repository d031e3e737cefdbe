// Set partitioning as kind 1 codes it over the zero-tree pyramid and kind 7
// over each quality layer of the frame's bands: the two set types of the
// list of insignificant sets and the four models of a bit plane.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "format/ModelParameters.h"

namespace quarlo {

// A type-A set is all descendants of its coefficient; a type-B set all
// descendants of its offspring.
inline constexpr int32_t kSetTypeA = 0;
inline constexpr int32_t kSetTypeB = 1;

// Sorting pass: 0 insignificant, 1 positive, 2 negative.
inline constexpr ModelParameters kSignificanceModel{.alphabetSize = 3, .rescaleLimit = kCoefficientModelLimit};
// Whether a set of either type holds a significant coefficient.
inline constexpr ModelParameters kSetTypeAModel{.alphabetSize = 2, .rescaleLimit = kCoefficientModelLimit};
inline constexpr ModelParameters kSetTypeBModel{.alphabetSize = 2, .rescaleLimit = kCoefficientModelLimit};
// Refinement pass: a bit per coefficient significant in an earlier plane.
inline constexpr ModelParameters kSetRefinementModel{.alphabetSize = 2, .rescaleLimit = kCoefficientModelLimit};

// The four models of a bit plane on either side (Model is the encoder's or
// the decoder's adaptive model over its Coder); they restart together after
// every complete plane.
template <class Model>
struct SetPartitionModels {
  template <class Coder>
  explicit SetPartitionModels(Coder& coder)
      : refinement(coder, kSetRefinementModel),
        significance(coder, kSignificanceModel),
        typeA(coder, kSetTypeAModel),
        typeB(coder, kSetTypeBModel) {}

  void Reset() {
    for (Model* m : {&refinement, &significance, &typeA, &typeB}) m->ResetModel();
  }

  Model refinement;
  Model significance;
  Model typeA;  // whether a type-A set is significant
  Model typeB;  // whether a type-B set is significant
};

}  // namespace quarlo
