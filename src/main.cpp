// unionfind: shows the find operation of a union-find forest at the console.

#include <unistd.h>

#include <climits>
#include <ctime>
#include <iostream>
#include <string_view>
#include <vector>

#include "dialogue.hpp"
#include "input_buffer.hpp"
#include "output_buffer.hpp"

int main(int argc, char** argv) {
  // Own buffers for the standard streams: output is flushed by the dialogue when it matters.
  std::ios::sync_with_stdio(false);
  unionfind::DescriptorOutput output(STDOUT_FILENO);
  std::ostream out(&output);
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (!arguments.empty()) {
    return unionfind::answerArguments(arguments, out, std::cerr);
  }
  // Someone types at a terminal and reads the messages there.
  const bool atTerminal = isatty(STDIN_FILENO) == 1 && isatty(STDERR_FILENO) == 1;
  unionfind::DescriptorInput input(STDIN_FILENO);
  std::istream in(&input);
  return unionfind::runDialogue(in, out, std::cerr, static_cast<unsigned>(std::time(nullptr)),
                                INT_MAX, atTerminal);
}
