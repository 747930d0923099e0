#pragma once
// NumberWord: the value of a word that arrives one character at a time.
//
// A word is a number when it is wholly an optional sign and decimal digits ("+3", "-0" and
// "007" are; "3abc", "1e3" and a lone sign are not). Magnitudes above 2^32 are held as 2^32,
// which lies outside any int, so that no number wraps into range however long it is.
//
//   unionfind::NumberWord word;
//   for (char c : std::string_view("-42")) word.add(c);
//   word.value();  // -42

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>

namespace unionfind::common {

class NumberWord {
 public:
  static constexpr long long kBeyondInt = 1LL << 32;

  // Takes the word's next character. O(1).
  void add(char c) {
    if (read_ == Read::kNothing && (c == '-' || c == '+')) {
      negative_ = c == '-';
      read_ = Read::kSign;
    } else if (c >= '0' && c <= '9' && read_ != Read::kNotANumber) {
      magnitude_ = std::min(magnitude_ * 10 + (c - '0'), kBeyondInt);
      read_ = Read::kDigits;
    } else {
      read_ = Read::kNotANumber;
    }
  }

  // The word's value, or none when the characters so far are not a number. O(1).
  std::optional<long long> value() const {
    if (read_ != Read::kDigits) {
      return std::nullopt;
    }
    return negative_ ? -magnitude_ : magnitude_;
  }

 private:
  // What the characters so far make: nothing yet, a lone sign, a number with its digits, or no
  // number, whatever follows.
  enum class Read { kNothing, kSign, kDigits, kNotANumber };

  long long magnitude_ = 0;
  bool negative_ = false;
  Read read_ = Read::kNothing;
};

// The value of the whole `word`, as NumberWord takes it, or none when it is not a number. The
// same rules in one pass over a word at hand, which the lab does for every node it is given.
// O(its length).
inline std::optional<long long> numberIn(std::string_view word) {
  const char* at = word.data();
  const char* const end = at + word.size();
  const bool negative = at != end && *at == '-';
  at += at != end && (negative || *at == '+') ? 1 : 0;
  if (at == end) {
    return std::nullopt;
  }
  // No 18 digits overflow a long long, so the cap waits until after them, and only the digits
  // beyond are capped one at a time.
  constexpr std::ptrdiff_t kUncappedDigits = 18;
  const char* const uncappedEnd = end - at > kUncappedDigits ? at + kUncappedDigits : end;
  long long magnitude = 0;
  for (; at != uncappedEnd; ++at) {
    const unsigned digit = static_cast<unsigned char>(*at) - unsigned{'0'};  // above 9 for no digit
    if (digit > 9) {
      return std::nullopt;
    }
    magnitude = magnitude * 10 + digit;
  }
  magnitude = std::min(magnitude, NumberWord::kBeyondInt);
  for (; at != end; ++at) {
    const unsigned digit = static_cast<unsigned char>(*at) - unsigned{'0'};
    if (digit > 9) {
      return std::nullopt;
    }
    magnitude = std::min(magnitude * 10 + digit, NumberWord::kBeyondInt);
  }
  return negative ? -magnitude : magnitude;
}

}  // namespace unionfind::common
