/*
 * Finds lines by scanning a fixed chunk for newlines, copying into line_ just those that run past
 * the chunk's end.
 */
#include "lab/line_reader.hpp"

#include <algorithm>
#include <cstring>

namespace unionfind::lab {

bool LineReader::refill() {
  bool waited = false;  // a line is read whether or not it had to wait
  end_ = input_.read(chunk_, waited);
  next_ = 0;
  return end_ != 0;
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
    // With 65000 characters held, room is 536: a 600-character piece adds 536 and sets cut_, and
    // later pieces add nothing.
    const std::size_t room = kLongestLine - line_.size();
    cut_ = cut_ || length > room;
    line_.append(start, std::min(length, room));
    if (lineEnd != nullptr) {
      break;
    }
    // Overwrites the chunk, so the piece had to be copied first.
    atHand = refill();
  }
  // A failure mid-line discards the partial line, while a plain end of input returns it.
  if (input_.failure()) {
    return std::nullopt;
  }
  return std::string_view(line_);
}

}  // namespace unionfind::lab
