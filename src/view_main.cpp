// unionfind-view: draws the forest and the walks of a unionfind run.

#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string_view>
#include <vector>

#include "input_buffer.hpp"
#include "view/viewer.hpp"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  // When argc is 0 both ends equal argv, giving an empty list instead of a backwards range.
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const char* noColor = std::getenv("NO_COLOR");
  // An empty NO_COLOR counts as unset, and --color=always or --color=never overrides this value.
  const bool colour = isatty(STDOUT_FILENO) == 1 && (noColor == nullptr || *noColor == '\0');
  unionfind::DescriptorInput standardInput(STDIN_FILENO);
  // Leaves afterReading null and columns at 80.
  return unionfind::view::runViewer(arguments, standardInput, std::cout, std::cerr, colour);
}
