/*
 * Turns a stream buffer into words through one shared chunk. atHand asks ChunkedInput::read for
 * more only once the chunk is used up, and both forms of next, like lineEnds, move next_ through
 * what it holds. A read of 0 characters ends their loops, and the stored failure then tells a
 * broken input from an ended one. splitWords stands apart and works on a line already in memory.
 */
#include "common/word_reader.hpp"

#include <algorithm>
#include <optional>

#include "common/number_word.hpp"

namespace unionfind::common {

namespace {

// What `word` is once its characters are read; kFailed when the input failed before its end.
// O(1).
Word finished(const NumberWord& word, const std::error_code& failure) {
  // Tested before the value, since a failed read may have cut the word short: "12" could be the
  // start of "123".
  if (failure) {
    return {Word::Kind::kFailed, 0};
  }
  const std::optional<long long> value = word.value();
  return value ? Word{Word::Kind::kNumber, *value} : Word{Word::Kind::kNotANumber, 0};
}

}  // namespace

Word WordReader::next() {
  waited_ = false;
  int c = get();
  while (c != kEof && isSpace(c)) {
    c = get();
  }
  if (c == kEof) {
    return {input_.failure() ? Word::Kind::kFailed : Word::Kind::kEnd, 0};
  }
  NumberWord word;
  for (; c != kEof && !isSpace(c); c = get()) {
    word.add(static_cast<char>(c));
  }
  return finished(word, input_.failure());
}

std::size_t ChunkedInput::read(std::span<char> room, bool& waited) {
  if (stopped_) {
    return 0;
  }
  try {
    std::size_t taken = 0;
    if (in_.in_avail() <= 0) {
      out_.flush();
      waited = true;
      // Taking one character makes the buffer fetch input, so that in_avail below can count what
      // came with it.
      const int c = in_.sbumpc();
      if (c == std::char_traits<char>::eof()) {
        stopped_ = true;
        return 0;
      }
      room[taken++] = static_cast<char>(c);
    }
    // What is at hand now comes without a wait.
    const std::streamsize atHand =
        std::min<std::streamsize>(std::max<std::streamsize>(in_.in_avail(), 0),
                                  static_cast<std::streamsize>(room.size() - taken));
    return taken + static_cast<std::size_t>(in_.sgetn(room.data() + taken, atHand));
  } catch (const std::system_error& error) {  // std::ios_base::failure is one too
    failure_ = error.code();
    stopped_ = true;
    return 0;
  }
}

int WordReader::refill() {
  // The cast keeps a byte 0xFF at 255, distinct from kEof.
  return atHand() ? static_cast<unsigned char>(chunk_[next_++]) : kEof;
}

Word WordReader::next(std::string& text) {
  waited_ = false;
  text.clear();
  bool more = atHand();
  for (; more && isSpace(chunk_[next_]); more = atHand()) {
    ++next_;
  }
  if (!more) {
    return {input_.failure() ? Word::Kind::kFailed : Word::Kind::kEnd, 0};
  }
  NumberWord word;
  do {  // the word, a chunk's part at a time
    const std::size_t start = next_;
    for (; next_ < end_ && !isSpace(chunk_[next_]); ++next_) {
      word.add(chunk_[next_]);
    }
    // Saved before atHand runs, as a refill overwrites the chunk.
    text.append(chunk_.data() + start, next_ - start);
  } while (next_ == end_ && atHand());
  return finished(word, input_.failure());
}

bool WordReader::lineEnds() {
  while (atHand()) {
    // After the 7 of "7 \n8", this takes the space and the line end and leaves the 8 unread.
    const char c = chunk_[next_];
    if (!isSpace(c)) {
      return false;
    }
    ++next_;
    if (c == '\n') {
      return true;
    }
  }
  return true;
}

bool WordReader::atHand() {
  if (next_ < end_) {
    return true;
  }
  end_ = input_.read(chunk_, waited_);
  next_ = 0;
  return end_ != 0;
}

void splitWords(std::string_view line, std::vector<std::string_view>& words) {
  const auto space = [](char c) { return static_cast<unsigned char>(c) <= ' ' && isSpace(c); };
  const char* at = line.data();
  const char* const end = at + line.size();
  for (;;) {
    while (at != end && space(*at)) {
      ++at;
    }
    // Tested only where a word starts: "a #b" gives "a", while "a#b" stays one word.
    if (at == end || *at == '#') {
      return;
    }
    const char* const start = at;
    while (at != end && !space(*at)) {
      ++at;
    }
    // The views point into the characters of `line`, so they last no longer than those do.
    words.emplace_back(start, static_cast<std::size_t>(at - start));
  }
}

}  // namespace unionfind::common
