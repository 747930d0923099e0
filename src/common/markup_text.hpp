#pragma once
// Text from the input, made safe to stand as an element's text in XML or HTML: the characters
// that markup reads there (& < >) as their references, and the control characters other than
// tab and line feed, which XML does not allow, as U+FFFD. Quotes stay: this is no attribute's
// value.
//
//   escapeMarkup("a&b<c>.txt")  // "a&amp;b&lt;c&gt;.txt"

#include <string>
#include <string_view>

namespace unionfind::common {

// `text` as it may stand as an element's text in XML or HTML. O(text).
std::string escapeMarkup(std::string_view text);

}  // namespace unionfind::common
