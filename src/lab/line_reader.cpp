#include "lab/line_reader.hpp"

#include <algorithm>
#include <cstring>

#include "common/word_reader.hpp"

namespace unionfind::lab {

bool LineReader::refill() {
  if (stopped_) {
    return false;
  }
  try {
    bool waited = false;
    const std::size_t taken = common::readAtHand(in_, out_, chunk_, waited);
    if (taken == 0) {
      stopped_ = true;
      return false;
    }
    next_ = 0;
    end_ = taken;
    return true;
  } catch (const std::system_error& error) {  // std::ios_base::failure is one too
    failure_ = error.code();
    stopped_ = true;
    return false;
  }
}

std::optional<std::string_view> LineReader::next() {
  line_.clear();
  cut_ = false;
  bool atHand = next_ < end_ || refill();
  if (!atHand) {
    return std::nullopt;
  }
  while (atHand) {
    const char* start = chunk_.data() + next_;
    const auto* lineEnd = static_cast<const char*>(std::memchr(start, '\n', end_ - next_));
    const std::size_t length =
        lineEnd == nullptr ? end_ - next_ : static_cast<std::size_t>(lineEnd - start);
    next_ += length + (lineEnd == nullptr ? 0 : 1);
    if (lineEnd != nullptr && line_.empty() && !cut_) {
      return std::string_view(start, length);  // the whole line lies in the chunk
    }
    const std::size_t room = kLongestLine - line_.size();
    cut_ = cut_ || length > room;
    line_.append(start, std::min(length, room));
    if (lineEnd != nullptr) {
      break;
    }
    atHand = refill();
  }
  if (failure_) {
    return std::nullopt;
  }
  return std::string_view(line_);
}

}  // namespace unionfind::lab
