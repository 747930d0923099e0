#include "run/transcript.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cstring>
#include <utility>

namespace unionfind::run {

using common::NumberWord;

namespace {

constexpr std::string_view kHeading = "printParents(node#:parent#): ";
constexpr std::string_view kAnswer = "The root for  ";
constexpr std::string_view kPromptEnd = ") ? ";
// Nodes are ints, so a table holds at most INT_MAX entries, 0 to INT_MAX - 1.
constexpr std::size_t kMostEntries = INT_MAX;
// How much of a line's end is kept for finding an answer in it: room for answers of up to 250
// characters, where the dialogue's are at most 46.
constexpr std::size_t kTailSize = 256;

// The number that `text` starts with, up to `stop`; `text` is left after the stop.
std::optional<long long> takeNumber(std::string_view& text, char stop) {
  const std::size_t end = text.find(stop);
  if (end == std::string_view::npos) {
    return std::nullopt;
  }
  NumberWord word;
  for (char c : text.substr(0, end)) {
    word.add(c);
  }
  text.remove_prefix(end + 1);
  return word.value();
}

}  // namespace

std::string entryName(std::size_t index) {
  return "table entry " + std::to_string(index);
}

void TranscriptParser::expect(std::size_t bytes) {
  constexpr std::size_t kShortestEntry = 5;  // "0:0, "
  entries_.reserve(std::min(bytes / kShortestEntry, kMostEntries));
}

void TranscriptParser::feed(std::string_view text) {
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at != end) {
    if (state_ == State::kTableNode && !numberStarted_) {
      at = readEntries(at, end);
      if (at == end) {
        break;
      }
    }
    step(*at++);
  }
}

// Whole entries in the form unionfind writes them, "x:p, " with x the next index, read in one
// tight loop; x is matched against the next index as text (EntryStart). Returns
// where the first other text begins (a line end, an entry that may run past the end of the
// piece, anything unusual), which step() then takes character by character.
const char* TranscriptParser::readEntries(const char* at, const char* end) {
  if (nextEntry_.value != entries_.size()) {
    nextEntry_.set(entries_.size());
  }
  // The longest entry: a node and a parent of 10 digits each, ':' and ", ". While this much
  // text is left, no read below checks for the end of the piece.
  constexpr std::ptrdiff_t kLongestEntry = 23;
  constexpr int kMostDigits = 10;
  // A local copy, which the compiler keeps in registers: the text read here may alias members.
  EntryStart node = nextEntry_;
  while (end - at >= kLongestEntry && entries_.size() < kMostEntries) {
    if (!node.matches(at)) {
      break;
    }
    const char* const first = at + node.length + 1;
    const char* digit = first;
    long long parent = 0;
    for (; digit != first + kMostDigits && *digit >= '0' && *digit <= '9'; ++digit) {
      parent = parent * 10 + (*digit - '0');
    }
    if (digit == first || digit[0] != ',' || digit[1] != ' ' || parent > INT_MAX) {
      break;
    }
    entries_.push_back(static_cast<int>(parent));
    node.step();
    at = digit + 2;
  }
  nextEntry_ = node;
  return at;
}

void TranscriptParser::EntryStart::set(std::size_t to) {
  value = to;
  std::array<char, kWidth + 1> digits{};
  const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), to);
  length = static_cast<std::size_t>(written.ptr - digits.data());
  last = digits[length - 1];
  front.fill(0);
  std::copy_n(digits.begin(), length - 1, front.begin());
  takeFront();
}

void TranscriptParser::EntryStart::step() {
  ++value;
  if (last != '9') {
    ++last;
    return;
  }
  last = '0';
  std::size_t i = length - 1;
  for (; i > 0 && front[i - 1] == '9'; --i) {
    front[i - 1] = '0';
  }
  if (i > 0) {
    ++front[i - 1];
  } else {  // all nines: one digit more, a 1 in front of the zeros
    front[length - 1] = '0';
    front[0] = '1';
    ++length;
  }
  takeFront();
}

void TranscriptParser::EntryStart::takeFront() {
  static_assert(sizeof(frontBlocks) == kWidth && sizeof(frontMask) == kWidth);
  std::memcpy(frontBlocks.data(), front.data(), kWidth);
  std::array<char, kWidth> mask{};
  std::fill_n(mask.begin(), length - 1, '\xff');
  std::memcpy(frontMask.data(), mask.data(), kWidth);
}

bool TranscriptParser::EntryStart::matches(const char* at) const {
  std::array<std::uint64_t, 2> seen{};
  std::memcpy(seen.data(), at, kWidth);
  const std::uint64_t differ =
      ((seen[0] ^ frontBlocks[0]) & frontMask[0]) | ((seen[1] ^ frontBlocks[1]) & frontMask[1]);
  return differ == 0 && at[length - 1] == last && at[length] == ':';
}

Transcript TranscriptParser::finish() {
  if (state_ == State::kTableNode && !numberStarted_ && !tableFault_) {
    failTable(entries_.empty()
                  ? std::string("the table line is cut short")
                  : "the table line is cut short after " + entryName(entries_.size() - 1));
  }
  const bool inOtherLine = state_ == State::kLineStart || state_ == State::kOtherLine;
  if (inOtherLine) {
    transcript_.cutAnswer = startedAnswer();
  }
  if (state_ != State::kLineStart || lineLength_ != 0) {
    endLine();
  }
  return std::move(transcript_);
}

// What the current line holds from where an answer may stand (its start, or after its last
// prompt) when that is the beginning of an answer, or none.
std::optional<std::string> TranscriptParser::startedAnswer() const {
  const std::string_view line = tail_;
  std::size_t start = line.rfind(kPromptEnd);
  if (start != std::string_view::npos) {
    start += kPromptEnd.size();
  } else if (lineLength_ == tail_.size()) {
    start = 0;
  } else {
    return std::nullopt;
  }
  const std::string_view rest = line.substr(start);
  const bool begun = rest.starts_with(kAnswer) || (!rest.empty() && kAnswer.starts_with(rest));
  if (!begun || rest.find("...") != std::string_view::npos) {
    return std::nullopt;
  }
  return std::string(rest);
}

void TranscriptParser::step(char c) {
  if (c == '\n') {
    endLine();
    return;
  }
  if (c == '\r') {  // a terminal's line ends
    return;
  }
  switch (state_) {
    case State::kLineStart:
      if (c != kHeading[headingMatched_]) {
        state_ = State::kOtherLine;
      } else if (++headingMatched_ == kHeading.size()) {
        startTable();
        return;
      }
      [[fallthrough]];
    case State::kOtherLine:  // most of a run's characters are in the lines besides the table
      [[likely]] tail_ += c;
      ++lineLength_;
      if (tail_.size() > 2 * kTailSize) {
        tail_.erase(0, tail_.size() - kTailSize);
      }
      return;
    case State::kTableNode:
    case State::kTableParent: {  // a number, up to the ':' after a node or the ',' after a parent
      const bool node = state_ == State::kTableNode;
      if (node && c == ':') {
        endNode();
      } else if (!node && c == ',') {
        endParent();
      } else {
        number_.add(c);
        numberStarted_ = true;
      }
      return;
    }
    case State::kTableGap:
      if (c != ' ') {
        failTable(entryName(entries_.size() - 1) + " is not followed by \", \"");
        return;
      }
      startEntry();
      return;
    case State::kTableDone:
      return;
  }
}

void TranscriptParser::startTable() {
  entries_.clear();
  tableFault_.reset();
  startEntry();
}

void TranscriptParser::startEntry() {
  number_ = NumberWord();
  numberStarted_ = false;
  state_ = State::kTableNode;
}

// The node of the current entry has been read up to its ':'.
void TranscriptParser::endNode() {
  if (number_.value() != static_cast<long long>(entries_.size())) {
    failTable(entryName(entries_.size()) + " is not numbered " + std::to_string(entries_.size()));
    return;
  }
  if (entries_.size() == kMostEntries) {
    failTable(entryName(entries_.size()) + " is more than a table of int nodes holds");
    return;
  }
  number_ = NumberWord();
  state_ = State::kTableParent;
}

// The parent of the current entry has been read up to its ','.
void TranscriptParser::endParent() {
  const std::optional<long long> parent = number_.value();
  if (!parent) {
    failTable(entryName(entries_.size()) + " has no parent number");
    return;
  }
  // A parent that no int holds is outside the table whatever its size: -1 stands for it.
  const bool fits = *parent >= INT_MIN && *parent <= INT_MAX;
  entries_.push_back(fits ? static_cast<int>(*parent) : -1);
  state_ = State::kTableGap;
}

void TranscriptParser::failTable(std::string fault) {
  tableFault_ = std::move(fault);
  state_ = State::kTableDone;
}

void TranscriptParser::endLine() {
  switch (state_) {
    case State::kLineStart:
    case State::kOtherLine:
      checkAnswer();
      break;
    case State::kTableParent:
      failTable(entryName(entries_.size()) + " is cut short");
      [[fallthrough]];
    case State::kTableGap:  // the entry was taken at its ','
      if (!tableFault_) {
        failTable(entryName(entries_.size() - 1) + " is cut short");
      }
      [[fallthrough]];
    case State::kTableNode:
      if (!tableFault_ && numberStarted_) {
        failTable(entryName(entries_.size()) + " is cut short");
      }
      [[fallthrough]];
    case State::kTableDone:
      transcript_.hasTable = true;
      transcript_.parents = std::move(entries_);
      transcript_.fault = std::move(tableFault_);
      entries_ = {};
      tableFault_.reset();
      break;
  }
  state_ = State::kLineStart;
  headingMatched_ = 0;
  tail_.clear();
  lineLength_ = 0;
}

// An answer ends the line, and starts it or follows a question prompt.
void TranscriptParser::checkAnswer() {
  const std::size_t at = tail_.rfind(kAnswer);
  if (at == std::string::npos) {
    return;
  }
  const std::string_view before = std::string_view(tail_).substr(0, at);
  const bool startsLine = at == 0 && lineLength_ == tail_.size();
  if (!startsLine && !before.ends_with(kPromptEnd)) {
    return;
  }
  std::string_view rest = std::string_view(tail_).substr(at + kAnswer.size());
  const std::optional<long long> node = takeNumber(rest, ' ');
  if (!node || !rest.starts_with("is ")) {
    return;
  }
  rest.remove_prefix(3);
  const std::optional<long long> root = takeNumber(rest, '.');
  if (root && rest == "..") {
    transcript_.answers.push_back({*node, *root});
  }
}

}  // namespace unionfind::run
