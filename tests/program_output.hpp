#pragma once
// What a program run in a test wrote, and searching it.

#include <cstddef>
#include <string>

// A run's standard output, its standard error and its exit status.
struct Outcome {
  std::string out;
  std::string err;
  int status;
};

// The number of places where `part` starts in `text`, overlapping ones included.
inline std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}
