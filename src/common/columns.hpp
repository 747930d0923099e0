#pragma once
// The width that a program's text keeps within: the terminal's, or 80 columns when the output
// is no terminal; and the columns that a text takes.

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace unionfind::common {

constexpr int kDefaultColumns = 80;

// The columns of the terminal on `fd`, or kDefaultColumns when fd is no terminal or gives no
// width. O(1).
inline int terminalColumns(int fd) {
  winsize size{};
  if (isatty(fd) == 1 && ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
    return size.ws_col;
  }
  return kDefaultColumns;
}

// The columns that UTF-8 `text` takes on a terminal, one a code point. O(its length).
inline std::size_t columnsOf(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace unionfind::common
