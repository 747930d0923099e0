#pragma once
// What unionfind-lab takes from the process it runs in: whether its input and output are
// terminals, colour, the clock's seed, the screen's size, line editing and its history file;
// and the signals it catches (interrupts.hpp).

#include "lab/session.hpp"

namespace unionfind::lab {

// Catches the session's signals and gives the settings of this process. O(1).
Settings startProgram();

// After the session: ends the program by the signal that ended the session, if one did, as
// though it had not been caught; returns otherwise. O(1).
void endProgramBySignal(const Settings& settings);

}  // namespace unionfind::lab
