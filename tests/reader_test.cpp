// The readers and writers under the programs: numbers in words, numbers written in decimal, a
// command line's words, the table-entry reader of a transcript, on parents that no int holds,
// and the output buffer, on a write that a signal interrupts.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <fstream>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/decimal.hpp"
#include "common/number_word.hpp"
#include "common/output_buffer.hpp"
#include "common/word_reader.hpp"
#include "run/transcript.hpp"

namespace unionfind {
namespace {

// A word at hand is read as a word that comes one character at a time: the same numbers, the
// same words that are none, and the same cap on magnitudes no int holds.
TEST(NumberIn, ReadsAWordAsNumberWordDoes) {
  const std::string_view shortWords[] = {
      "0",  "7",  "+3", "-0",  "-42",  "007", "2147483647", "4294967296", "-99999999999999999999",
      "",   "+",  "-",  "+-1", "3abc", "1e3", " 1",         "1 ",         "٣",
      "1/", "1:", "/",  ":2",  "-9:"};
  // Around 18 digits, past which a long long could overflow: a letter beyond them, leading
  // zeros, and a magnitude of 2^64.
  const std::string_view longWords[] = {
      "999999999999999999",   "-1000000000000000000",  "99999999999999999x",  "9999999999999999999",
      "9999999999999999999x", "000000000000000000007", "18446744073709551616"};
  std::vector<std::string_view> words(std::begin(shortWords), std::end(shortWords));
  words.insert(words.end(), std::begin(longWords), std::end(longWords));
  for (const std::string_view word : words) {
    common::NumberWord streamed;
    for (const char c : word) {
      streamed.add(c);
    }
    EXPECT_EQ(common::numberIn(word), streamed.value()) << word;
  }
}

// The decimal writer writes what std::to_chars does: around each power of ten, where the count
// of digits changes, both signs, and the ends of long long, whose least has a magnitude that no
// long long holds.
TEST(WriteDecimal, WritesAsToCharsDoes) {
  std::vector<long long> numbers = {0, LLONG_MAX, LLONG_MIN, LLONG_MIN + 1, INT_MAX, INT_MIN};
  for (long long power = 1;; power *= 10) {  // up to 10^18
    for (const long long near : {power - 1, power, power + 1}) {
      numbers.push_back(near);
      numbers.push_back(-near);
    }
    if (power > LLONG_MAX / 10) {
      break;
    }
  }
  for (const long long number : numbers) {
    std::array<char, common::kLongestDecimal> written{};
    std::array<char, common::kLongestDecimal> expected{};
    const char* end = common::writeDecimal(written.data(), number);
    const char* expectedEnd = std::to_chars(expected.begin(), expected.end(), number).ptr;
    EXPECT_EQ(
        std::string_view(written.data(), static_cast<std::size_t>(end - written.data())),
        std::string_view(expected.data(), static_cast<std::size_t>(expectedEnd - expected.data())));
  }
}

// A command line's words: runs of characters other than the C locale's white space, a control
// character that is none of it part of a word, up to a word that starts with '#'.
TEST(SplitWords, TakesTheWordsBeforeAComment) {
  const struct Case {
    std::string_view line;
    std::vector<std::string_view> words;
  } cases[] = {
      {"unify 3 7", {"unify", "3", "7"}},
      {"\t find \v\f7\r", {"find", "7"}},
      {"", {}},
      {" \t\r ", {}},
      {"find 7 # not 3", {"find", "7"}},
      {"# a comment", {}},
      {"  #", {}},
      {"find 7# 3", {"find", "7#", "3"}},
      {"size\x01 7\x7f", {"size\x01", "7\x7f"}},
      {"find \xe2\x86\x92", {"find", "\xe2\x86\x92"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string_view> words;
    common::splitWords(c.line, words);
    EXPECT_EQ(words, c.words) << c.line;
  }
}

// A table line of 40 entries, each node its own parent but node 1, whose parent is `parent`.
std::string tableWithParentOfOne(const std::string& parent) {
  std::string line = "printParents(node#:parent#): ";
  for (int x = 0; x < 40; ++x) {
    line += std::to_string(x) + ":" + (x == 1 ? parent : std::to_string(x)) + ", ";
  }
  return line + "\n";
}

// A parent of ten digits above INT_MAX is outside every table and stands as -1, as a longer
// one does; read wrapped to 32 bits, 4294967296 would be taken for node 0 and 4294967297 for
// node 1 itself, a root. The entries are read fast from a piece that holds them whole and
// character by character across the ends of pieces, so the line is fed in pieces of many
// sizes.
TEST(TableReader, TakesAParentAboveIntMaxForNoNode) {
  struct Case {
    const char* parent;
    int read;
  } cases[] = {
      {"2147483647", INT_MAX}, {"2147483648", -1}, {"4294967295", -1},
      {"4294967296", -1},      {"4294967297", -1}, {"9999999999", -1},
  };
  for (const Case& c : cases) {
    const std::string text = tableWithParentOfOne(c.parent);
    std::vector<int> expected(40);
    for (int x = 0; x < 40; ++x) {
      expected[static_cast<std::size_t>(x)] = x == 1 ? c.read : x;
    }
    for (std::size_t piece : {std::size_t{1}, std::size_t{3}, std::size_t{16}, std::size_t{23},
                              std::size_t{24}, std::size_t{100}, text.size()}) {
      run::TranscriptParser parser;
      for (std::size_t at = 0; at < text.size(); at += piece) {
        parser.feed(std::string_view(text).substr(at, piece));
      }
      const run::Transcript transcript = parser.finish();
      EXPECT_EQ(transcript.parents, expected) << c.parent << " in pieces of " << piece;
      EXPECT_EQ(transcript.fault, std::nullopt) << c.parent << " in pieces of " << piece;
    }
  }
}

std::atomic<int> signalsCaught{0};
extern "C" void countSignal(int /*unused*/) {
  ++signalsCaught;
}

// The state letter of thread `tid` of this process, from /proc: 'S' while it sleeps in a
// system call. O(1).
char threadState(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  const std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t close = line.rfind(')');
  return close == std::string::npos || close + 2 >= line.size() ? '?' : line[close + 2];
}

// A write to a full pipe waits; a signal whose handler was installed without SA_RESTART ends
// that wait with EINTR, and the buffer must write again, so that the whole text arrives and
// the stream stays good.
TEST(OutputBuffer, WritesOnAfterASignalInterruptsAWrite) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // Fill the pipe, so that the next write waits for the reader.
  ASSERT_EQ(fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
  std::string sent;
  const std::string block(4096, 'f');
  for (ssize_t written = 0; written >= 0;) {
    written = write(ends[1], block.data(), block.size());
    sent.append(block, 0, written > 0 ? static_cast<std::size_t>(written) : 0);
  }
  ASSERT_EQ(errno, EAGAIN);
  ASSERT_EQ(fcntl(ends[1], F_SETFL, 0), 0);

  struct sigaction action = {};
  struct sigaction before = {};
  action.sa_handler = countSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: the interrupted write returns EINTR
  ASSERT_EQ(sigaction(SIGUSR1, &action, &before), 0);
  signalsCaught = 0;

  const pthread_t writer = pthread_self();
  const pid_t writerId = gettid();
  std::atomic<bool> writing{false};
  std::string received;
  std::thread reader([&] {
    while (!writing) {
      std::this_thread::yield();
    }
    // Once the writer sleeps it waits in its write: signal it there, then drain the pipe.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (threadState(writerId) != 'S' && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::yield();
    }
    pthread_kill(writer, SIGUSR1);
    while (signalsCaught == 0 && std::chrono::steady_clock::now() < giveUp) {
      std::this_thread::yield();
    }
    char piece[4096];
    for (ssize_t got = 1; got > 0;) {
      got = read(ends[0], piece, sizeof piece);
      received.append(piece, got > 0 ? static_cast<std::size_t>(got) : 0);
    }
  });

  std::string text(100000, ' ');
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char>('a' + i % 26);
  }
  bool good = false;
  {
    common::DescriptorOutput buffer(ends[1]);
    std::ostream out(&buffer);
    writing = true;
    out << text;  // larger than the buffer: written straight through
    out.flush();
    good = out.good();
  }
  close(ends[1]);
  reader.join();
  close(ends[0]);
  sigaction(SIGUSR1, &before, nullptr);

  EXPECT_EQ(signalsCaught, 1);
  EXPECT_TRUE(good);
  EXPECT_EQ(received.size(), sent.size() + text.size());
  EXPECT_TRUE(received == sent + text) << "the text arrived changed";
}

}  // namespace
}  // namespace unionfind
