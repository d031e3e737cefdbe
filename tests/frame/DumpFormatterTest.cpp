// The dump's number formatter against C's snprintf: edge values, every tie
// at hundredths in a range, and a few million random float bit patterns.
#include "frame/DumpFormatter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace quarlo {
namespace {

std::string Fixed2(float value) {
  // The text is taken from the range between the buffer's start and the returned end pointer, so
  // no terminating zero is relied on.
  char text[kFixed2MaxChars + 8];
  char* const end = FormatFixed2(text, value);
  return std::string(text, end);
}

std::string Printf(float value) {
  // The longest result is the negative of the largest float: a sign, 39 digits, the point and two
  // decimals make 43 characters.
  char text[64];
  // Widening to double is exact, so the only rounding is the one to hundredths.
  const int length = std::snprintf(text, sizeof text, "%9.2f", static_cast<double>(value));
  return std::string(text, static_cast<size_t>(length));
}

TEST(DumpFormatterTest, EdgeValuesPrintAsPrintfPrintsThem) {
  struct Case {
    float value;
    const char* expected;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Nine is a minimum width, so longer numbers spill over instead of being cut. A negative value
  // that rounds to zero keeps its sign, and 999999.995f is already 1000000 as a float.
  const Case cases[] = {
      {0.0f, "     0.00"},
      {-0.0f, "    -0.00"},
      {-0.004f, "    -0.00"},
      {0.005f, "     0.00"},  // the float lies just below 0.005
      {-0.005f, "    -0.00"},
      {0.015f, "     0.01"},
      {0.125f, "     0.12"},  // exact ties go to the even hundredth
      {0.375f, "     0.38"},
      {-0.625f, "    -0.62"},
      {2.675f, "     2.67"},
      {0.5f, "     0.50"},
      {-2.5f, "    -2.50"},
      {3.5f, "     3.50"},
      {-7.25f, "    -7.25"},
      {9.995f, "     9.99"},
      {99999.99f, " 99999.99"},
      {-99999.99f, "-99999.99"},
      {999999.995f, "1000000.00"},
      {2147483520.0f, "2147483520.00"},
      {-2147483648.0f, "-2147483648.00"},
      {1e30f, "1000000015047466219876688855040.00"},
      {std::numeric_limits<float>::max(), "340282346638528859811704183484516925440.00"},
      {std::numeric_limits<float>::denorm_min(), "     0.00"},
      {-std::numeric_limits<float>::denorm_min(), "    -0.00"},
      {inf, "      inf"},
      {-inf, "     -inf"},
      {nan, "      nan"},
      {-nan, "     -nan"},
  };
  for (const Case& c : cases) {
    // The bit pattern is printed on failure because decimal text would not tell apart neighbouring
    // floats or different NaNs.
    EXPECT_EQ(Fixed2(c.value), c.expected) << std::bit_cast<uint32_t>(c.value);
    EXPECT_EQ(Printf(c.value), c.expected) << "the table itself is wrong";
  }
}

// At hundredths a float is an exact tie only when it is an odd number of eighths.
TEST(DumpFormatterTest, EveryTieInRangeMatchesPrintf) {
  // Starting at an odd number and stepping by two visits odd k only. For k = 1 the value is 0.125,
  // or 12.5 hundredths, a true tie; each k / 8 here is exact in a float.
  for (int k = -400001; k <= 400001; k += 2) {
    const float value = static_cast<float>(k) / 8.0f;
    ASSERT_EQ(Fixed2(value), Printf(value)) << k << "/8";
  }
}

TEST(DumpFormatterTest, RandomBitPatternsMatchPrintf) {
  // The fixed seed gives the same sequence on each run, so a reported pattern can be reproduced.
  std::mt19937 random(20240229);
  for (int i = 0; i < (1 << 22); ++i) {
    // Raw bits reach subnormals, infinities and NaNs, which a uniform distribution over a range
    // would not produce.
    const float value = std::bit_cast<float>(static_cast<uint32_t>(random()));
    ASSERT_EQ(Fixed2(value), Printf(value)) << std::bit_cast<uint32_t>(value);
  }
}

TEST(DumpFormatterTest, NeighboursOfPowersOfTwoMatchPrintf) {
  for (int e = -30; e <= 127; ++e) {
    const float power = std::ldexp(1.0f, e);
    float below = power;
    float above = power;
    // Float spacing changes at a power of two, so 64 steps are taken on each side. Even above
    // 2^127 these few steps stay far from infinity.
    for (int step = 0; step < 64; ++step) {
      below = std::nextafter(below, 0.0f);
      above = std::nextafter(above, std::numeric_limits<float>::infinity());
      for (const float value : {below, above, -below, -above}) {
        ASSERT_EQ(Fixed2(value), Printf(value)) << std::bit_cast<uint32_t>(value);
      }
    }
  }
}

TEST(DumpFormatterTest, DecimalIntegers) {
  // 99 and 100 lie on either side of a change in digit count, and 4294967295 is the largest input,
  // with ten digits.
  for (const uint32_t value : {0u, 7u, 10u, 99u, 100u, 4095u, 8191u, 65536u, 4294967295u}) {
    char text[kDecimalMaxChars];
    char* const end = FormatDecimal(text, value);
    EXPECT_EQ(std::string(text, end), std::to_string(value));
  }
}

}  // namespace
}  // namespace quarlo
