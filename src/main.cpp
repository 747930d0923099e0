// unionfind: shows the find operation of a union-find forest at the console.

#include <unistd.h>

#include <ctime>
#include <iostream>

#include "dialogue.hpp"
#include "input_buffer.hpp"

int main() {
  // Own buffers for the standard streams: output is flushed by the dialogue when it matters.
  std::ios::sync_with_stdio(false);
  unionfind::DescriptorInput input(STDIN_FILENO);
  std::istream in(&input);
  return unionfind::runDialogue(in, std::cout, std::cerr,
                                static_cast<unsigned>(std::time(nullptr)));
}
