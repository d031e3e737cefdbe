// The zero-tree coder frame and the embedded coder's pass loop and
// subordinate pass.
#include "zerotree/CZeroTreeEnc.h"

#include <cmath>

namespace quarlo {

void CZeroTreeEnc::BeginEncode(ArithEncoder& encoderIn) {
  startBytes = static_cast<int32_t>(encoderIn.BitsUsed() / 8u);
  lsp.Clear();
  encoder = &encoderIn;
}

int32_t CZeroTreeEnc::EndEncode() {
  const int32_t bytes = static_cast<int32_t>(encoder->BitsUsed() / 8u) - startBytes;
  encoder = nullptr;
  return bytes;
}

// Mirror: the kind-0 coefficient decoder runs the same pass loop, resetting
// its models at the same points.
int32_t CZeroTreeEnc::Encode(ArithEncoder& encoderIn, int32_t budget) {
  BeginEncode(encoderIn);
  CBasicEncoder refinement(encoderIn, 2, kModelLimit);
  CBasicEncoder d0(encoderIn, 4, kModelLimit);
  CBasicEncoder d1(encoderIn, 4, kModelLimit);
  CBasicEncoder d2(encoderIn, 4, kModelLimit);
  CBasicEncoder d3(encoderIn, 4, kModelLimit);
  const ZtDominantModels dominant = {&d0, &d1, &d2, &d3};

  for (int32_t T = threshold; T != 0; T >>= 1) {
    if (DominantPass(T, budget, dominant)) break;
    if (SubordinatePass(T, budget, refinement)) break;
    PassDone(T);
    refinement.ResetModel();
    for (CBasicEncoder* d : dominant) d->ResetModel();
  }
  return EndEncode();
}

// Mirror: the decoders' refinement pass reads one symbol per entry in the
// same list order.
bool CZeroTreeEnc::SubordinatePass(int32_t T, int32_t budget, CBasicEncoder& refinement) {
  if (T <= 1) return false;
  return lsp.Walk([&](ZtSigEntry& m) {
    if (BudgetSpent(budget)) return true;
    RefineEntry(T, refinement, m);
    return false;
  });
}

void CZeroTreeEnc::RefineEntry(int32_t T, CBasicEncoder& refinement, ZtSigEntry& m) {
  if (T <= 1) return;
  const int32_t half = T / 2;
  // Whole float magnitudes minus powers of two stay exact, so the rounding
  // here sees the coefficient's own rounded bits.
  const double r = std::floor(static_cast<double>(m.magnitude) + 0.5);
  if (r < T + half) {
    refinement.Encode(0);
    m.magnitude -= static_cast<float>(half);
  } else {
    refinement.Encode(1);
    m.magnitude -= static_cast<float>(T);
  }
}

}  // namespace quarlo
