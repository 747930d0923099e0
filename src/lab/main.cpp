// unionfind-lab: the operations of a union-find forest at a prompt.

#include <unistd.h>

#include <iostream>
#include <string_view>
#include <vector>

#include "common/input_buffer.hpp"
#include "common/output_buffer.hpp"
#include "lab/program.hpp"
#include "lab/session.hpp"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const unionfind::lab::Settings settings = unionfind::lab::startProgram();
  unionfind::common::DescriptorInput standardInput(STDIN_FILENO);
  // Own buffers for standard output: the lab flushes it before every read that may wait.
  unionfind::common::DescriptorOutput output(STDOUT_FILENO);
  std::ostream out(&output);
  const int status = unionfind::lab::runLab(arguments, standardInput, out, std::cerr, settings);
  out.flush();
  unionfind::lab::endProgramBySignal(settings);
  return status;
}
