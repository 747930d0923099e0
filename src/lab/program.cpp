#include "lab/program.hpp"

#include <unistd.h>

#include <ctime>

#include "common/colour.hpp"
#include "lab/drawings.hpp"
#include "lab/interrupts.hpp"
#include "lab/line_editor.hpp"

namespace unionfind::lab {

Settings startProgram() {
  Settings settings;
  settings.typed = isatty(STDIN_FILENO) == 1;
  settings.screen = settings.typed && isatty(STDOUT_FILENO) == 1;
  settings.colour = common::colourByDefault(STDOUT_FILENO);
  settings.seed = static_cast<unsigned>(std::time(nullptr));
  catchSignals(settings.typed);
  settings.caught = &caughtSignal;
  settings.signalCount = &signalsCaught;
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
