#pragma once
// WordReader: the words of an input, one at a time, as the dialogue and the lab read them.
//
// A word is a run of characters other than white space (as the C locale has it); a word is a
// number when NumberWord takes it for one, so no number wraps into range however long it is.
// Before any read that may have to wait for input, the reader flushes `out`, so that whoever
// answers has seen everything written so far; input already at hand is read without a flush.
// The end of the input and a failed read are final: nothing is read after either.
//
//   WordReader reader(*std::cin.rdbuf(), std::cout);
//   Word word = reader.next();  // {kNumber, 42} for "  42 "

#include <array>
#include <cstddef>
#include <ostream>
#include <streambuf>
#include <string>
#include <system_error>

namespace unionfind {

// One entry of the input: a run of non-space characters, or how the input stopped.
struct Word {
  enum class Kind { kEnd, kFailed, kNumber, kNotANumber };
  Kind kind;
  long long value;  // for a number, as NumberWord holds it
};

class WordReader {
 public:
  WordReader(std::streambuf& in, std::ostream& out) : in_(in), out_(out) {}

  // The next word. Constant memory, whatever the word's length. A failed read of `in` (its
  // buffer throws std::system_error, as std::ios_base::failure is one) gives kFailed.
  Word next();

  // Why the input failed, once next() has returned kFailed.
  const std::error_code& failure() const { return failure_; }

  // For input read a line at a time (the lab's commands). These two take the characters at
  // hand from `in` in blocks, into a window of the reader's own, rather than one call of `in` a
  // character; so a reader read by them is read by them alone, as next() does not see the window.

  // The next word as next() finds it, with its characters in `text`, and the white space
  // after it left unread, so that lineEnds() sees a line end there. Memory: the word's length.
  Word next(std::string& text);

  // Skips white space up to the next word without passing a line end. Returns true when no
  // word follows on the current line: a line end (which is taken) or the end of the input comes
  // first. Waits for input only when the line's characters so far are all read.
  bool lineEnds();

  // Whether the input has ended or failed: nothing more will be read.
  bool stopped() const { return stopped_; }

 private:
  static constexpr int kEof = std::char_traits<char>::eof();

  int get() { return in_.in_avail() > 0 ? in_.sbumpc() : refill(); }
  int refill();
  // Takes the characters at hand into the window, reading (after a flush) only when none is at
  // hand. False when the input has ended or failed. Needs the window read to its end.
  bool fillWindow();

  std::streambuf& in_;
  std::ostream& out_;
  bool stopped_ = false;     // the input has ended or failed
  std::error_code failure_;  // why it failed, when it did
  std::array<char, 4096> window_;
  std::size_t windowAt_ = 0;  // window_[windowAt_, windowEnd_) is taken from `in` but not read
  std::size_t windowEnd_ = 0;
};

// White space as the C locale has it.
constexpr bool isSpace(int c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace unionfind
