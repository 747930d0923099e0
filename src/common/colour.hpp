#pragma once
// Whether a program colours its output by default, by the usual conventions: only at a terminal
// whose TERM is not "dumb", and not when NO_COLOR is set to anything but the empty string.

#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace unionfind::common {

inline bool colourByDefault(int fd) {
  const char* noColor = std::getenv("NO_COLOR");
  const char* term = std::getenv("TERM");
  return isatty(fd) == 1 && (noColor == nullptr || *noColor == '\0') &&
         (term == nullptr || std::string_view(term) != "dumb");
}

}  // namespace unionfind::common
