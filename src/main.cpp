// unionfind: shows the find operation of a union-find forest at the console.

#include <ctime>
#include <iostream>

#include "dialogue.hpp"

int main() {
  // Own buffers for the standard streams: output is flushed by the dialogue when it matters.
  std::ios::sync_with_stdio(false);
  return runDialogue(std::cin, std::cout, std::cerr, static_cast<unsigned>(std::time(nullptr)));
}
