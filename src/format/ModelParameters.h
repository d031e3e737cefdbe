// The parameters of the adaptive models each coder kind builds, named in
// the format headers of the kinds so that encoder and decoder build the same
// models from one place.
#pragma once

namespace quarlo {

// A frequency model over symbols 0..alphabetSize-1 whose counts are halved
// when their total would pass rescaleLimit.
struct ModelParameters {
  int alphabetSize;
  int rescaleLimit;
};

// A run-length plus arithmetic coder: values 0..valueCount-1; zeroThreshold
// zeros start a run (0: no run mode); a coded run length has runBits bits,
// coded adaptively or as plain bits.
struct RunLengthParameters {
  int valueCount;
  int zeroThreshold;
  int runBits;
  bool adaptiveRuns;
};

// The rescale limit of every coefficient model of kinds 0, 1, 6 and 7.
inline constexpr int kCoefficientModelLimit = 256;

// A model that carries only plain (equiprobable) bits: its counts never change.
inline constexpr ModelParameters kPlainBitsModel{.alphabetSize = 2, .rescaleLimit = kCoefficientModelLimit};

}  // namespace quarlo
