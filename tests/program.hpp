#pragma once
// A built program run as a process, its standard streams set up as a test needs: pipes, files,
// a socket, a pseudo-terminal, or none; limits on its memory and its files.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// How the program's standard streams are set up; by default pipes for all three.
struct Streams {
  const char* stdinPath = nullptr;  // a file to open as standard input, with stdinFlags
  int stdinFlags = O_RDONLY;
  bool closeStdin = false;           // start with standard input closed
  bool socketInput = false;          // standard input a socket, which send() writes to
  bool endlessInput = false;         // standard input a pipe fed "1\n" until the program ends
  const char* stdoutPath = nullptr;  // a file to open as standard output
  bool closeStdout = false;          // start with standard output closed
  rlim_t memoryLimit = 0;            // a bound on the address space, when not 0
  rlim_t fileSizeLimit = 0;          // a bound on the size of a file it writes, when not 0,
                                     // SIGXFSZ left as a shell leaves it (ending the program
                                     // unless the program ignores it)
  bool terminal = false;             // standard input and output on a pseudo-terminal
  bool errorsOnTerminal = false;     // with `terminal`, standard error there too, not a pipe
  // The program to start, with its arguments and settings for its environment.
  const char* program = UNIONFIND_PROGRAM;
  std::vector<const char*> arguments = {};
  std::vector<std::pair<const char*, const char*>> environment = {};
};

// Writes "1\n" to `fd` until the reader goes away, in a process of its own.
inline void feedWithoutEnd(int fd) {
  if (fork() == 0) {
    for (int other = 0; other < 1024; ++other) {
      if (other != fd) {
        close(other);
      }
    }
    signal(SIGPIPE, SIG_DFL);
    const std::string ones(4096, '1');
    std::string lines;
    for (char one : ones) {
      lines += {one, '\n'};
    }
    while (write(fd, lines.data(), lines.size()) > 0) {
    }
    _exit(0);
  }
}

// The built program, started as `setup` says; standard error is always a pipe.
class Program {
 public:
  explicit Program(Streams setup = {}) : terminal_(setup.terminal) {
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) {
      ADD_FAILURE() << "pipe";
      return;
    }
    int socket[2] = {-1, -1};
    if (setup.socketInput && socketpair(AF_UNIX, SOCK_STREAM, 0, socket) != 0) {
      ADD_FAILURE() << "socketpair";
      return;
    }
    int terminal = -1;
    int terminalSide = -1;
    if (setup.terminal && openpty(&terminal, &terminalSide, nullptr, nullptr, nullptr) != 0) {
      ADD_FAILURE() << "openpty";
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      if (setup.terminal) {
        setsid();
        dup2(terminalSide, 0);
        dup2(terminalSide, 1);
      } else {
        if (setup.closeStdin) {
          close(0);
        } else if (setup.stdinPath != nullptr) {
          dup2(open(setup.stdinPath, setup.stdinFlags), 0);
        } else if (setup.socketInput) {
          // Data left unread on the test's side makes its close a reset, which the program
          // sees as a failed read.
          dup2(socket[1], 0);
          (void)!write(0, "x", 1);
        } else if (setup.endlessInput) {
          int feed[2];
          if (pipe(feed) != 0) {
            _exit(126);
          }
          feedWithoutEnd(feed[1]);
          dup2(feed[0], 0);
          close(feed[0]);
          close(feed[1]);
        } else {
          dup2(in[0], 0);
        }
        if (setup.closeStdout) {
          close(1);
        } else if (setup.stdoutPath != nullptr) {
          dup2(open(setup.stdoutPath, O_WRONLY), 1);
        } else {
          dup2(out[1], 1);
        }
      }
      dup2(setup.errorsOnTerminal ? terminalSide : err[1], 2);
      for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1], terminal, terminalSide,
                     socket[0], socket[1]}) {
        close(fd);
      }
      if (setup.memoryLimit != 0) {
        const rlimit limit{setup.memoryLimit, setup.memoryLimit};
        setrlimit(RLIMIT_AS, &limit);
      }
      if (setup.fileSizeLimit != 0) {
        const rlimit limit{setup.fileSizeLimit, setup.fileSizeLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
        signal(SIGXFSZ, SIG_DFL);
      }
      signal(SIGPIPE, SIG_DFL);  // as a shell starts programs
      for (const auto& [name, value] : setup.environment) {
        setenv(name, value, 1);
      }
      std::vector<char*> argv = {const_cast<char*>(setup.program)};
      for (const char* argument : setup.arguments) {
        argv.push_back(const_cast<char*>(argument));
      }
      argv.push_back(nullptr);
      execv(setup.program, argv.data());
      _exit(127);
    }
    for (int fd : {in[0], out[1], err[1], terminalSide, socket[1]}) {
      close(fd);
    }
    if (setup.socketInput) {
      close(in[1]);
      in[1] = socket[0];
    }
    if (setup.terminal) {
      close(in[1]);
      close(out[0]);
      input_ = terminal;
      output_ = dup(terminal);
    } else {
      input_ = in[1];
      output_ = out[0];
    }
    errors_ = err[0];
  }

  ~Program() {
    closeInput();
    close(output_);
    close(errors_);
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  void sendSignal(int number) { kill(pid_, number); }
  pid_t pid() const { return pid_; }

  void send(const std::string& text) {
    ASSERT_EQ(write(input_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }

  // Ends the input: Ctrl-D on a terminal, closing the pipe otherwise.
  void closeInput() {
    if (terminal_ && input_ >= 0) {
      send("\x04");
    }
    if (input_ >= 0) {
      close(input_);
      input_ = -1;
    }
  }

  // Reads standard output until what has arrived since the last call ends with `end`, or
  // until five seconds pass. Returns what arrived.
  std::string readUntil(const std::string& end) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::string got;
    while (!got.ends_with(end)) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      pollfd ready{output_, POLLIN, 0};
      if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
        ADD_FAILURE() << "timed out waiting for \"" << end << "\"; got \"" << got << "\"";
        break;
      }
      char chunk[4096];
      const ssize_t n = read(output_, chunk, sizeof chunk);
      if (n <= 0) {
        break;
      }
      got += asShown(std::string(chunk, static_cast<std::size_t>(n)));
    }
    return got;
  }

  std::string readAll(int fd) {
    std::string got;
    char chunk[4096];
    for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) {
      got.append(chunk, static_cast<std::size_t>(n));
    }
    return got;
  }
  std::string errors() { return readAll(errors_); }
  // Closes the reading end of standard output, as a reader that goes away does.
  void closeOutput() {
    close(output_);
    output_ = -1;
  }
  std::string rest() { return asShown(readAll(output_)); }

  // Standard output as the program wrote it: a terminal ends its lines with "\r\n".
  std::string asShown(std::string output) const {
    if (terminal_) {
      std::erase(output, '\r');
    }
    return output;
  }

  // The exit status, or 128 + the signal that ended the program, as a shell has it. A program
  // still running after ten seconds is stopped, and the test fails.
  int wait() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "the program did not end";
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      usleep(1000);
    }
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return *status_;
  }

 private:
  bool terminal_;
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  int errors_ = -1;
  std::optional<int> status_;
};
