// The zero-tree coder frame and the embedded coder's pass loop and
// subordinate pass.
#include "zerotree/CZeroTreeEnc.h"

#include "format/ZeroTreeFormat.h"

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
  CBasicEncoder refinement(encoderIn, kZeroTreeRefinementModel);
  CBasicEncoder d0(encoderIn, kDominantModel);
  CBasicEncoder d1(encoderIn, kDominantModel);
  CBasicEncoder d2(encoderIn, kDominantModel);
  CBasicEncoder d3(encoderIn, kDominantModel);
  const ZtDominantModels dominant = {&d0, &d1, &d2, &d3};
  BuildBelow();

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
  for (ZtSigEntry& m : lsp) {
    if (BudgetSpent(budget)) return true;
    RefineEntry(T, refinement, m);
  }
  return false;
}

}  // namespace quarlo
