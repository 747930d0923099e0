#include "common/wrapping.hpp"

#include <algorithm>

#include "common/columns.hpp"

namespace unionfind::common {

namespace {

constexpr std::string_view kArrow = "→";

// The end of the word of `line` that starts at `from`: the next space, or past an arrow and
// its space the space after the word that follows. O(the word's length).
std::size_t wordEnd(std::string_view line, std::size_t from) {
  std::size_t end = std::min(line.find(' ', from), line.size());
  while (end < line.size() && line.substr(from, end - from).ends_with(kArrow)) {
    end = std::min(line.find(' ', end + 1), line.size());
  }
  return end;
}

}  // namespace

std::string wrapWords(std::string_view line, std::size_t columns, std::size_t indent) {
  if (columnsOf(line) <= columns) {
    return std::string(line);
  }
  std::string wrapped;
  std::size_t width = 0;  // of the line so far
  bool hasWord = false;   // the line so far has a word
  for (std::size_t at = 0; at < line.size();) {
    // The spaces before the next word are kept as they are, unless the line breaks there.
    const std::size_t from = std::min(line.find_first_not_of(' ', at), line.size());
    const std::size_t end = wordEnd(line, from);
    const std::size_t gap = from - at;
    const std::string_view word = line.substr(from, end - from);
    if (word.empty()) {
      break;  // the spaces that end the line
    }
    const std::size_t wordWidth = columnsOf(word);
    if (hasWord && width + gap + wordWidth > columns) {
      wrapped += '\n';
      wrapped.append(indent, ' ');
      width = indent;
    } else {
      wrapped.append(gap, ' ');
      width += gap;
    }
    wrapped += word;
    width += wordWidth;
    hasWord = true;
    at = end;
  }
  return wrapped;
}

std::string wrapLines(std::string_view text, std::size_t columns, std::size_t indent) {
  std::string wrapped;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    wrapped += wrapWords(text.substr(start, end - start), columns, indent);
    if (end < text.size()) {
      wrapped += '\n';
    }
    start = end + 1;
  }
  return wrapped;
}

}  // namespace unionfind::common
