#include "lab/program.hpp"

#include <unistd.h>

#include <cstddef>
#include <ctime>

#include "common/colour.hpp"
#include "lab/drawings.hpp"
#include "lab/interrupts.hpp"
#include "lab/line_editor.hpp"

namespace unionfind::lab {

namespace {

// Grows the stack by a mebibyte now, before the forest and undo's history can take the address
// space: the stack grows page by page as calls go deeper, and under a bound on the address
// space (ulimit -v) that the heap has filled, a page it could not get would end the lab by
// SIGSEGV, where an allocation that fails is refused and the session goes on. O(1 MiB).
[[gnu::noinline]] void growStack() {
  constexpr std::size_t kStackRoom = std::size_t{1} << 20;
  constexpr std::size_t kPage = 4096;
  [[maybe_unused]] volatile char room[kStackRoom];
  for (std::size_t at = 0; at < kStackRoom; at += kPage) {
    room[at] = 0;
  }
}

}  // namespace

Settings startProgram() {
  growStack();
  Settings settings;
  settings.typed = isatty(STDIN_FILENO) == 1;
  settings.screen = settings.typed && isatty(STDOUT_FILENO) == 1;
  settings.colour = common::colourByDefault(STDOUT_FILENO);
  settings.seed = static_cast<unsigned>(std::time(nullptr));
  catchSignals(settings.typed);
  settings.caught = &caughtSignal;
  settings.signalCount = &signalsCaught;
  settings.waitingForLine = &waitingForLine;
  settings.screenRoom = roomOfTerminal;
  settings.lineEditing = settings.screen;
  settings.historyFile = historyFile();
  return settings;
}

void endProgramBySignal(const Settings& settings) {
  if (endsTheSession(caughtSignal, settings.typed)) {
    endBy(caughtSignal);
  }
}

}  // namespace unionfind::lab
