#pragma once
// One line of diagnostics, "<program>: <message>", composed whole and handed to the stream in a
// single write, so that it cannot interleave with what another writer sends to the same
// terminal or log. With `lineEndFirst` the write starts with a line end, for a message that
// would otherwise follow a prompt on the prompt's line.

#include <ostream>
#include <string>
#include <string_view>

namespace unionfind::common {

// `text` with its control characters (0x00 to 0x1f, and 0x7f) shown as \xNN, so that a byte
// of the input that a message quotes cannot move the terminal's cursor or colour it. O(text).
inline std::string escapeControls(std::string_view text) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      shown += "\\x";
      shown += kDigits[byte >> 4];
      shown += kDigits[byte & 0xf];
    } else {
      shown += c;
    }
  }
  return shown;
}

inline void writeDiagnostic(std::ostream& err, std::string_view program, std::string_view message,
                            bool lineEndFirst = false) {
  std::string line(lineEndFirst ? "\n" : "");
  line += program;
  line += ": ";
  line += message;
  line += '\n';
  err.write(line.data(), static_cast<std::streamsize>(line.size()));
  err.flush();
}

}  // namespace unionfind::common
