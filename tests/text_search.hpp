#pragma once
// Searching the text that a program wrote.

#include <cstddef>
#include <string>

// The number of places where `part` starts in `text`, overlapping ones included.
inline std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}
