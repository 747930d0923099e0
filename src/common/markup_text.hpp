#pragma once
// Text from the input, made safe to stand as an element's text in XML or HTML: the characters
// that markup reads there (& < >) as their references, and the control characters other than
// tab and line feed, which XML does not allow, as U+FFFD. Quotes stay, unless asked for a text
// that may also stand as an attribute's value.
//
//   escapeMarkup("a&b<c>.txt")                  // "a&amp;b&lt;c&gt;.txt"
//   escapeMarkup("it's \"b\"", Quotes::kEscaped)  // "it&#39;s &quot;b&quot;"

#include <string>
#include <string_view>

namespace unionfind::common {

// Whether escapeMarkup writes the quotes " and ' as they are or as their references.
enum class Quotes { kKept, kEscaped };

// `text` as it may stand as an element's text in XML or HTML, and with kEscaped as an
// attribute's value too. O(text).
std::string escapeMarkup(std::string_view text, Quotes quotes = Quotes::kKept);

}  // namespace unionfind::common
