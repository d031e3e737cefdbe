// Parameters, bit limit and run counter shared by the run-length plus
// arithmetic encoder and its decoder mirror.
#pragma once

#include <cassert>
#include <cstdint>
#include <limits>

namespace quarlo {

class CAcPlusRlc {
 public:
  // Threshold that stands for "no run mode" (zeroThreshold 0).
  static constexpr int kNoRunThreshold = 0xFFFFFF;

  // valueCount a: values 0..a-1, the escape symbol is a. zeroThreshold b:
  // zeros that trigger the escape, 0 for no run mode. runBits k: a coded run
  // length is 0..2^k-1.
  CAcPlusRlc(int valueCountIn, int zeroThresholdIn, int runBitsIn)
      : valueCount(valueCountIn),
        zeroThreshold(zeroThresholdIn != 0 ? zeroThresholdIn : kNoRunThreshold),
        runBits(runBitsIn),
        maxRun((1 << runBitsIn) - 1),
        runMode(zeroThresholdIn != 0),
        run(-zeroThreshold) {
    assert(valueCountIn >= 1 && zeroThresholdIn >= 0 && 0 <= runBitsIn && runBitsIn <= 16);
  }
  virtual ~CAcPlusRlc() = default;

  // Coding steps are refused once BitsUsed of the arithmetic coder reaches limit.
  void SetBitLimit(uint32_t limit) { bitLimit = limit; }
  uint32_t BitLimit() const { return bitLimit; }

  int ValueCount() const { return valueCount; }
  int ZeroThreshold() const { return zeroThreshold; }
  int RunBits() const { return runBits; }
  int MaxRun() const { return maxRun; }
  bool RunMode() const { return runMode; }
  // r < 0: r + B zeros seen and not coded; r >= 0: the escape is coded for B
  // zeros and r more are seen and not coded.
  int RunCounter() const { return run; }

  // Symbols of the value model: a values and, in run mode, the escape.
  int SymbolCount() const { return runMode ? valueCount + 1 : valueCount; }
  int SymbolLimit() const { return (valueCount + 1) * 256; }
  int RunSymbolCount() const { return 1 << runBits; }
  int RunSymbolLimit() const { return (1 << runBits) * 256; }

 protected:
  const int valueCount;
  const int zeroThreshold;  // B
  const int runBits;        // k
  const int maxRun;         // M = 2^k - 1
  const bool runMode;
  uint32_t bitLimit = std::numeric_limits<uint32_t>::max();
  int run;  // r
};

}  // namespace quarlo
