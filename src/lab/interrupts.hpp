#pragma once
// The signals a session catches, so that no signal loses its page or its history:
// - Ctrl-C (SIGINT) at a terminal, where someone types the commands, cancels the line being
//   typed, a line read whose command has not started yet, or the command that runs: the
//   session goes on. While the session waits for a line (waitingForLine), the Ctrl-C is the
//   line reader's, which drops the line being typed, and it is not kept in caughtSignal.
// - Ctrl-C through a pipe, and SIGTERM, SIGHUP and SIGPIPE anywhere, end the session as the
//   end of the input does (its page and history are written), and then the program, by that
//   signal, as it would have ended without the session.
// Each caught signal is kept in caughtSignal for the session to see; an ending one also puts
// /dev/null in place of standard input, so that the read under way finds the end of the input.
// A second ending signal ends the program at once. Each caught signal also moves
// signalsCaught on, so that a long piece of work (a command, the writing of a file) can ask
// whether one came since it began.
//
// SIGXFSZ is ignored: a write past the limit of a file's size (ulimit -f) then fails with
// EFBIG, which the write reports, and the session goes on.

#include <csignal>
#include <streambuf>

namespace unionfind::lab {

// The signal caught last, or 0; the session sets it back to 0 once it has cancelled a command.
extern volatile std::sig_atomic_t caughtSignal;
// How many signals have been caught. Only the handler changes it.
extern volatile std::sig_atomic_t signalsCaught;
// Set by the session while it waits for a line.
extern volatile std::sig_atomic_t waitingForLine;

// Whether `signal` ends the session, when the commands are `typed` at a terminal or not.
constexpr bool endsTheSession(int signal, bool typed) {
  return signal != 0 && (signal != SIGINT || !typed);
}

// Catches the signals above. O(1).
void catchSignals(bool typed);

// Ends the program by `signal` as though it had not been caught; returns when it is 0. O(1).
void endBy(int signal);

// A stream buffer that hands everything on to `to`, except while a Ctrl-C is caught at a
// terminal: the output of a command that the user cancels is dropped from then on.
class CancellableOutput : public std::streambuf {
 public:
  CancellableOutput(std::streambuf& to, const volatile std::sig_atomic_t& caught)
      : to_(to), caught_(caught) {}

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char_type* text, std::streamsize count) override;
  int sync() override { return to_.pubsync(); }

 private:
  bool cancelled() const { return caught_ == SIGINT; }

  std::streambuf& to_;
  const volatile std::sig_atomic_t& caught_;
};

}  // namespace unionfind::lab
