#include "word_reader.hpp"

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
  out_.flush();
  waited_ = true;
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

}  // namespace unionfind
