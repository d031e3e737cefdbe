// Test and benchmark helper: the arithmetic coder's rules written plainly,
// one renormalisation step and one bit at a time into a string of '0' and
// '1', as the reference its fast forms are checked against.
#pragma once

#include <cstdint>
#include <string>

namespace quarlo::test {

struct PlainArithCoder {
  void Bit(int bit);
  // The share [below, through) of total against the current interval.
  void Symbol(int below, int through, int total);
  void Flush();
  uint32_t BitsUsed() const { return bitCount + static_cast<uint32_t>(pending) + 2u; }

  int64_t low = 0;
  int64_t high = 0xffff;
  int pending = 0;
  uint32_t bitCount = 0;
  std::string bits;

 private:
  void Emit(int bit);
  void Renormalise();
};

}  // namespace quarlo::test
