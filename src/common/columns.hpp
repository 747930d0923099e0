#pragma once
// The width that a program's text keeps within: the terminal's, or 80 columns when the output
// is no terminal.

#include <sys/ioctl.h>
#include <unistd.h>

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

}  // namespace unionfind::common
