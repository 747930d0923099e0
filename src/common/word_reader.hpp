#pragma once
// WordReader: the words of an input, one at a time, as the dialogue and the lab read them.
//
// A word is a run of characters other than white space (as the C locale has it); a word is a
// number when NumberWord takes it for one, so no number wraps into range however long it is.
// Before any read that may have to wait for input, the reader flushes `out`, so that whoever
// answers has seen everything written so far; input already at hand is read without a flush.
// The end of the input and a failed read are final: nothing is read after either. The reader
// takes what `in` has at hand into a small buffer of its own, so `in` is read through it alone.
//
//   WordReader reader(*std::cin.rdbuf(), std::cout);
//   Word word = reader.next();  // {kNumber, 42} for "  42 "

#include <array>
#include <cstddef>
#include <ostream>
#include <span>
#include <streambuf>
#include <string>
#include <system_error>

namespace unionfind::common {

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

  // Whether the last next() asked `in` for more input (after flushing `out`) instead of finding
  // its word in what had been read before. At a terminal that means a line was typed after
  // everything written so far, and its echo ended the line shown last.
  bool waited() const { return waited_; }

  // For input read a line at a time (the lab's commands):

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

  // The next character, or kEof.
  int get() { return next_ < end_ ? static_cast<unsigned char>(chunk_[next_++]) : refill(); }
  // Refills the chunk with what `in` has at hand, waiting (after flushing `out`) when it has
  // nothing; returns the first character, or kEof.
  int refill();
  // Whether a character is at hand in the chunk, refilling it (as refill does) when it is used
  // up; false at the end of the input or after a failure.
  bool atHand();

  std::streambuf& in_;
  std::ostream& out_;
  std::array<char, 4096> chunk_;  // chunk_[next_, end_) is input taken from `in` but not used
  std::size_t next_ = 0;
  std::size_t end_ = 0;
  bool stopped_ = false;     // the input has ended or failed
  bool waited_ = false;      // the last next() asked `in` for more input
  std::error_code failure_;  // why it failed, when it did
};

// Reads into `room` (not empty) what `in` has at hand; when it has nothing, flushes `out`,
// sets `waited` and waits for one character first. Returns the characters read, 0 at the end of
// the input. Throws std::system_error when `in` fails to read. O(room).
std::size_t readAtHand(std::streambuf& in, std::ostream& out, std::span<char> room, bool& waited);

// White space as the C locale has it.
constexpr bool isSpace(int c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace unionfind::common
