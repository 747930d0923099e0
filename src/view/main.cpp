// unionfind-view: draws the forest and the walks of a unionfind run.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <string_view>
#include <vector>

#include "common/colour.hpp"
#include "common/columns.hpp"
#include "common/input_buffer.hpp"
#include "view/viewer.hpp"

namespace {

int endOfInput = -1;                    // /dev/null, opened before any interrupt can come
volatile sig_atomic_t interrupted = 0;  // an interrupt ended the reading

// Puts /dev/null in place of standard input, so that the read under way, whether interrupted
// or retried, finds the end of the input. Async-signal-safe.
extern "C" void endReading(int /*signal*/) {
  dup2(endOfInput, STDIN_FILENO);
  interrupted = 1;
}

void endReadingOnInterrupt() {
  endOfInput = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (endOfInput < 0) {
    return;
  }
  struct sigaction action {};
  action.sa_handler = endReading;
  action.sa_flags = SA_RESETHAND;  // the second interrupt ends the program
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
}

// After the reading: an interrupt ends the program again. When one ended the reading, the
// terminal shows "^C" after the last prompt, so the drawing starts on a line of its own.
void interruptAsUsual() {
  signal(SIGINT, SIG_DFL);
  if (interrupted != 0 && isatty(STDOUT_FILENO) == 1) {
    std::cout << '\n';
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const bool colour = unionfind::common::colourByDefault(STDOUT_FILENO);
  // Read from a pipe, as in `unionfind | tee /dev/tty | unionfind-view`, the first Ctrl-C
  // ends the reading, not the program, and what arrived is drawn; once the reading is over,
  // or at a second Ctrl-C, an interrupt ends the program as usual.
  const bool namesAFile = std::any_of(arguments.begin(), arguments.end(),
                                      [](std::string_view a) { return !a.starts_with("-"); });
  struct stat input {};
  if (!namesAFile && fstat(STDIN_FILENO, &input) == 0 && S_ISFIFO(input.st_mode)) {
    endReadingOnInterrupt();
  }
  unionfind::common::DescriptorInput standardInput(STDIN_FILENO);
  return unionfind::view::runViewer(arguments, standardInput, std::cout, std::cerr, colour,
                                    interruptAsUsual,
                                    unionfind::common::terminalColumns(STDOUT_FILENO));
}
