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
#include <array>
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
#include "common/output_buffer.hpp"
#include "program.hpp"
#include "sanitized.hpp"
#include "scratch.hpp"

namespace {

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
  const std::string transcript = unionfind::scratchFolder() + "unionfind-view-run.txt";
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

// A signal caught while a write waits on a full pipe interrupts the write (EINTR) before it
// has written anything; it is written again, whole, once the pipe has room.
TEST(DescriptorOutputTest, WritesOnAfterASignal) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const int flags = fcntl(ends[1], F_GETFL);
  fcntl(ends[1], F_SETFL, flags | O_NONBLOCK);
  const std::string filler(4096, 'f');
  while (::write(ends[1], filler.data(), filler.size()) > 0) {  // until the pipe is full
  }
  fcntl(ends[1], F_SETFL, flags);
  struct sigaction caught {};
  caught.sa_handler = [](int) {};  // no SA_RESTART: a waiting write fails with EINTR
  struct sigaction before {};
  ASSERT_EQ(sigaction(SIGUSR1, &caught, &before), 0);
  const std::string text(100'000, 'x');
  bool written = false;
  std::thread writer([&] {
    {
      unionfind::common::DescriptorOutput output(ends[1]);
      std::ostream out(&output);
      out << text;
      written = static_cast<bool>(out.flush());
    }
    close(ends[1]);
  });
  for (int i = 0; i < 20; ++i) {  // some of these arrive while the write waits
    pthread_kill(writer.native_handle(), SIGUSR1);
    usleep(5'000);
  }
  std::string got;
  std::array<char, 65536> chunk{};
  for (ssize_t n; (n = read(ends[0], chunk.data(), chunk.size())) > 0;) {
    got.append(chunk.data(), static_cast<std::size_t>(n));
  }
  writer.join();
  sigaction(SIGUSR1, &before, nullptr);
  close(ends[0]);
  std::erase(got, 'f');
  EXPECT_TRUE(written);
  EXPECT_EQ(got, text);
}

// At a terminal no line of the trees is wider than 120 columns, and none of the summary wider
// than 80.
TEST(Process, ViewerKeepsItsLinesNarrowAtATerminal) {
  const std::string transcript = unionfind::scratchFolder() + "unionfind-view-chain.txt";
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
