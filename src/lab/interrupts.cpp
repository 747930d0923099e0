#include "lab/interrupts.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace unionfind::lab {

volatile std::sig_atomic_t caughtSignal = 0;
volatile std::sig_atomic_t signalsCaught = 0;
volatile std::sig_atomic_t waitingForLine = 0;

namespace {

int endOfInput = -1;   // /dev/null, opened before any signal can come
bool typedAt = false;  // the commands are typed at a terminal

// Keeps the signal, but a Ctrl-C at the prompt, which the line reader sees as its read is
// interrupted; an ending one ends the reading. Async-signal-safe.
extern "C" void catchSignal(int signal) {
  signalsCaught = signalsCaught + 1;
  if (signal == SIGINT && typedAt && waitingForLine != 0) {
    return;
  }
  caughtSignal = signal;
  if (endsTheSession(signal, typedAt) && endOfInput >= 0) {
    dup2(endOfInput, STDIN_FILENO);
  }
}

}  // namespace

void catchSignals(bool typed) {
  typedAt = typed;
  // Above the standard descriptors: with standard input closed, open would give 0, and the
  // session would read /dev/null as its input in place of failing to read.
  const int opened = open("/dev/null", O_RDONLY | O_CLOEXEC);
  endOfInput = opened >= 0 ? fcntl(opened, F_DUPFD_CLOEXEC, STDERR_FILENO + 1) : -1;
  if (opened >= 0) {
    close(opened);
  }
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    struct sigaction action {};
    action.sa_handler = catchSignal;
    // No SA_RESTART: a read or a write that waits returns, so that the line editor and the
    // session see the signal at once. A second ending signal ends the program.
    action.sa_flags = endsTheSession(signal, typed) ? SA_RESETHAND : 0;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
  }
  std::signal(SIGXFSZ, SIG_IGN);
}

void endBy(int signal) {
  if (signal == 0) {
    return;
  }
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
  raise(signal);
}

CancellableOutput::int_type CancellableOutput::overflow(int_type c) {
  if (cancelled() || traits_type::eq_int_type(c, traits_type::eof())) {
    return traits_type::not_eof(c);
  }
  return to_.sputc(traits_type::to_char_type(c));
}

std::streamsize CancellableOutput::xsputn(const char_type* text, std::streamsize count) {
  return cancelled() ? count : to_.sputn(text, count);
}

}  // namespace unionfind::lab
