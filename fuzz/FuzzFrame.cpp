// Drawing fuzz frames, and writing the bytes that draw a given one.
#include "FuzzFrame.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace quarlo::fuzz {

namespace {

// Must stay at least 128: DrawFrame allows 6 levels, whose unit is 2^7 = 128, and a smaller limit
// would leave zero units to choose from.
constexpr int kMaxSide = 128;
constexpr float kLimit = 2147483648.0f;  // 2^31: the first magnitude the coders cannot take

// The order is part of the input layout: a selector byte picks its class modulo kClassCount, so
// reordering or inserting a class changes what saved inputs draw.
enum ValueClass : uint8_t {
  kZero,
  kSmallInteger,
  kHalf,
  kWideInteger,
  kRawBits,
  kSpecial,
  kRepeat,
  kPowerOfTwo,
  kClassCount
};

const float kSpecials[] = {
    std::numeric_limits<float>::quiet_NaN(),
    -std::numeric_limits<float>::quiet_NaN(),
    std::numeric_limits<float>::infinity(),
    -std::numeric_limits<float>::infinity(),
    kLimit,
    -kLimit,
    2147483520.0f,  // the largest float below 2^31
    -2147483520.0f,
    65536.0f,  // the first value a layer exponent of 4 bits cannot start from
    65535.5f,
    0.49999997f,  // just below a half: rounds to 0
    0.5f,
    -0.5f,
    1.5f,
    std::numeric_limits<float>::denorm_min(),
    -0.0f,
};
constexpr int kSpecialCount = sizeof kSpecials / sizeof kSpecials[0];

float DrawValue(FuzzInput& input, uint8_t selector, float previous) {
  switch (selector % kClassCount) {
    case kZero:
      return 0.0f;
    case kSmallInteger:
      return static_cast<float>(static_cast<int8_t>(input.Byte()));
    case kHalf:
      return static_cast<float>(static_cast<int8_t>(input.Byte())) + 0.5f;
    case kWideInteger:
      return static_cast<float>(static_cast<int16_t>(input.Range(0, 65535)));
    case kRawBits:
      return input.Float();
    case kSpecial:
      // The quotient picks the entry: selector 53 gives class 53 % 8 = 5 and entry 53 / 8 = 6,
      // which is 2147483520.
      return kSpecials[(selector / kClassCount) % kSpecialCount];
    case kRepeat:
      return previous;
    default: {
      // +-2^k, or half below it: the edges of the coders' intervals.
      const uint8_t b = input.Byte();
      // The exponent stops at 30, which keeps the power below kLimit. The two flag bits also count
      // towards the exponent: byte 0xC3 is 195, 195 % 31 = 9, so 512 becomes 511.5 and then
      // -511.5.
      const float power = std::ldexp(1.0f, b % 31);
      const float value = (b & 0x80) != 0 ? power - 0.5f : power;
      return (b & 0x40) != 0 ? -value : value;
    }
  }
}

float MakeUsable(float v) {
  if (std::isnan(v)) return 0.0f;
  return std::fabs(v) < kLimit ? v : std::copysign(2147483520.0f, v);
}

// Each value in the shortest class that gives it exactly (-0.0 as raw bits).
void AppendValue(std::vector<uint8_t>& out, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  // Compares the bits, not the value, because -0.0f == 0.0f would lose the sign.
  if (bits == 0) {
    out.push_back(kZero);
  } else if (v != 0.0f && v == std::trunc(v) && std::fabs(v) <= 127.0f) {
    out.push_back(kSmallInteger);
    out.push_back(static_cast<uint8_t>(static_cast<int8_t>(v)));
  } else if (v - 0.5f == std::trunc(v - 0.5f) && v - 0.5f >= -128.0f && v - 0.5f <= 127.0f) {
    out.push_back(kHalf);
    out.push_back(static_cast<uint8_t>(static_cast<int8_t>(v - 0.5f)));
  } else if (v != 0.0f && v == std::trunc(v) && std::fabs(v) <= 32767.0f) {
    out.push_back(kWideInteger);
    // The detour through int16_t keeps negatives in range: -300 becomes 65236, written as D4 FE,
    // and DrawValue's cast turns it back.
    AppendRange(out, 0, 65535, static_cast<uint16_t>(static_cast<int16_t>(v)));
  } else {
    // NaN and the infinities also end here, since they fail the comparisons above.
    out.push_back(kRawBits);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  }
}

}  // namespace

std::unique_ptr<CFrameDWT> FuzzFrame::Build() const {
  // EncodeFuzzer's ExpectHeader requires tag 18 and mean 0, so these constants must change
  // together with it.
  auto frame = std::make_unique<CFrameDWT>(width, height, static_cast<unsigned>(levels), 0.0f, 18);
  std::vector<uint8_t> bytes(values.size() * 4);
  std::memcpy(bytes.data(), values.data(), bytes.size());
  frame->LoadCoefficients(bytes.data(), bytes.size());
  return frame;
}

bool FuzzFrame::HasUnusableValue() const {
  for (const float v : values) {
    // Negated so that NaN, which fails every ordered comparison, counts as unusable.
    if (!(std::fabs(v) < kLimit)) return true;
  }
  return false;
}

FuzzFrame DrawFrame(FuzzInput& input, ValueSet set) {
  FuzzFrame frame;
  frame.levels = input.Range(1, 6);
  const int unit = 1 << (frame.levels + 1);
  frame.width = unit * input.Range(1, kMaxSide / unit);
  frame.height = unit * input.Range(1, kMaxSide / unit);
  frame.values.assign(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height), 0.0f);
  float previous = 0.0f;
  for (float& v : frame.values) {
    // Once the input runs out, the remaining values keep the zero from assign.
    if (input.Left() == 0) break;
    v = DrawValue(input, input.Byte(), previous);
    if (set == ValueSet::kUsable) v = MakeUsable(v);
    // Stored after MakeUsable, so a repeat in a kUsable frame is usable too.
    previous = v;
  }
  return frame;
}

// Low byte first, with a second byte only for more than 256 possible values. The value must lie in
// lo..hi, or the offset is cut silently.
void AppendRange(std::vector<uint8_t>& out, int lo, int hi, int value) {
  const uint32_t offset = static_cast<uint32_t>(value - lo);
  out.push_back(static_cast<uint8_t>(offset));
  if (static_cast<uint32_t>(hi - lo) + 1 > 256) out.push_back(static_cast<uint8_t>(offset >> 8));
}

// Mirrors DrawFrame's reading order. Sides must be whole multiples of the unit: 16 x 8 with 2
// levels has unit 8 and starts with bytes 1, 1, 0.
void AppendFrame(std::vector<uint8_t>& out, const FuzzFrame& frame) {
  AppendRange(out, 1, 6, frame.levels);
  const int unit = 1 << (frame.levels + 1);
  AppendRange(out, 1, kMaxSide / unit, frame.width / unit);
  AppendRange(out, 1, kMaxSide / unit, frame.height / unit);
  for (const float v : frame.values) AppendValue(out, v);
}

}  // namespace quarlo::fuzz
