// unionfind: shows the find operation of a union-find forest at the console.

#include <unistd.h>

#include <climits>
#include <ctime>
#include <iostream>
#include <string_view>
#include <vector>

#include "common/input_buffer.hpp"
#include "common/output_buffer.hpp"
#include "dialogue/dialogue.hpp"

int main(int argc, char** argv) {
  // Own buffers for the standard streams: output is flushed by the dialogue when it matters.
  std::ios::sync_with_stdio(false);
  unionfind::common::DescriptorOutput output(STDOUT_FILENO);
  std::ostream out(&output);
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  if (!arguments.empty()) {
    return unionfind::dialogue::answerArguments(arguments, out, std::cerr);
  }
  // Someone types at a terminal and reads the messages there.
  const bool atTerminal = isatty(STDIN_FILENO) == 1 && isatty(STDERR_FILENO) == 1;
  unionfind::common::DescriptorInput input(STDIN_FILENO);
  std::istream in(&input);
  return unionfind::dialogue::runDialogue(
      in, out, std::cerr, static_cast<unsigned>(std::time(nullptr)), INT_MAX, atTerminal);
}
