#pragma once
// LineReader: the lines of an input, one at a time, read through a buffer of its own: how the
// lab reads its commands when no line editor is at work.
//
// Before any read that may have to wait for input, the reader flushes `out`, so that whoever
// types or pipes the next line has seen everything written so far; input already at hand is
// read without a flush. A line longer than kLongestLine is cut there (the rest of it is read
// and dropped), so that memory stays bounded whatever the input. The end of the input and a
// failed read are final.
//
//   LineReader lines(*std::cin.rdbuf(), std::cout);
//   while (std::optional<std::string_view> line = lines.next()) { ... }

#include <array>
#include <cstddef>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>

#include "common/word_reader.hpp"

namespace unionfind::lab {

class LineReader {
 public:
  static constexpr std::size_t kLongestLine = std::size_t{64} * 1024;

  LineReader(std::streambuf& in, std::ostream& out) : input_(in, out) {}

  // The next line without its line end (a last line may lack one), valid until the next call;
  // none at the end of the input or after a failed read (its buffer throws std::system_error,
  // as std::ios_base::failure is one). O(the line's length).
  std::optional<std::string_view> next();

  // Whether the last line was longer than kLongestLine and cut.
  bool cut() const { return cut_; }

  // What has been read after the last line and not returned yet, valid until the next call of
  // next(): the next lines, as far as the input had them at hand. Reads nothing. O(1).
  std::string_view ahead() const { return {chunk_.data() + next_, end_ - next_}; }

  // Why the input failed, once next() has returned none after a failed read.
  const std::error_code& failure() const { return input_.failure(); }

 private:
  // Refills the chunk with what `in` has at hand, waiting (after flushing `out`) when it has
  // nothing; false at the end of the input or after a failure.
  bool refill();

  common::ChunkedInput input_;
  // chunk_[next_, end_) is not read yet. No larger than a line may be, so that a line that
  // lies wholly in it needs no cut.
  std::array<char, kLongestLine> chunk_;
  std::size_t next_ = 0;
  std::size_t end_ = 0;
  std::string line_;  // a line that runs over the end of the chunk
  bool cut_ = false;
};

}  // namespace unionfind::lab
