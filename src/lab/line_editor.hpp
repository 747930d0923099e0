#pragma once
// Line editing at a terminal, through libedit when the lab is built with it: the arrow keys
// move in the line and through the history, which is kept in a file from one session to the
// next; Tab completes the commands, and the file names after load, save, svg and html; Ctrl-C
// drops the line being typed; Ctrl-D on an empty line ends the input.

#include <csignal>
#include <memory>
#include <ostream>
#include <string>

#include "lab/line_source.hpp"

namespace unionfind::lab {

// Whether this build edits lines (it found libedit).
bool lineEditingBuiltIn();

// The history file: $XDG_STATE_HOME/unionfind/lab_history, or with $XDG_STATE_HOME unset or
// empty ~/.local/state/unionfind/lab_history; empty when $HOME is unset too. O(1).
std::string historyFile();

// The lines typed at the terminal of standard input and standard output, both of which must
// be terminals, edited, after the prompt "lab> "; `out` is flushed before each line is read.
// The history is read from `historyFile` at the start and written back when the source ends,
// unless `historyFile` is empty. A Ctrl-C while a line is typed drops it and asks again, unless
// `caught` holds a signal that ends the session (see interrupts.hpp), which ends the input.
// None when line editing is not built in.
std::unique_ptr<LineSource> editedLines(std::ostream& out, std::string historyFile,
                                        const volatile std::sig_atomic_t* caught);

}  // namespace unionfind::lab
