#pragma once
// Text broken into lines between its words, for a narrow terminal: a line breaks only at a
// space, never inside a word (so never inside a number), and never right after an arrow "→",
// which stays with the node it points at.
//
//   wrapWords("not connected (roots 1994 and 2)", 20, 4)
//   // "not connected\n    (roots 1994 and\n    2)"

#include <cstddef>
#include <string>
#include <string_view>

namespace unionfind::common {

// `line` (no line end in it) broken between its words into lines of at most `columns`
// columns, joined by '\n', each line after the first `indent` spaces in; a word that alone is
// wider than its line's room stays whole on a line of its own. The text is unchanged when it
// fits. O(its length).
std::string wrapWords(std::string_view line, std::size_t columns, std::size_t indent);

// Each line of `text` (lines ended by '\n') as wrapWords breaks it, the line ends kept.
// O(its length).
std::string wrapLines(std::string_view text, std::size_t columns, std::size_t indent);

}  // namespace unionfind::common
