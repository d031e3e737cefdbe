// One line of the CDF 9/7 wavelet by lifting, with whole-sample symmetric
// extension at both ends, scaled to be close to orthonormal.
#pragma once

#include <cstddef>

namespace quarlo {

// Analysis of n samples (n even, at least 2) read and written with the given
// stride: the n/2 lowpass values land first, the n/2 highpass values after
// them. Lowpass gain at DC and highpass gain at Nyquist are both sqrt(2), so
// a 2-D level keeps the signal energy nearly unchanged. scratch holds n
// doubles; lifting in double keeps the round trip exact after rounding.
// Inverted by InverseLift97.
void ForwardLift97(float* line, std::ptrdiff_t stride, int n, double* scratch);

// Synthesis: lowpass half then highpass half back to n interleaved samples.
// Inverts ForwardLift97.
void InverseLift97(float* line, std::ptrdiff_t stride, int n, double* scratch);

}  // namespace quarlo
