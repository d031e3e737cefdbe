// The decoder of coder kind 8: the decoder side of the shared traversal
// (TKind8Coder), which reads each decision from the stream, and the
// reconstruction of the coefficients from what was read.
// Mirror of CKind8Enc.
#pragma once

#include <cstdint>
#include <memory>

#include "decoder/ArithDecoder.h"
#include "decoder/CDecodeLimit.h"
#include "decoder/CDecodedFrame.h"
#include "decoder/Kind8Reconstruction.h"
#include "decoder/StreamHeader.h"
#include "geometry/CKind8Geometry.h"

namespace quarlo {

template <class Side>
class TKind8Coder;

class CKind8Dec final {
 public:
  // reach: the most decisions the data can hold (CDecodeLimit::ReachableDecisions).
  CKind8Dec(const StreamHeader& header, uint64_t reach);
  ~CKind8Dec();
  CKind8Dec(const CKind8Dec&) = delete;
  CKind8Dec& operator=(const CKind8Dec&) = delete;

  // Decodes planes from 2^exponent down until limit stops it or every plane
  // is decoded (then the chunk must end there, see CDecodeLimit).
  void Decode(ArithDecoder& decoder, CDecodeLimit& limit);

  // Writes every coefficient whose sign was decoded into out (the rest stay 0).
  void Reconstruct(CDecodedFrame& out, Kind8Reconstruction rule) const;

  int PlanesCompleted() const;
  // The decisions Decode read: the traversal's first ones, one per test
  // point that let it go on.
  uint64_t Decisions() const { return decisions; }

 private:
  class Side;
  // The width w of the M interval of LSP entry i where decoding stopped.
  uint32_t IntervalWidth(size_t i) const;
  // Per band, the adaptive rule's slope (0: use the middle).
  std::vector<double> BandSlopes() const;
  int BandNumber(int x, int y) const;

  CKind8Geometry geometry;
  int exponent;
  uint64_t decisions = 0;
  std::unique_ptr<Side> side;
  std::unique_ptr<TKind8Coder<Side>> coder;
};

}  // namespace quarlo
