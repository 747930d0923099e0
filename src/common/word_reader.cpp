#include "common/word_reader.hpp"

#include <algorithm>
#include <optional>

#include "common/number_word.hpp"

namespace unionfind::common {

Word WordReader::next() {
  waited_ = false;
  int c = get();
  while (c != kEof && isSpace(c)) {
    c = get();
  }
  if (c == kEof) {
    return {failure_ ? Word::Kind::kFailed : Word::Kind::kEnd, 0};
  }
  NumberWord word;
  for (; c != kEof && !isSpace(c); c = get()) {
    word.add(static_cast<char>(c));
  }
  if (failure_) {
    return {Word::Kind::kFailed, 0};
  }
  const std::optional<long long> value = word.value();
  return value ? Word{Word::Kind::kNumber, *value} : Word{Word::Kind::kNotANumber, 0};
}

std::size_t readAtHand(std::streambuf& in, std::ostream& out, std::span<char> room, bool& waited) {
  std::size_t taken = 0;
  if (in.in_avail() <= 0) {
    out.flush();
    waited = true;
    const int c = in.sbumpc();
    if (c == std::char_traits<char>::eof()) {
      return 0;
    }
    room[taken++] = static_cast<char>(c);
  }
  // What is at hand now comes without a wait.
  const std::streamsize atHand =
      std::min<std::streamsize>(std::max<std::streamsize>(in.in_avail(), 0),
                                static_cast<std::streamsize>(room.size() - taken));
  return taken + static_cast<std::size_t>(in.sgetn(room.data() + taken, atHand));
}

int WordReader::refill() {
  if (stopped_) {
    return kEof;
  }
  try {
    const std::size_t taken = readAtHand(in_, out_, chunk_, waited_);
    if (taken == 0) {
      stopped_ = true;
      return kEof;
    }
    next_ = 1;
    end_ = taken;
    return static_cast<unsigned char>(chunk_[0]);
  } catch (const std::system_error& error) {  // std::ios_base::failure is one too
    failure_ = error.code();
    stopped_ = true;
    return kEof;
  }
}

Word WordReader::next(std::string& text) {
  waited_ = false;
  text.clear();
  bool more = atHand();
  for (; more && isSpace(chunk_[next_]); more = atHand()) {
    ++next_;
  }
  if (!more) {
    return {failure_ ? Word::Kind::kFailed : Word::Kind::kEnd, 0};
  }
  NumberWord word;
  do {  // the word, a chunk's part at a time
    const std::size_t start = next_;
    for (; next_ < end_ && !isSpace(chunk_[next_]); ++next_) {
      word.add(chunk_[next_]);
    }
    text.append(chunk_.data() + start, next_ - start);
  } while (next_ == end_ && atHand());
  if (failure_) {
    return {Word::Kind::kFailed, 0};
  }
  const std::optional<long long> value = word.value();
  return value ? Word{Word::Kind::kNumber, *value} : Word{Word::Kind::kNotANumber, 0};
}

bool WordReader::lineEnds() {
  while (atHand()) {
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
  if (refill() == kEof) {
    return false;
  }
  next_ = 0;  // refill took the first character: leave it in the chunk
  return true;
}

}  // namespace unionfind::common
