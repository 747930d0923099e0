// unionfind-lab: the operations of a union-find forest at a prompt.

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string_view>
#include <vector>

#include "input_buffer.hpp"
#include "lab/lab.hpp"

// The range starts after the program's name, or at argv itself when argc is 0, so that an empty
// argument list never makes the start lie past the end.
int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const char* noColor = std::getenv("NO_COLOR");
  unionfind::lab::Settings settings;
  settings.terminal = isatty(STDIN_FILENO) == 1;
  // NO_COLOR set to an empty string counts as not set.
  settings.colour = isatty(STDOUT_FILENO) == 1 && (noColor == nullptr || *noColor == '\0');
  settings.seed = static_cast<unsigned>(std::time(nullptr));
  unionfind::DescriptorInput standardInput(STDIN_FILENO);
  return unionfind::lab::runLab(arguments, standardInput, std::cout, std::cerr, settings);
}
