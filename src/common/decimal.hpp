#pragma once
// Plain decimal written straight into a buffer that has room for it, for the lines that the lab
// says for every command: two digits a step from a table, without std::to_chars's checks of
// room.
//
//   std::array<char, unionfind::common::kLongestDecimal> text;
//   char* end = unionfind::common::writeDecimal(text.data(), -1234);  // "-1234"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace unionfind::common {

// The most characters that writeDecimal writes: a sign and 19 digits.
inline constexpr std::size_t kLongestDecimal = 20;

// Writes `number` in plain decimal, a minus sign first when it is negative, at `at`, where
// kLongestDecimal characters are free; returns the end of what it wrote. O(its digits).
inline char* writeDecimal(char* at, long long number) {
  static constexpr auto kPowers = [] {  // 10^0 to 10^19
    std::array<unsigned long long, kLongestDecimal> powers{};
    unsigned long long power = 1;
    for (unsigned long long& each : powers) {
      each = power;
      power *= 10;  // wraps after 10^19, unused
    }
    return powers;
  }();
  static constexpr char kPairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  auto magnitude = static_cast<unsigned long long>(number);
  if (number < 0) {
    *at++ = '-';
    magnitude = 0 - magnitude;  // LLONG_MIN too, whose magnitude no long long holds
  }
  // The digits, from the magnitude's bits: 1233 / 4096 is a little above log10(2).
  const unsigned long long odd = magnitude | 1;  // as many digits, and at least one bit
  const auto guess = static_cast<std::size_t>(std::bit_width(odd)) * 1233 >> 12;
  const std::size_t length = guess + (odd >= kPowers[guess] ? 1 : 0);
  char* const end = at + length;
  // From the last pair of digits back, in 32 bits when the magnitude fits, as most do: a
  // division by 100 costs less there.
  const auto writeBackFrom = [end](auto rest) {
    char* digits = end;
    for (; rest >= 100; rest /= 100) {
      const auto pair = static_cast<std::size_t>(rest % 100) * 2;
      digits -= 2;
      digits[0] = kPairs[pair];
      digits[1] = kPairs[pair + 1];
    }
    if (rest >= 10) {
      const auto pair = static_cast<std::size_t>(rest) * 2;
      digits[-2] = kPairs[pair];
      digits[-1] = kPairs[pair + 1];
    } else {
      digits[-1] = static_cast<char>('0' + rest);
    }
  };
  if (magnitude <= std::numeric_limits<std::uint32_t>::max()) {
    writeBackFrom(static_cast<std::uint32_t>(magnitude));
  } else {
    writeBackFrom(magnitude);
  }
  return end;
}

}  // namespace unionfind::common
