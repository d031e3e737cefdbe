// The output guard's frames: geometry table and value generators.
#include "guard/GuardFrames.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace quarlo::test {

namespace {

// splitmix64: small, fixed and the same on every platform.
class GuardRandom final {
 public:
  explicit GuardRandom(uint64_t seed) : state(seed) {}

  uint64_t Next() {
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(Next() % n); }
  float Sign() { return (Next() & 1u) != 0 ? -1.0f : 1.0f; }

 private:
  uint64_t state;
};

// The level of pyramid position (x, y): 0 for the finest detail bands, L for
// the approximation.
int LevelOf(int x, int y, int width, int height, int levels) {
  for (int t = 0; t < levels; ++t) {
    if (x >= (width >> (t + 1)) || y >= (height >> (t + 1))) return t;
  }
  return levels;
}

float Value(const GuardFrame& f, GuardRandom& random, int x, int y) {
  const int level = LevelOf(x, y, f.width, f.height, f.levels);
  const float scale = std::ldexp(1.0f, 2 * level);  // coarser levels carry more
  switch (f.values) {
    case GuardValues::kRandom: {
      // Log-uniform magnitudes from 2^-3 to 2^12, with exact zeros now and then.
      if (random.Below(16) == 0) return 0.0f;
      return random.Sign() * static_cast<float>(std::exp2(-3.0 + 15.0 * random.Unit()));
    }
    case GuardValues::kSmooth:
      return scale * static_cast<float>(3.0 * std::sin(0.11 * x + 0.05 * y) + 2.0 * std::cos(0.07 * y) + 0.3);
    case GuardValues::kSparse:
      return random.Below(97) == 0 ? random.Sign() * static_cast<float>(random.Below(5000) + 1) + 0.25f : 0.0f;
    case GuardValues::kFlat:
      return static_cast<float>(f.seed % 7) * 1.5f;
    case GuardValues::kHuge: {
      // Up to the largest float below 2^31; many values above 2^24, where a
      // float no longer holds every whole number.
      if (random.Below(11) == 0) return random.Sign() * 2147483520.0f;
      return random.Sign() * static_cast<float>(std::exp2(30.999 * random.Unit()));
    }
    case GuardValues::kExactHalf:
      return random.Sign() * (static_cast<float>(random.Below(64)) + (random.Below(2) != 0 ? 0.5f : 0.0f));
  }
  return 0.0f;
}

}  // namespace

std::vector<GuardFrame> GuardFrameSet() {
  struct Geometry {
    int width;
    int height;
    int levels;
  };
  // Sides must be multiples of 2^(L+1); 4 x 4 with one level and 8 x 8 with
  // two are the smallest. Odd level sides (e.g. 96 / 32 = 3) and unequal
  // sides take the odd-offspring and cleared-quadrant paths.
  const Geometry geometries[] = {{4, 4, 1}, {8, 8, 2}, {16, 8, 1}, {32, 64, 3}, {96, 160, 4}, {192, 128, 5}};
  const GuardValues kinds[] = {GuardValues::kRandom, GuardValues::kSmooth, GuardValues::kSparse,
                               GuardValues::kFlat,   GuardValues::kHuge,   GuardValues::kExactHalf};
  std::vector<GuardFrame> frames;
  uint64_t seed = 1;
  for (const Geometry& g : geometries) {
    for (const GuardValues v : kinds) frames.push_back({g.width, g.height, g.levels, v, seed++});
  }
  frames.push_back({8, 8, 2, GuardValues::kFlat, 0});  // all zero
  frames.push_back({256, 256, 6, GuardValues::kRandom, 99});
  return frames;
}

const char* GuardValuesName(GuardValues values) {
  switch (values) {
    case GuardValues::kRandom:
      return "random";
    case GuardValues::kSmooth:
      return "smooth";
    case GuardValues::kSparse:
      return "sparse";
    case GuardValues::kFlat:
      return "flat";
    case GuardValues::kHuge:
      return "huge";
    case GuardValues::kExactHalf:
      return "half";
  }
  return "?";
}

std::vector<uint8_t> GuardCoefficients(const GuardFrame& frame) {
  GuardRandom random(frame.seed);
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height) * 4u);
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      const uint32_t bits = std::bit_cast<uint32_t>(Value(frame, random, x, y));
      for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(bits >> (8 * b)));
    }
  }
  return bytes;
}

uint64_t Fnv1a(const std::string& bytes) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (const char c : bytes) {
    h ^= static_cast<uint8_t>(c);
    h *= 0x100000001b3ull;
  }
  return h;
}

}  // namespace quarlo::test
