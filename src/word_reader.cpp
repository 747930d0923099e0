#include "word_reader.hpp"

#include <algorithm>
#include <optional>

#include "number_word.hpp"

namespace unionfind {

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

int WordReader::refill() {
  if (stopped_) {
    return kEof;
  }
  try {
    std::size_t taken = 0;
    if (in_.in_avail() <= 0) {
      out_.flush();
      waited_ = true;
      const int c = in_.sbumpc();
      if (c == kEof) {
        stopped_ = true;
        return kEof;
      }
      chunk_[taken++] = static_cast<char>(c);
    }
    // What is at hand now comes without a wait.
    const std::streamsize atHand =
        std::min<std::streamsize>(std::max<std::streamsize>(in_.in_avail(), 0),
                                  static_cast<std::streamsize>(chunk_.size() - taken));
    taken += static_cast<std::size_t>(in_.sgetn(chunk_.data() + taken, atHand));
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
  int c = look();
  for (; c != kEof && isSpace(c); c = look()) {
    take();
  }
  if (c == kEof) {
    return {failure_ ? Word::Kind::kFailed : Word::Kind::kEnd, 0};
  }
  NumberWord word;
  for (; c != kEof && !isSpace(c); c = look()) {
    take();
    word.add(static_cast<char>(c));
    text.push_back(static_cast<char>(c));
  }
  if (failure_) {
    return {Word::Kind::kFailed, 0};
  }
  const std::optional<long long> value = word.value();
  return value ? Word{Word::Kind::kNumber, *value} : Word{Word::Kind::kNotANumber, 0};
}

bool WordReader::lineEnds() {
  for (int c = look(); c != kEof; c = look()) {
    if (!isSpace(c)) {
      return false;
    }
    take();
    if (c == '\n') {
      return true;
    }
  }
  return true;
}

int WordReader::lookFurther() {
  const int c = refill();
  if (c != kEof) {
    next_ = 0;  // refill took the first character: leave it for take()
  }
  return c;
}

}  // namespace unionfind
