// The encoder of coder kind 8: the encoder side of the shared traversal
// (TKind8Coder), which knows every coefficient and codes each decision.
// Mirror: CKind8Dec reads the same decisions through the same traversal.
#pragma once

#include <cstdint>
#include <memory>

#include "entropy/ArithEncoder.h"
#include "frame/CFrameDWT.h"
#include "geometry/CKind8Geometry.h"

namespace quarlo {

class CKind8Enc final {
 public:
  // Takes what the decisions need from the frame, which must outlive Encode:
  // per coefficient the bit width of M and the sign, per coefficient with
  // offspring the bit width of the largest M below it. Throws QuarloError
  // for a largest magnitude that is not a finite value below 2^31.
  explicit CKind8Enc(const CFrameDWT& frame);
  ~CKind8Enc();
  CKind8Enc(const CKind8Enc&) = delete;
  CKind8Enc& operator=(const CKind8Enc&) = delete;

  // The header's magnitude exponent: the first threshold is 2^Exponent().
  int Exponent() const { return exponent; }

  // Codes the frame until floor(BitsUsed / 8) reaches its value at the start
  // plus budget (compared unsigned, as kind 1 does), or every plane is coded.
  // Returns the whole bytes the coefficient data advanced the count.
  int32_t Encode(ArithEncoder& encoder, int32_t budget);

 private:
  class Side;

  // Bit width of M, and kNegative for a negative coefficient.
  static constexpr uint8_t kWidthMask = 0x3f;
  static constexpr uint8_t kNegative = 0x80;
  uint8_t Class(int x, int y) const { return ClassCell(x, y); }
  const uint8_t& ClassCell(int x, int y) const { return classes[QuadIndex(x, y, geometry.Width())]; }
  // Bit width of the largest M among the descendants of (x, y), which has
  // offspring (so x < W / 2 and y < H / 2).
  uint8_t Below(int x, int y) const { return BelowCell(x, y); }
  const uint8_t& BelowCell(int x, int y) const { return below[QuadIndex(x, y, geometry.Width() / 2)]; }
  void BuildBelow();

  // Both tables keep each 2 x 2 block from an even (x, y) in four
  // consecutive bytes, so that a set's offspring share one cache line.
  static size_t QuadIndex(int x, int y, int width) {
    return (static_cast<size_t>(y / 2) * Pairs(width) + static_cast<size_t>(x / 2)) * 4 +
           static_cast<size_t>((y & 1) * 2 + (x & 1));
  }
  static size_t QuadSize(int width, int height) { return Pairs(height) * Pairs(width) * 4; }
  static size_t Pairs(int side) { return static_cast<size_t>((side + 1) / 2); }

  struct FreeBytes {
    void operator()(uint8_t* p) const;
  };
  const CFrameDWT& frame;
  CKind8Geometry geometry;
  int exponent;
  std::unique_ptr<uint8_t[], FreeBytes> classes;
  std::unique_ptr<uint8_t[], FreeBytes> below;
};

}  // namespace quarlo
