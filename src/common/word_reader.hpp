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
#include <string_view>
#include <system_error>
#include <vector>

namespace unionfind::common {

// An input read a chunk at a time: what `in` has at hand, and when it has nothing, what comes
// after `out` is flushed, so that whoever answers has seen everything written so far. The end of
// the input and a failed read are final.
class ChunkedInput {
 public:
  ChunkedInput(std::streambuf& in, std::ostream& out) : in_(in), out_(out) {}

  // Reads into `room` (not empty) what `in` has at hand; when it has nothing, flushes `out`,
  // sets `waited` and waits for one character first. Returns the characters read; 0 at the end
  // of the input or when `in` fails to read (its buffer throws std::system_error, as
  // std::ios_base::failure is one), and from then on. O(room).
  std::size_t read(std::span<char> room, bool& waited);

  // Whether the input has ended or failed: read() reads nothing more.
  bool stopped() const { return stopped_; }

  // Why the input failed, once it has; else no error.
  const std::error_code& failure() const { return failure_; }

 private:
  std::streambuf& in_;
  std::ostream& out_;
  bool stopped_ = false;
  std::error_code failure_;
};

// One entry of the input: a run of non-space characters, or how the input stopped.
struct Word {
  enum class Kind { kEnd, kFailed, kNumber, kNotANumber };
  Kind kind;
  long long value;  // for a number, as NumberWord holds it
};

class WordReader {
 public:
  WordReader(std::streambuf& in, std::ostream& out) : input_(in, out) {}

  // The next word. Constant memory, whatever the word's length. A failed read of `in` (its
  // buffer throws std::system_error, as std::ios_base::failure is one) gives kFailed.
  Word next();

  // Why the input failed, once next() has returned kFailed.
  const std::error_code& failure() const { return input_.failure(); }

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
  bool stopped() const { return input_.stopped(); }

 private:
  static constexpr int kEof = std::char_traits<char>::eof();

  // The next character, or kEof.
  int get() { return next_ < end_ ? static_cast<unsigned char>(chunk_[next_++]) : refill(); }
  // The first character of the chunk refilled (as atHand does), taken; or kEof.
  int refill();
  // Whether a character is at hand in the chunk, refilling it with what `in` has at hand when it
  // is used up (waiting, after flushing `out`, when `in` has nothing); false at the end of the
  // input or after a failure.
  bool atHand();

  ChunkedInput input_;
  std::array<char, 4096> chunk_;  // chunk_[next_, end_) is input taken from `in` but not used
  std::size_t next_ = 0;
  std::size_t end_ = 0;
  bool waited_ = false;  // the last next() asked `in` for more input
};

// White space as the C locale has it.
constexpr bool isSpace(int c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// Appends the words of a command line to `words`, runs of characters other than white space as
// the readers above take them, up to a word that starts with '#', which begins a comment to the
// end of the line. No character above ' ' is white space, so most take one test. O(its
// length).
void splitWords(std::string_view line, std::vector<std::string_view>& words);

}  // namespace unionfind::common
