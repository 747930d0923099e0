#include "common/fixed_decimals.hpp"

#include <array>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace unionfind::common {

std::string fixedDecimals(double value, int decimals) {
  assert(std::isfinite(value) && std::fabs(value) < 0x1p63 && 0 <= decimals && decimals <= 3);
  std::uint64_t scale = 1;  // 10^decimals
  for (int i = 0; i < decimals; ++i) {
    scale *= 10;
  }
  // |value| = mantissa * 2^exponent, the mantissa a whole number below 2^53.
  int exponent = 0;
  const double fraction = std::frexp(std::fabs(value), &exponent);
  const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  exponent -= 53;
  // |value| rounded is whole + part / scale.
  std::uint64_t whole = 0;
  std::uint64_t part = 0;
  if (exponent >= 0) {
    whole = mantissa << exponent;  // exponent <= 10, as |value| < 2^63
  } else if (exponent > -64) {
    // The binary fraction below / 2^shift, times scale, split into the decimals kept (part)
    // and the rest, which decides the rounding. below * scale < 2^53 * 1000 < 2^63.
    const int shift = -exponent;
    const std::uint64_t mask = (std::uint64_t{1} << shift) - 1;
    whole = mantissa >> shift;
    const std::uint64_t scaled = (mantissa & mask) * scale;
    part = scaled >> shift;
    const std::uint64_t rest = scaled & mask;
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    const std::uint64_t lastDigit = decimals > 0 ? part : whole;
    if (rest > half || (rest == half && lastDigit % 2 == 1)) {
      ++part;
    }
    if (part == scale) {
      ++whole;
      part = 0;
    }
  }
  // Otherwise |value| < 2^53 * 2^-64 = 2^-11, less than half of 0.001: it rounds to 0.
  std::array<char, 32> text{};
  char* at = text.data();
  if (std::signbit(value)) {
    *at++ = '-';
  }
  at = std::to_chars(at, text.data() + text.size(), whole).ptr;
  if (decimals > 0) {
    *at++ = '.';
    for (std::uint64_t digit = scale / 10; digit > 0; digit /= 10) {
      *at++ = static_cast<char>('0' + part / digit % 10);
    }
  }
  return {text.data(), at};
}

}  // namespace unionfind::common
