// The built program run as a process over pipes: what it shows before each wait for input,
// and how it ends when its output or its memory fails.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>

#include "sanitized.hpp"

namespace {

// The program started with pipes for its standard streams. `stdoutPath`, when given, is
// opened for its standard output instead; `memoryLimit` bounds its address space.
class Program {
 public:
  explicit Program(const char* stdoutPath = nullptr, rlim_t memoryLimit = 0,
                   bool closeStdout = false) {
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) {
      ADD_FAILURE() << "pipe";
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(err[1], 2);
      if (closeStdout) {
        close(1);
      } else if (stdoutPath != nullptr) {
        const int fd = open(stdoutPath, O_WRONLY);
        dup2(fd, 1);
      } else {
        dup2(out[1], 1);
      }
      for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) {
        close(fd);
      }
      if (memoryLimit != 0) {
        const rlimit limit{memoryLimit, memoryLimit};
        setrlimit(RLIMIT_AS, &limit);
      }
      execl(UNIONFIND_PROGRAM, UNIONFIND_PROGRAM, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    input_ = in[1];
    output_ = out[0];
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

  void send(const std::string& text) {
    ASSERT_EQ(write(input_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }

  void closeInput() {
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
      got.append(chunk, static_cast<std::size_t>(n));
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
  std::string rest() { return readAll(output_); }

  // The exit status, or -1 when the program did not exit by itself.
  int wait() {
    int status = 0;
    waitpid(pid_, &status, 0);
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return *status_;
  }

 private:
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

TEST(Process, FailsWhenStandardOutputCannotBeWritten) {
  struct Case {
    const char* name;
    const char* path;
    bool closed;
  } cases[] = {{"full device", "/dev/full", false}, {"closed descriptor", nullptr, true}};
  for (const Case& c : cases) {
    Program program(c.path, 0, c.closed);
    program.send("5 1 2 3\n");
    program.closeInput();
    EXPECT_EQ(program.wait(), 1) << c.name;
    EXPECT_EQ(program.errors(), "unionfind: cannot write to standard output\n") << c.name;
  }
}

TEST(Process, ReportsTooLittleMemoryForTheTables) {
  if (kSanitized) {
    GTEST_SKIP() << "a sanitized program cannot run under a small address-space limit";
  }
  Program program(nullptr, rlim_t{256} << 20);
  program.send("1000000000\n");
  program.closeInput();
  EXPECT_EQ(program.wait(), 1);
  EXPECT_EQ(program.rest(), "Union Find\nHow many nodes would you like? (ex 20)");
  EXPECT_EQ(program.errors(), "unionfind: not enough memory for 1000000000 nodes\n");
}

}  // namespace
