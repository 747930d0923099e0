#pragma once
// TextChunk: text collected in a fixed-size array and handed to a stream in large pieces.
//
// Long lines (a table of millions of entries) are built here instead of one stream insertion
// per number. The memory used is the array alone, whatever the length of the text.
//
//   unionfind::TextChunk<64> line(std::cout);
//   line << "root " << 7 << '\n';  // handed to std::cout when `line` is destroyed

#include <array>
#include <charconv>
#include <cstddef>
#include <ostream>
#include <string_view>

namespace unionfind {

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
    char* end = std::to_chars(buffer_.data() + used_, buffer_.data() + Capacity, number).ptr;
    used_ = static_cast<std::size_t>(end - buffer_.data());
    return *this;
  }

  std::ostream& out_;
  std::array<char, Capacity> buffer_;  // buffer_[0, used_) is text not yet handed on
  std::size_t used_ = 0;
};

}  // namespace unionfind
