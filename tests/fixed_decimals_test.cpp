// fixedDecimals against the text of std::to_chars, which this standard library has for
// doubles: ties, binary values just beside a tie, carries into the whole part, signs.

#include "common/fixed_decimals.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>

namespace {

using unionfind::common::fixedDecimals;

std::string toChars(double value, int decimals) {
  char text[64];
  const auto end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
  return {text, end};
}

TEST(FixedDecimals, RoundsAsToCharsDoes) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {0.0, 1, "0.0"},
      {-0.0, 1, "-0.0"},
      {-0.04, 1, "-0.0"},  // the sign stays on a value that rounds to zero
      {12.25, 1, "12.2"},  // a tie goes to the even digit
      {12.75, 1, "12.8"},
      {0.15, 1, "0.1"},    // 0.1499999... in binary
      {0.005, 2, "0.01"},  // 0.0050000...01 in binary
      {1.125, 2, "1.12"},
      {1.375, 2, "1.38"},
      {9.96, 1, "10.0"},  // the decimals carry into the whole part
      {0.9996, 3, "1.000"},
      {1e-300, 3, "0.000"},  // far below the last decimal
      {2.5, 0, "2"},
      {3.5, 0, "4"},
      {4503599627370497.0, 1, "4503599627370497.0"},  // 2^52 + 1: no fraction bits left
      {0x1p62, 2, "4611686018427387904.00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fixedDecimals(c.value, c.decimals), c.text) << c.value << ", " << c.decimals;
    EXPECT_EQ(fixedDecimals(c.value, c.decimals), toChars(c.value, c.decimals)) << c.value;
  }
}

TEST(FixedDecimals, AgreesWithToCharsOverManyValues) {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> anywhere(-5000.0, 5000.0);
  std::uniform_int_distribution<int> eighths(-80000, 80000);
  std::uniform_int_distribution<int> steps(-4, 4);
  for (int i = 0; i < 200000; ++i) {
    // Values of the kinds the drawings and the summaries make: sums of halves and quarters,
    // means of counts, and values one or two units in the last place beside those.
    const double exact = eighths(random) / 8.0;
    const double values[] = {anywhere(random), exact, std::nextafter(exact, exact + steps(random)),
                             static_cast<double>(eighths(random)) / (1 + i % 997)};
    for (double value : values) {
      for (int decimals = 0; decimals <= 3; ++decimals) {
        ASSERT_EQ(fixedDecimals(value, decimals), toChars(value, decimals))
            << value << " with " << decimals << " decimals";
      }
    }
  }
}

}  // namespace
