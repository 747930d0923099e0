// unionfind-lab: the operations of a union-find forest at a prompt.

#include <unistd.h>

#include <ctime>
#include <iostream>
#include <string_view>
#include <vector>

#include "common/colour.hpp"
#include "common/input_buffer.hpp"
#include "common/output_buffer.hpp"
#include "lab/drawings.hpp"
#include "lab/interrupts.hpp"
#include "lab/session.hpp"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  unionfind::lab::Settings settings;
  settings.typed = isatty(STDIN_FILENO) == 1;
  settings.screen = settings.typed && isatty(STDOUT_FILENO) == 1;
  settings.colour = unionfind::common::colourByDefault(STDOUT_FILENO);
  settings.seed = static_cast<unsigned>(std::time(nullptr));
  unionfind::common::DescriptorInput standardInput(STDIN_FILENO);
  // Own buffers for standard output: the lab flushes it before every read that may wait.
  unionfind::common::DescriptorOutput output(STDOUT_FILENO);
  std::ostream out(&output);
  unionfind::lab::catchSignals(settings.typed);
  settings.caught = &unionfind::lab::caughtSignal;
  settings.screenRoom = unionfind::lab::roomOfTerminal;
  const int status = unionfind::lab::runLab(arguments, standardInput, out, std::cerr, settings);
  output.pubsync();
  // A signal that ended the session ends the program too, as though it had not been caught.
  if (unionfind::lab::endsTheSession(unionfind::lab::caughtSignal, settings.typed)) {
    unionfind::lab::endBy(unionfind::lab::caughtSignal);
  }
  return status;
}
