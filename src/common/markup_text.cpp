/*
 * Copies a text byte by byte in one pass, so the & of a reference it has just written is never
 * escaped again.
 */
#include "common/markup_text.hpp"

namespace unionfind::common {

std::string escapeMarkup(std::string_view text, Quotes quotes) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += quotes == Quotes::kEscaped ? "&quot;" : "\"";
        break;
      case '\'':
        escaped += quotes == Quotes::kEscaped ? "&#39;" : "'";
        break;
      case '\t':
      case '\n':
        escaped += c;
        break;
      default:
        // Where char is signed, the bytes of a multibyte UTF-8 character are negative; c >= 0
        // keeps them from passing for controls.
        if ((c >= 0 && c < 0x20) || c == 0x7f) {
          escaped += "\uFFFD";
        } else {
          escaped += c;
        }
    }
  }
  return escaped;
}

}  // namespace unionfind::common
