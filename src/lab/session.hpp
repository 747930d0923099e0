#pragma once
// unionfind-lab's session: reads one command a line, checks its words and runs it through the
// command table (commands.hpp), writes what it said, draws the forest after a change at a
// terminal, and records the session's page.
//
//   std::stringbuf script("unify 3 7\nfind 7\n");
//   runLab({{"10"}}, script, std::cout, std::cerr, Settings{});

#include <array>
#include <csignal>
#include <cstddef>
#include <optional>
#include <ostream>
#include <span>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/word_reader.hpp"
#include "lab/commands.hpp"
#include "lab/drawings.hpp"
#include "lab/lab.hpp"
#include "lab/line_source.hpp"
#include "page/session_page.hpp"

namespace unionfind::lab {

struct Settings {
  bool typed = false;   // standard input is a terminal: someone types the commands
  bool screen = false;  // standard input and output are terminals: prompts and drawings
  bool colour = false;  // colour in the drawings
  unsigned seed = 1;    // for rand(), until a seed command
  // Where a caught signal is kept (interrupts.hpp), or none: the session ends at an ending
  // signal, and at a terminal a Ctrl-C cancels the command that runs.
  volatile std::sig_atomic_t* caught = nullptr;
  // How many signals have been caught (interrupts.hpp), or none: a long command, and the
  // writing of a file, stop at a signal that comes while they work.
  const volatile std::sig_atomic_t* signalCount = nullptr;
  // Set while the session waits for a line (interrupts.hpp), or none.
  volatile std::sig_atomic_t* waitingForLine = nullptr;
  // The size of the screen, asked before each drawing after a change; 24 rows of 80 columns
  // when none is given.
  Room (*screenRoom)() = nullptr;
  // Edit the lines typed on the screen (line_editor.hpp), keeping their history in
  // historyFile unless it is empty; plain lines when line editing is not built in.
  bool lineEditing = false;
  std::string historyFile;
};

// Runs `unionfind-lab [N]` with the arguments after the program's name, reading commands from
// `in`, results to `out`, messages to `err`. Returns the exit status: 0 at the end of the input
// or after quit; 1 when the input is not typed and a command was refused, when a command found
// no memory, when the input fails to read, when `out` or the page of --html cannot be written,
// or when the forest cannot be allocated; 2 for wrong arguments; 128 + the signal that ended
// the session.
int runLab(std::span<const std::string_view> arguments, std::streambuf& in, std::ostream& out,
           std::ostream& err, const Settings& settings);

class Session {
 public:
  Session(std::ostream& out, std::ostream& err, const Settings& settings)
      : out_(out), err_(err), settings_(settings) {}

  // Runs commands from `lines` on a forest of n nodes, undo's history within `undoBudget`
  // bytes, until the input ends or quit, then writes the page of the session to `pageFile`
  // unless it is empty. Returns the status, as runLab's.
  int run(LineSource& lines, int n, std::size_t undoBudget, const std::string& pageFile);

  // --- One line at a time: start, then runLine for each line, then finish ------------------

  // Makes the forest of n nodes, writing its creation line, and starts the page of the
  // session; false, after saying so, when there is no memory for it. O(n).
  bool start(int n, std::size_t undoBudget);
  // Runs one line of input: its command, unless it is blank or a comment, or a Ctrl-C at a
  // terminal came after the line was read (the line is dropped then, as at the prompt); `cut`
  // says that the line was cut as too long, and then it is refused. Writes what the command
  // said to the output and a refusal to the error stream. Needs start(). O(the command).
  void runLine(std::string_view line, bool cut = false);
  // Whether the session is over: after quit, or once the output fails. O(1).
  bool ended() const { return quit_ || !out_; }
  // Ends the session after the input ended (`inputFailure` when it failed to read): writes the
  // page to `pageFile` unless it is empty. Returns the status, as runLab's.
  int finish(std::error_code inputFailure, const std::string& pageFile);

  // The session's page so far, or none past its limits (pageRefusal() then says why). O(1).
  const page::SessionPage* page() const { return page_ ? &*page_ : nullptr; }
  const std::string& pageRefusal() const { return pageRefusal_; }

  // --- What the commands run on ------------------------------------------------------------

  // The forest. Needs run() to be under way.
  Lab& lab() { return *lab_; }
  const Lab& lab() const { return *lab_; }
  const Settings& settings() const { return settings_; }
  // The size of the screen, as the settings ask it. O(1).
  Room screenRoom() const;
  std::ostream& out() { return out_; }
  // Ends the session after this command.
  void quit() { quit_ = true; }
  // Whether a Ctrl-C at a terminal has cancelled the command that runs: its output is dropped
  // from then on, and what it changed is taken back when it ends. O(1).
  bool cancelled() const;
  // Writes the page of the session so far to `file`, saying so; the reason when it cannot.
  std::optional<std::string> writePage(const std::string& file);

 private:
  // runLine's command, which a failure for want of memory leaves undone.
  void runCommand(std::string_view line, bool cut);
  // Splits a command line into words_: words are runs of characters other than
  // white space, and a word that starts with '#' begins a comment to the end of the line.
  void split(std::string_view line);
  // The line's words, one space apart, as the page and the messages name a command. O(line).
  std::string typedLine() const;
  // Runs `command`, the line's (null when no command has its name), and records it; the reason
  // when it is refused (for want of memory too), when nothing has changed.
  std::optional<std::string> perform(const Command* command);
  // Writes what the command just run said, after the trees it touched when it `changed` the
  // table and the forest is shown on a screen; says once that undo forgets its oldest changes.
  void show(bool changed);
  // On a screen: the result `said` broken to fit its width, returned, and before it, when the
  // command `changed` the table, the trees it touched drawn. O(N).
  std::string fitToScreen(std::string_view said, bool changed);
  // Ends the recording of the page; html and --html then say `why`.
  void stopRecording(std::string why);
  // Adds the frames of `command`, just run, to the page, from the lab's record of what it did;
  // stops recording past the page's limits. O(N + the walks' steps squared).
  void record(const Command& command, const Arguments& arguments);
  // Writes the page to `file`; the reason when it cannot.
  std::optional<std::string> writePageTo(const std::string& file) const;
  // The signal caught last, or 0.
  int caught() const;
  // Whether a signal has been caught since the command, or the writing of the final page,
  // began (signalsSeen_). O(1).
  bool interrupted() const;
  // Runs the checked command, dropping the oldest half of undo's history and trying again
  // while it finds no memory and there is history to drop; the reason when it is refused.
  std::optional<std::string> runWithinMemory(const Command& command, const Arguments& arguments);
  // After a Ctrl-C during a command that found `changes` made (Lab::changesMade) and ran to
  // its end: takes back the change it made, if it made one that undo keeps, and says so; a
  // command that wrote a file, saying `wrote`, says that it is written. O(the change).
  void cancel(std::size_t changes, std::string_view wrote);
  // Has the lab fetch, while this line runs, the entries of the nodes that the lines in `ahead`
  // (read already, not yet run) name: those of the next line's nodes' parents, and those of
  // the nodes of the line after it, which it notes for the next call. A walk goes from a
  // node named at random to its parent, which in a large forest are seldom in the cache, so
  // two lines ahead they are there when it begins. Only a hint: the lines are read as
  // commands all the same. O(the length of the line after the next one).
  void fetchAhead(std::string_view ahead);
  // Writes "unionfind-lab: message" on the error stream, after "line K: " for a message about
  // a line of input that is not typed; on a screen broken between words within its width.
  void report(std::string_view message, bool aboutTheLine = true);

  std::ostream& out_;
  std::ostream& err_;
  const Settings& settings_;
  std::optional<Lab> lab_;
  std::vector<std::string_view> words_;  // the line's words, as typed
  long long lineNumber_ = 0;
  std::sig_atomic_t signalsSeen_ = 0;  // the signal count as the command began
  bool quit_ = false;
  bool refused_ = false;               // a command was refused
  bool outOfMemory_ = false;           // a command was refused for want of memory
  bool toldOfDroppedChanges_ = false;  // the session said that undo forgets its oldest changes
  // The session's frames, recorded while the forest has at most kMostPagedNodes nodes and for
  // the first kMostPagedCommands commands (a page is meant for small sessions); none after, and
  // pageRefusal_ says why.
  std::optional<page::SessionPage> page_;
  std::size_t pagedCommands_ = 0;
  std::string pageRefusal_;
  // The nodes of the line after the next one, as fetchAhead found them, and that line's length
  // with its line end (0 when the input at hand ended before it).
  std::array<int, 2> nodesAhead_{};
  int nodesAheadCount_ = 0;
  std::size_t nextLineLength_ = 0;
};

}  // namespace unionfind::lab
