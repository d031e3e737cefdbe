// A small coefficient frame drawn from fuzz input: a geometry the encoder
// accepts and values from classes that reach the coders' corners (exact
// halves, powers of two, the largest usable magnitude, NaN, infinities).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "FuzzInput.h"
#include "frame/CFrameDWT.h"

namespace quarlo::fuzz {

struct FuzzFrame {
  int width = 0;
  int height = 0;
  int levels = 0;
  std::vector<float> values;  // W x H, row-major: the content of inp.dat

  // A fresh frame holding the values, mean 0 and tag 18 as the program's.
  std::unique_ptr<CFrameDWT> Build() const;
  // Whether some value is NaN, infinite or of magnitude 2^31 or more.
  bool HasUnusableValue() const;
};

enum class ValueSet {
  kAny,     // every float, NaN and infinities included
  kUsable,  // only what the coefficient check accepts
};

// Levels 1..6, sides multiples of 2^(L+1) up to 128, then one value class
// byte (and its operands) per coefficient; values past the input are zero.
FuzzFrame DrawFrame(FuzzInput& input, ValueSet set);

// The inverse of FuzzInput::Range, and of DrawFrame for given values (each
// written as its raw bits), for building seed inputs.
void AppendRange(std::vector<uint8_t>& out, int lo, int hi, int value);
void AppendFrame(std::vector<uint8_t>& out, const FuzzFrame& frame);

}  // namespace quarlo::fuzz
