#pragma once
// TextChunk: text collected in a fixed-size array and handed to a stream in large pieces.
//
// Long lines (a table of millions of entries) are built here instead of one stream insertion
// per number. The memory used is the array alone, whatever the length of the text.
//
//   unionfind::TextChunk<64> line(std::cout);
//   line << "root " << 7 << '\n';  // handed to std::cout when `line` is destroyed

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <ostream>
#include <string_view>

namespace unionfind {

// DecimalCounter: a count from 0 kept as decimal text, for a column of consecutive numbers,
// which then costs one digit step a number instead of a conversion.
//
//   unionfind::DecimalCounter node;  // "0"
//   node.increment();                // "1"
class DecimalCounter {
 public:
  // The width of the block that writeTo copies; counts stay below 10^kWidth.
  static constexpr std::size_t kWidth = 16;

  // The count in plain decimal. O(1).
  std::string_view text() const { return {digits_.data(), length_}; }

  // Writes the count at `at`, where kWidth bytes are free, as one block of fixed size (which
  // compilers copy without a call); the bytes after the count are left as scratch. Returns the
  // end of the count. O(1).
  char* writeTo(char* at) const {
    std::copy_n(digits_.data(), kWidth, at);
    return at + length_;
  }

  // Adds one. O(1) on average over consecutive counts.
  void increment() {
    std::size_t digit = length_;
    while (digit > 0 && digits_[digit - 1] == '9') {
      digits_[--digit] = '0';
    }
    if (digit > 0) {
      ++digits_[digit - 1];
    } else {  // 9...9 became 0...0: one more digit, a 1 in front of the zeros
      digits_[0] = '1';
      digits_[length_++] = '0';
    }
  }

 private:
  std::array<char, kWidth> digits_{'0'};  // digits_[0, length_) is the count
  std::size_t length_ = 1;
};

template <std::size_t Capacity>
class TextChunk {
 public:
  // Room for the longest number: a sign and 19 digits.
  static constexpr std::size_t kMaxNumberLength = 20;
  static_assert(Capacity >= kMaxNumberLength);

  explicit TextChunk(std::ostream& out) : out_(out) {}
  TextChunk(const TextChunk&) = delete;
  TextChunk& operator=(const TextChunk&) = delete;
  ~TextChunk() { send(); }

  TextChunk& operator<<(std::string_view text) {
    if (text.size() > Capacity - used_) {
      send();
      if (text.size() > Capacity) {
        out_.write(text.data(), static_cast<std::streamsize>(text.size()));
        return *this;
      }
    }
    text.copy(buffer_.data() + used_, text.size());
    used_ += text.size();
    return *this;
  }

  TextChunk& operator<<(char c) { return *this << std::string_view(&c, 1); }

  // Plain decimal, a minus sign when negative.
  TextChunk& operator<<(int number) { return appendNumber(number); }
  TextChunk& operator<<(long long number) { return appendNumber(number); }

  // Appends the parts in order, as a chain of << would, after one check for room instead of one
  // a part: for the short entries of a long line. Parts are text, characters, numbers and
  // DecimalCounters.
  template <typename... Parts>
  TextChunk& append(const Parts&... parts) {
    const std::size_t longest = (maxLength(parts) + ...);
    if (longest > Capacity - used_) {
      send();
      if (longest > Capacity) {
        return (*this << ... << textOf(parts));
      }
    }
    char* end = buffer_.data() + used_;
    ((end = put(end, parts)), ...);
    used_ = static_cast<std::size_t>(end - buffer_.data());
    return *this;
  }

  // Hands the collected text to the stream (without flushing the stream).
  void send() {
    if (used_ == 0) {
      return;
    }
    out_.write(buffer_.data(), static_cast<std::streamsize>(used_));
    used_ = 0;
  }

 private:
  template <typename Integer>
  TextChunk& appendNumber(Integer number) {
    if (Capacity - used_ < kMaxNumberLength) {
      send();
    }
    char* end = putNumber(buffer_.data() + used_, number);
    used_ = static_cast<std::size_t>(end - buffer_.data());
    return *this;
  }

  template <typename Part>
  static const Part& textOf(const Part& part) {
    return part;
  }
  static std::string_view textOf(const DecimalCounter& count) { return count.text(); }

  // The most room a part can take, and the writing of a part at `at`, where it has room, which
  // returns the end of what was written.
  static std::size_t maxLength(std::string_view text) { return text.size(); }
  static std::size_t maxLength(char) { return 1; }
  static std::size_t maxLength(int) { return kMaxNumberLength; }
  static std::size_t maxLength(long long) { return kMaxNumberLength; }
  static std::size_t maxLength(const DecimalCounter&) { return DecimalCounter::kWidth; }
  static char* put(char* at, std::string_view text) { return at + text.copy(at, text.size()); }
  static char* put(char* at, char c) {
    *at = c;
    return at + 1;
  }
  static char* put(char* at, int number) { return putNumber(at, number); }
  static char* put(char* at, long long number) { return putNumber(at, number); }
  static char* put(char* at, const DecimalCounter& count) { return count.writeTo(at); }
  template <typename Integer>
  static char* putNumber(char* at, Integer number) {
    return std::to_chars(at, at + kMaxNumberLength, number).ptr;
  }

  std::ostream& out_;
  std::array<char, Capacity> buffer_;  // buffer_[0, used_) is text not yet handed on
  std::size_t used_ = 0;
};

}  // namespace unionfind
