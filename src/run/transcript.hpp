#pragma once
// Reading a transcript: what unionfind wrote to standard output.
//
// Two kinds of line matter. The table line, "printParents(node#:parent#): 0:3, 1:1, ...", gives
// the forest: the last such line counts. An answer, "The root for  X is R...", starts a line
// or follows a question prompt on the same line (a saved run holds no typed input). Every
// other line is ignored.
//
//   TranscriptParser parser;
//   parser.feed("printParents(node#:parent#): 0:1, 1:1, \n");
//   parser.feed("... ? The root for  0 is 1...\n");
//   Transcript transcript = parser.finish();  // parents {1, 1}, answers {{0, 1}}
//
// Memory: the table (4 bytes a node) and the answers; lines are never held whole, however
// long.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/number_word.hpp"

namespace unionfind::run {

// One answer as the transcript states it; either number may lie outside the table.
struct Answer {
  long long node;
  long long root;
  friend bool operator==(const Answer&, const Answer&) = default;
};

struct Transcript {
  bool hasTable = false;
  std::vector<int> parents;          // the last table line's entries: parents[x] = parent of x
  std::optional<std::string> fault;  // what is wrong with that table line, naming its entry
  std::vector<Answer> answers;       // every answer, in order
  // The text of an answer that the end of the input cut short, from "The root for" on.
  std::optional<std::string> cutAnswer = std::nullopt;
};

// How a fault names the entry of node `index`: "table entry 7".
std::string entryName(std::size_t index);

// Parses a transcript fed in pieces of any size. O(length of the text).
class TranscriptParser {
 public:
  // Makes room at once for the largest table that `bytes` of text can hold, so that a long
  // table is not moved as it grows. Untouched room costs no memory. O(1).
  void expect(std::size_t bytes);
  void feed(std::string_view text);
  // Ends the input and returns what was read. A table line without its line end is cut
  // short; so is a last line that ends inside an answer.
  Transcript finish();

 private:
  enum class State { kLineStart, kOtherLine, kTableNode, kTableParent, kTableGap, kTableDone };

  const char* readEntries(const char* at, const char* end);
  void step(char c);
  void endLine();
  void startTable();
  // Starts reading an entry: its node number comes next. O(1).
  void startEntry();
  // At the ':' after an entry's node number: checks it and reads the parent next. O(1).
  void endNode();
  // At the ',' after an entry's parent number: takes the entry. O(1).
  void endParent();
  void failTable(std::string fault);
  void checkAnswer();
  std::optional<std::string> startedAnswer() const;

  State state_ = State::kLineStart;
  std::size_t headingMatched_ = 0;  // characters of the line that match the table heading
  // The end of the current line, enough to hold an answer and what comes before it.
  std::string tail_;
  std::size_t lineLength_ = 0;
  // The table line being read: its entries so far, and the number being read.
  std::vector<int> entries_;
  // EntryStart: the text that starts the next entry, its node number's digits and then ':'.
  // The last digit is kept apart, so that nine steps in ten change that one char alone; the
  // digits before it are compared as two 8-byte blocks under a mask.
  struct EntryStart {
    static constexpr std::size_t kWidth = 16;  // room for the digits before the last
    std::size_t value = 0;
    std::size_t length = 1;  // of all the digits
    char last = '0';
    std::array<char, kWidth> front{};            // the digits before the last, then zeros
    std::array<std::uint64_t, 2> frontBlocks{};  // front, as two blocks
    std::array<std::uint64_t, 2> frontMask{};    // all ones over the bytes of those digits
    void set(std::size_t to);
    void step();  // to value + 1
    // Whether `at`, where kWidth + 1 bytes can be read, starts with the digits and ':'. O(1).
    bool matches(const char* at) const;

   private:
    void takeFront();  // frontBlocks and frontMask from front and length
  };
  EntryStart nextEntry_;
  common::NumberWord number_;
  bool numberStarted_ = false;  // a character of the current entry has been read
  std::optional<std::string> tableFault_;
  // Where the first parent that no int can hold stands, when one has been seen.
  std::optional<std::size_t> hugeParentAt_;
  Transcript transcript_;
};

}  // namespace unionfind::run
