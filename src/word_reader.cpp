#include "word_reader.hpp"

#include <algorithm>
#include <optional>

#include "number_word.hpp"

namespace unionfind {

Word WordReader::next() {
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
  out_.flush();
  try {
    const int c = in_.sbumpc();
    stopped_ = c == kEof;
    return c;
  } catch (const std::system_error& error) {  // std::ios_base::failure is one too
    failure_ = error.code();
    stopped_ = true;
    return kEof;
  }
}

Word WordReader::next(std::string& text) {
  text.clear();
  while (windowAt_ < windowEnd_ || fillWindow()) {  // the white space before the word
    if (!isSpace(window_[windowAt_])) {
      break;
    }
    ++windowAt_;
  }
  if (windowAt_ == windowEnd_) {
    return {failure_ ? Word::Kind::kFailed : Word::Kind::kEnd, 0};
  }
  NumberWord word;
  while (windowAt_ < windowEnd_ || fillWindow()) {  // the word, a window's part at a time
    const std::size_t start = windowAt_;
    for (; windowAt_ < windowEnd_ && !isSpace(window_[windowAt_]); ++windowAt_) {
      word.add(window_[windowAt_]);
    }
    text.append(window_.data() + start, windowAt_ - start);
    if (windowAt_ < windowEnd_) {
      break;
    }
  }
  if (failure_) {
    return {Word::Kind::kFailed, 0};
  }
  const std::optional<long long> value = word.value();
  return value ? Word{Word::Kind::kNumber, *value} : Word{Word::Kind::kNotANumber, 0};
}

bool WordReader::lineEnds() {
  while (windowAt_ < windowEnd_ || fillWindow()) {
    const char c = window_[windowAt_];
    if (!isSpace(c)) {
      return false;
    }
    ++windowAt_;
    if (c == '\n') {
      return true;
    }
  }
  return true;
}

bool WordReader::fillWindow() {
  windowAt_ = 0;
  windowEnd_ = 0;
  if (stopped_) {
    return false;
  }
  try {
    std::streamsize atHand = in_.in_avail();
    if (atHand <= 0) {
      out_.flush();
      if (in_.sgetc() == kEof) {
        stopped_ = true;
        return false;
      }
      atHand = std::max<std::streamsize>(in_.in_avail(), 1);  // 0 from a buffer without one
    }
    const std::streamsize room = static_cast<std::streamsize>(window_.size());
    windowEnd_ = static_cast<std::size_t>(in_.sgetn(window_.data(), std::min(atHand, room)));
  } catch (const std::system_error& error) {
    failure_ = error.code();
    stopped_ = true;
    return false;
  }
  stopped_ = windowEnd_ == 0;
  return !stopped_;
}

}  // namespace unionfind
