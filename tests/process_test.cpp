// The built program run as a process over pipes: what it shows before each wait for input,
// and how it ends when its output or its memory fails; and the reader of descriptors under it.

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
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "common/input_buffer.hpp"
#include "sanitized.hpp"

namespace {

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
  bool terminal = false;             // standard input and output on a pseudo-terminal
  bool errorsOnTerminal = false;     // with `terminal`, standard error there too, not a pipe
  // The program to start, with its arguments and settings for its environment.
  const char* program = UNIONFIND_PROGRAM;
  std::vector<const char*> arguments = {};
  std::vector<std::pair<const char*, const char*>> environment = {};
};

// Writes "1\n" to `fd` until the reader goes away, in a process of its own.
void feedWithoutEnd(int fd) {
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

const std::string kQuestion = "For which node would you like to getGroup()? (between 0 & 3) ? ";

TEST(Process, AnswersEachQuestionBeforeWaitingForTheNext) {
  Program program;
  EXPECT_EQ(program.readUntil("(ex 20)"), "Union Find\nHow many nodes would you like? (ex 20)");
  program.send("4\n");
  const std::string table = program.readUntil(kQuestion);
  EXPECT_TRUE(
      table.starts_with("UnionFind constructor: Creating 4 nodes \n"
                        "Connecting them in random ways for testing...\n"
                        "printParents(node#:parent#): 0:"))
      << table;
  program.send("3\n");
  EXPECT_EQ(program.readUntil(kQuestion), "The root for  3 is 3...\n" + kQuestion);
  program.send("x\n");
  EXPECT_EQ(program.readUntil(kQuestion), kQuestion);
  program.send("3 3\n");
  EXPECT_EQ(program.readUntil(kQuestion + "The root for  3 is 3...\n" + kQuestion),
            "The root for  3 is 3...\n" + kQuestion + "The root for  3 is 3...\n" + kQuestion);
  program.closeInput();
  EXPECT_EQ(program.rest(), "\n");
  EXPECT_EQ(program.wait(), 0);
  EXPECT_EQ(program.errors(), "unionfind: not a number; enter a node from 0 to 3\n");
}

// At a terminal, which echoes what is typed and ends the input at Ctrl-D.
TEST(Process, AnswersAtATerminal) {
  Program program({.terminal = true});
  EXPECT_EQ(program.readUntil("(ex 20)"), "Union Find\nHow many nodes would you like? (ex 20)");
  program.send("4\n");
  const std::string table = program.readUntil(kQuestion);
  EXPECT_TRUE(table.starts_with("4\nUnionFind constructor: Creating 4 nodes \n")) << table;
  program.send("3 x\n");
  EXPECT_EQ(program.readUntil(kQuestion + kQuestion),
            "3 x\nThe root for  3 is 3...\n" + kQuestion + kQuestion);
  program.closeInput();
  EXPECT_EQ(program.rest(), "\n");
  EXPECT_EQ(program.wait(), 0);
  EXPECT_EQ(program.errors(), "unionfind: not a number; enter a node from 0 to 3\n");
}

// With its messages at the terminal too, the program says how to end, and a message about a
// word typed before the prompt starts on a line of its own.
TEST(Process, MindsATerminal) {
  Program program({.terminal = true, .errorsOnTerminal = true});
  program.send("4\n");
  program.readUntil(kQuestion);
  program.send("3 x\n");
  const std::string shown = kQuestion + "\nunionfind: not a number; enter a node from 0 to 3" +
                            ", or press Ctrl-D to end\n" + kQuestion;
  EXPECT_EQ(program.readUntil(shown), "3 x\nThe root for  3 is 3...\n" + shown);
  program.closeInput();
  EXPECT_EQ(program.rest(), "\n");
  EXPECT_EQ(program.wait(), 0);
}

// Arguments are answered without a dialogue.
TEST(Process, AnswersItsArguments) {
  struct Case {
    std::vector<const char*> arguments;
    std::string outStart;
    std::string errStart;
    int status;
  } cases[] = {
      {{"--version"}, "unionfind 1.0.0\n", "", 0},
      {{"--help"}, "usage: unionfind [--help | --version]\n", "", 0},
      {{"--bogus"}, "", "unionfind: unknown argument --bogus\nusage: unionfind ", 2},
  };
  for (const Case& c : cases) {
    Program program({.arguments = c.arguments});
    EXPECT_EQ(program.wait(), c.status) << c.arguments[0];
    const std::string out = program.rest();
    const std::string err = program.errors();
    EXPECT_TRUE(out.starts_with(c.outStart) && out.empty() == c.outStart.empty()) << out;
    EXPECT_TRUE(err.starts_with(c.errStart) && err.empty() == c.errStart.empty()) << err;
  }
}

// A stop and a continue while the program waits for input do not end the dialogue.
TEST(Process, WaitsOnAfterAStopAndAContinue) {
  Program program;
  program.send("4\n");
  program.readUntil(kQuestion);
  program.sendSignal(SIGSTOP);
  usleep(50'000);
  program.sendSignal(SIGCONT);
  usleep(50'000);
  program.send("3\n");
  EXPECT_EQ(program.readUntil(kQuestion), "The root for  3 is 3...\n" + kQuestion);
  program.closeInput();
  EXPECT_EQ(program.wait(), 0);
  EXPECT_EQ(program.errors(), "");
}

TEST(Process, FailsWhenStandardOutputCannotBeWritten) {
  struct Case {
    const char* name;
    Streams setup;
  } cases[] = {
      {"full device", {.stdoutPath = "/dev/full"}},
      {"closed descriptor", {.closeStdout = true}},
      // Input that never ends must not keep the program reading after its output failed.
      {"full device, endless input", {.endlessInput = true, .stdoutPath = "/dev/full"}},
  };
  for (const Case& c : cases) {
    Program program(c.setup);
    program.send("5 1 2 3\n");
    program.closeInput();
    EXPECT_EQ(program.wait(), 1) << c.name;
    EXPECT_EQ(program.errors(), "unionfind: cannot write to standard output\n") << c.name;
  }
}

// Like other Unix tools, the program is ended by SIGPIPE when its reader goes away.
TEST(Process, EndsSilentlyWhenItsReaderGoesAway) {
  Program program;
  program.closeOutput();
  program.send("5 1 2\n");
  program.closeInput();
  EXPECT_EQ(program.wait(), 128 + SIGPIPE);
  EXPECT_EQ(program.errors(), "");
}

TEST(Process, FailsWhenStandardInputCannotBeRead) {
  struct Case {
    const char* name;
    Streams setup;
    const char* reason;
  } cases[] = {
      {"a directory", {.stdinPath = "/"}, "Is a directory"},
      {"open for writing only",
       {.stdinPath = "/dev/null", .stdinFlags = O_WRONLY},
       "Bad file descriptor"},
      {"closed", {.closeStdin = true}, "Bad file descriptor"},
  };
  for (const Case& c : cases) {
    Program program(c.setup);
    EXPECT_EQ(program.wait(), 1) << c.name;
    EXPECT_EQ(program.rest(), "Union Find\nHow many nodes would you like? (ex 20)\n") << c.name;
    EXPECT_EQ(program.errors(),
              std::string("unionfind: cannot read standard input: ") + c.reason + "\n")
        << c.name;
  }
}

// A socket that is reset in the middle of the dialogue: what came before stays answered.
TEST(Process, FailsWhenStandardInputBreaksOff) {
  Program program({.socketInput = true});
  program.send("4 3\n");
  EXPECT_TRUE(program.readUntil(kQuestion + "The root for  3 is 3...\n" + kQuestion)
                  .ends_with("The root for  3 is 3...\n" + kQuestion));
  program.closeInput();
  EXPECT_EQ(program.wait(), 1);
  EXPECT_EQ(program.rest(), "\n");
  EXPECT_EQ(program.errors(), "unionfind: cannot read standard input: Connection reset by peer\n");
}

TEST(Process, ReportsTooLittleMemoryForTheTables) {
  if (kSanitized) {
    GTEST_SKIP() << "a sanitized program cannot run under a small address-space limit";
  }
  Program program({.memoryLimit = rlim_t{256} << 20});
  program.send("1000000000\n");
  program.closeInput();
  EXPECT_EQ(program.wait(), 1);
  EXPECT_EQ(program.rest(), "Union Find\nHow many nodes would you like? (ex 20)");
  EXPECT_EQ(program.errors(), "unionfind: not enough memory for 1000000000 nodes\n");
}

// The viewer colours its marks at a terminal that is not dumb, unless NO_COLOR is set and
// not empty, or as --color says.
TEST(Process, ViewerColoursOnlyATerminal) {
  const std::string transcript = testing::TempDir() + "unionfind-view-run.txt";
  std::ofstream(transcript) << "printParents(node#:parent#): 0:1, 1:1, \nThe root for  0 is 1...\n";
  struct Case {
    const char* name;
    bool terminal;
    const char* noColor;
    const char* term;
    const char* option;
    bool coloured;
  } cases[] = {
      {"a terminal", true, nullptr, "xterm", nullptr, true},
      {"a terminal, NO_COLOR empty", true, "", "xterm", nullptr, true},
      {"a terminal, NO_COLOR set", true, "1", "xterm", nullptr, false},
      {"a dumb terminal", true, nullptr, "dumb", nullptr, false},
      {"a terminal, --color=never", true, nullptr, "xterm", "--color=never", false},
      {"a pipe", false, nullptr, "xterm", nullptr, false},
      {"a pipe, --color=always", false, nullptr, "dumb", "--color=always", true},
  };
  for (const Case& c : cases) {
    Streams setup{.terminal = c.terminal,
                  .program = UNIONFIND_VIEW_PROGRAM,
                  .arguments = {transcript.c_str()},
                  .environment = {{"TERM", c.term}}};
    if (c.option != nullptr) {
      setup.arguments.insert(setup.arguments.begin(), c.option);
    }
    if (c.noColor != nullptr) {
      setup.environment.emplace_back("NO_COLOR", c.noColor);
    }
    Program viewer(setup);
    const std::string drawing = viewer.readUntil(" step\n");
    EXPECT_EQ(viewer.wait(), 0) << c.name;
    EXPECT_EQ(drawing.find("\x1b[") != std::string::npos, c.coloured) << c.name << ": " << drawing;
    EXPECT_NE(drawing.find("0 *"), std::string::npos) << c.name << ": " << drawing;
  }
}

// A pipe that a test writes to and a DescriptorInput reads.
class DescriptorInputTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(ends_), 0);
    input.emplace(ends_[0]);
  }
  void TearDown() override {
    close(ends_[0]);
    close(ends_[1]);
  }
  void write(const std::string& text) {
    ASSERT_EQ(::write(ends_[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  void endInput() {
    close(ends_[1]);
    ends_[1] = -1;
  }

  int ends_[2] = {-1, -1};
  std::optional<unionfind::common::DescriptorInput> input;
};

// Every byte is read once, in order, whichever way it is taken: 0xFF is a byte like any other
// (not the end of the input), and sgetn starts with what an earlier read left in the buffer.
TEST_F(DescriptorInputTest, ReadsEveryByteOnce) {
  write(
      "\xff"
      "bcdef");
  endInput();
  EXPECT_EQ(input->sbumpc(), 0xFF);
  char got[10] = {};
  EXPECT_EQ(input->sgetn(got, 2), 2);
  EXPECT_EQ(std::string(got, 2), "bc");
  EXPECT_EQ(input->sgetn(got, 10), 3);
  EXPECT_EQ(std::string(got, 3), "def");
  EXPECT_EQ(input->sbumpc(), EOF);
}

// A signal caught while a read waits interrupts the read (EINTR); it is read again.
TEST_F(DescriptorInputTest, ReadsOnAfterASignal) {
  struct sigaction caught {};
  caught.sa_handler = [](int) {};  // no SA_RESTART: a waiting read fails with EINTR
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGUSR1, &caught, &before), 0);
  int got = EOF;
  std::string failure;
  std::thread reader([&] {
    try {
      got = input->sgetc();
    } catch (const std::system_error& error) {
      failure = error.what();
    }
  });
  for (int i = 0; i < 20; ++i) {  // some of these arrive while the read waits
    pthread_kill(reader.native_handle(), SIGUSR1);
    usleep(5'000);
  }
  write("7");
  reader.join();
  sigaction(SIGUSR1, &before, nullptr);
  EXPECT_EQ(failure, "");
  EXPECT_EQ(got, '7');
}

// At a terminal no line of the trees is wider than 120 columns, and none of the summary wider
// than 80.
TEST(Process, ViewerKeepsItsLinesNarrowAtATerminal) {
  const std::string transcript = testing::TempDir() + "unionfind-view-chain.txt";
  {
    std::ofstream file(transcript);
    file << "printParents(node#:parent#): ";
    for (int x = 0; x < 300; ++x) {
      file << x << ':' << std::min(x + 1, 299) << ", ";
    }
    file << "\nThe root for  0 is 299...\nThe root for  150 is 299...\n";
  }
  Program viewer({.terminal = true,
                  .program = UNIONFIND_VIEW_PROGRAM,
                  .arguments = {transcript.c_str()},
                  .environment = {{"TERM", "xterm"}}});
  const std::string drawing = viewer.readUntil(" steps\n");
  EXPECT_EQ(viewer.wait(), 0);
  const std::size_t walks = drawing.find("\n\n");
  const std::size_t summary = drawing.rfind("300 nodes");
  ASSERT_NE(summary, std::string::npos) << drawing;
  std::size_t lineStart = 0;
  for (std::size_t end; (end = drawing.find('\n', lineStart)) != std::string::npos;
       lineStart = end + 1) {
    std::size_t width = 0;
    for (std::size_t i = lineStart; i < end; ++i) {
      if (drawing[i] == '\x1b') {
        i = drawing.find('m', i);  // a colour
      } else {
        width += (static_cast<unsigned char>(drawing[i]) & 0xc0) != 0x80 ? 1 : 0;
      }
    }
    if (lineStart < walks || lineStart >= summary) {  // the walks' lines may be longer
      EXPECT_LE(width, lineStart < walks ? 120u : 80u)
          << drawing.substr(lineStart, end - lineStart);
    }
  }
}

// Whether process `pid` has a handler for `signal`, from its status in /proc.
bool catches(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("SigCgt:")) {
      return ((std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1) != 0;
    }
  }
  return false;
}
void waitUntilCatching(pid_t pid, int signal, bool caught) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (catches(pid, signal) != caught && std::chrono::steady_clock::now() < deadline) {
    usleep(1000);
  }
  ASSERT_EQ(catches(pid, signal), caught);
}

// Reading from a pipe, as in `unionfind | tee /dev/tty | unionfind-view`, the first Ctrl-C
// ends the reading and what arrived is drawn; a second one ends the viewer at once.
TEST(Process, ViewerDrawsWhatArrivedWhenInterrupted) {
  Program viewer({.program = UNIONFIND_VIEW_PROGRAM});
  // Enough walks to fill the pipe, so that the viewer is still writing at the second Ctrl-C.
  std::string answers;
  for (int i = 0; i < 20000; ++i) {
    answers += "The root for  0 is 1...\n";
  }
  waitUntilCatching(viewer.pid(), SIGINT, true);
  viewer.send("printParents(node#:parent#): 0:1, 1:1, \n" + answers);
  kill(viewer.pid(), SIGINT);
  const std::string drawn = viewer.readUntil("0 → 1 (1 step)\n");
  EXPECT_TRUE(
      drawn.starts_with("1 (size 2) +\n└── 0 *\n(* asked, + on the walk from an asked node "
                        "to its root)\n\n0 → 1 (1 step)\n"))
      << drawn.substr(0, 200);
  waitUntilCatching(viewer.pid(), SIGINT, false);
  kill(viewer.pid(), SIGINT);
  EXPECT_EQ(viewer.wait(), 128 + SIGINT);
}

}  // namespace
