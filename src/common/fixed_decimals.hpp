#pragma once
// A number with a fixed count of decimals, as the drawings and the summaries write them.

#include <string>

namespace unionfind::common {

// `value` with exactly `decimals` decimals, rounded to the nearest and a tie to an even last
// digit: the text of std::to_chars(..., std::chars_format::fixed, decimals), "-" included for
// a negative value ("12.25" gives "12.2" with one decimal, "-0.04" gives "-0.0"). It is worked
// out in integers from the double's exact binary value, so every standard library gives the
// same text, those without a floating-point to_chars too. Needs a finite value below 2^63 in
// magnitude and 0 <= decimals <= 3. O(1).
std::string fixedDecimals(double value, int decimals);

}  // namespace unionfind::common
