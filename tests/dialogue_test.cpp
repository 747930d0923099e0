// The dialogue driven in-process: exact text, random linking, the input rules, end of input,
// failures, and when output becomes visible.

#include "dialogue/dialogue.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <regex>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/diagnostic.hpp"
#include "common/version.hpp"
#include "program_output.hpp"

namespace {

constexpr unsigned kSeed = 12345;
const std::string kStart = "Union Find\nHow many nodes would you like? (ex 20)";

Outcome run(const std::string& input, unsigned seed = kSeed, int maxNodes = INT_MAX) {
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  const int status = unionfind::dialogue::runDialogue(in, out, err, seed, maxNodes);
  return {out.str(), err.str(), status};
}

std::string questionPrompt(int n) {
  return "For which node would you like to getGroup()? (between 0 & " + std::to_string(n - 1) +
         ") ? ";
}

std::string answer(int node, int root) {
  return "The root for  " + std::to_string(node) + " is " + std::to_string(root) + "...\n";
}

// The parent table from the table line of a run.
std::vector<int> parentTable(const std::string& out) {
  const std::string heading = "printParents(node#:parent#): ";
  const std::size_t start = out.find(heading) + heading.size();
  std::istringstream entries(out.substr(start, out.find('\n', start) - start));
  std::vector<int> table;
  int node = 0;
  int parent = 0;
  char colon = 0;
  char comma = 0;
  while (entries >> node >> colon >> parent >> comma) {
    EXPECT_EQ(node, static_cast<int>(table.size()));
    table.push_back(parent);
  }
  return table;
}

// The (node, root) pairs of the answer lines of a run.
std::vector<std::pair<int, int>> answers(const std::string& out) {
  static const std::regex line("The root for  (-?[0-9]+) is (-?[0-9]+)\\.\\.\\.\n");
  std::vector<std::pair<int, int>> found;
  for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it) {
    found.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]));
  }
  return found;
}

TEST(Dialogue, WritesTheExactTextOfASmallRun) {
  // The links are one rand() per node in node order: parents[i] = i + r % (N - i).
  std::srand(kSeed);
  std::vector<int> parents(5);
  for (int i = 0; i < 5; ++i) {
    parents[i] = i == 4 ? 4 : i + std::rand() % (5 - i);
  }
  std::string table = "printParents(node#:parent#): ";
  for (int i = 0; i < 5; ++i) {
    table += std::to_string(i) + ":" + std::to_string(parents[i]) + ", ";
  }
  auto rootOf = [&](int x) {
    while (parents[x] != x) {
      x = parents[x];
    }
    return x;
  };

  const Outcome r = run("5\n0\n4 2\n");
  EXPECT_EQ(r.out, kStart + "UnionFind constructor: Creating 5 nodes \n" +
                       "Connecting them in random ways for testing...\n" + table + "\n" +
                       questionPrompt(5) + answer(0, rootOf(0)) + questionPrompt(5) + answer(4, 4) +
                       questionPrompt(5) + answer(2, rootOf(2)) + questionPrompt(5) + "\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

TEST(Dialogue, HandlesOneAndZeroNodes) {
  EXPECT_EQ(run("1 0").out, kStart + "UnionFind constructor: Creating 1 nodes \n" +
                                "Connecting them in random ways for testing...\n" +
                                "printParents(node#:parent#): 0:0, \n" + questionPrompt(1) +
                                answer(0, 0) + questionPrompt(1) + "\n");
  const Outcome none = run("0 0");
  EXPECT_EQ(none.out, kStart + "UnionFind constructor: Creating 0 nodes \n" +
                          "Connecting them in random ways for testing...\n" +
                          "printParents(node#:parent#): \n" + questionPrompt(0) +
                          questionPrompt(0) + "\n");
  EXPECT_EQ(none.err, "unionfind: out of range; there are no nodes\n");
}

TEST(Dialogue, LinksIntoAForestAndAnswersTrueRoots) {
  for (int n : {2, 10, 1000}) {
    std::ostringstream input;
    input << n;
    for (int x = 0; x < n; ++x) {
      input << ' ' << x << ' ' << n - 1 - x;
    }
    const Outcome r = run(input.str(), kSeed + n);
    const std::vector<int> table = parentTable(r.out);
    ASSERT_EQ(table.size(), static_cast<std::size_t>(n));
    for (int x = 0; x < n; ++x) {
      EXPECT_GE(table[x], x);
      EXPECT_LT(table[x], n);
    }
    EXPECT_EQ(table[n - 1], n - 1);
    const auto found = answers(r.out);
    ASSERT_EQ(found.size(), static_cast<std::size_t>(2 * n));
    for (auto [node, root] : found) {
      int expected = node;
      while (table[expected] != expected) {
        expected = table[expected];
      }
      EXPECT_EQ(root, expected) << node;
      EXPECT_GE(root, node);
    }
  }
}

TEST(Dialogue, SameSeedGivesTheSameTable) {
  EXPECT_EQ(parentTable(run("300", 99).out), parentTable(run("300", 99).out));
  EXPECT_NE(parentTable(run("300", 99).out), parentTable(run("300", 100).out));
}

// Each word after the count of 10 answers one prompt: a number in 0 to 9 is answered, anything
// else gets one message and the prompt again.
TEST(Dialogue, AnswersOnlyNumbersInRange) {
  struct Case {
    std::string words;
    std::vector<int> answered;
    std::vector<std::string> messages;
  } cases[] = {
      {"3", {3}, {}},
      {"+3 -0 007", {3, 0, 7}, {}},
      {"1 2\t3\n4\r\n5\v6\f7", {1, 2, 3, 4, 5, 6, 7}, {}},
      {"3abc", {}, {"not a number"}},
      {"x3 1e3 0x10 4.0", {}, {"not a number", "not a number", "not a number", "not a number"}},
      {"- + -+1 3-", {}, {"not a number", "not a number", "not a number", "not a number"}},
      {std::string("3\0 \xd9\xa3 \xff", 7), {}, {"not a number", "not a number", "not a number"}},
      {"-1 10 2147483647 2147483648 -2147483648 4294967296 99999999999999999999999",
       {},
       {"out of range", "out of range", "out of range", "out of range", "out of range",
        "out of range", "out of range"}},
      // 2^64 and 2^64 + 3, which wrap to 0 and 3 in 64 bits.
      {"18446744073709551616 18446744073709551619", {}, {"out of range", "out of range"}},
      {"9 x 0", {9, 0}, {"not a number"}},
  };
  for (const Case& c : cases) {
    const Outcome r = run("10\n" + c.words + "\n");
    std::vector<int> answered;
    for (auto [node, root] : answers(r.out)) {
      answered.push_back(node);
    }
    EXPECT_EQ(answered, c.answered) << c.words;
    std::string expectedErr;
    for (const std::string& message : c.messages) {
      expectedErr += "unionfind: " + message + "; enter a node from 0 to 9\n";
    }
    EXPECT_EQ(r.err, expectedErr) << c.words;
    // One prompt per word, and one more where the input ends.
    EXPECT_EQ(occurrences(r.out, questionPrompt(10)), c.answered.size() + c.messages.size() + 1)
        << c.words;
    EXPECT_EQ(r.status, 0);
  }
}

// Input made up on the fly from pieces, each given a number of times, so that a long input
// is never held whole in memory.
class RepeatedInput : public std::streambuf {
 public:
  struct Piece {
    std::string text;
    std::size_t times;
  };
  explicit RepeatedInput(std::vector<Piece> pieces) : pieces_(std::move(pieces)) {}

 protected:
  int_type underflow() override {
    while (next_ < pieces_.size() && pieces_[next_].times == 0) {
      ++next_;
    }
    if (next_ == pieces_.size()) {
      return traits_type::eof();
    }
    Piece& piece = pieces_[next_];
    --piece.times;
    setg(piece.text.data(), piece.text.data(), piece.text.data() + piece.text.size());
    return traits_type::to_int_type(piece.text[0]);
  }

 private:
  std::vector<Piece> pieces_;
  std::size_t next_ = 0;
};

TEST(Dialogue, ReadsAVeryLongWordWhole) {
  // A word of 64 MiB, then the tail, after a count of 1.
  struct Case {
    char fill;
    std::string tail;
    std::vector<std::pair<int, int>> answered;
    std::string err;
  } cases[] = {
      {'9', " 0\n", {{0, 0}}, "unionfind: out of range; enter a node from 0 to 0\n"},
      {'0', " 0\n", {{0, 0}, {0, 0}}, ""},  // leading zeros: the word is 0
      {'0', "x 0\n", {{0, 0}}, "unionfind: not a number; enter a node from 0 to 0\n"},
  };
  for (const Case& c : cases) {
    RepeatedInput input({{"1\n", 1}, {std::string(1 << 16, c.fill), 1 << 10}, {c.tail, 1}});
    std::istream in(&input);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(unionfind::dialogue::runDialogue(in, out, err, kSeed), 0);
    EXPECT_EQ(answers(out.str()), c.answered) << c.fill << c.tail;
    EXPECT_EQ(err.str(), c.err) << c.fill << c.tail;
  }
}

const std::string kNoNodes =
    "UnionFind constructor: Creating 0 nodes \n"
    "Connecting them in random ways for testing...\n"
    "printParents(node#:parent#): \n" +
    questionPrompt(0);

TEST(Dialogue, EndsAtTheEndOfInputWherever) {
  struct Case {
    std::string input;
    std::string outEnd;
  } cases[] = {
      // No count: the forest has 0 nodes, and the first question meets the end of input.
      {"", kStart + kNoNodes + "\n"},
      {" \n\t", kStart + kNoNodes + "\n"},
      {"1", questionPrompt(1) + "\n"},
      {"1\n", questionPrompt(1) + "\n"},
      {"1 0", answer(0, 0) + questionPrompt(1) + "\n"},
      {"1 x", questionPrompt(1) + questionPrompt(1) + "\n"},
  };
  for (const Case& c : cases) {
    const Outcome r = run(c.input);
    EXPECT_EQ(r.status, 0) << c.input;
    ASSERT_GE(r.out.size(), c.outEnd.size()) << c.input;
    EXPECT_EQ(r.out.substr(r.out.size() - c.outEnd.size()), c.outEnd) << c.input;
  }
}

// Input that yields `text` and then fails to read, as a stream buffer reports it: by throwing.
class FailingInput : public std::streambuf {
 public:
  FailingInput(std::string text, std::system_error failure)
      : text_(std::move(text)), failure_(std::move(failure)) {}

 protected:
  int_type underflow() override {
    if (given_) {
      throw failure_;
    }
    given_ = true;
    setg(text_.data(), text_.data(), text_.data() + text_.size());
    return text_.empty() ? underflow() : traits_type::to_int_type(text_[0]);
  }

 private:
  std::string text_;
  std::system_error failure_;
  bool given_ = false;
};

TEST(Dialogue, StopsWhenInputFailsToRead) {
  const std::system_error ioError(EIO, std::system_category());
  const std::ios_base::failure streamError("read", std::error_code(EISDIR, std::system_category()));
  struct Case {
    std::string before;  // what arrives before the failure
    std::system_error failure;
    std::string outEnd;
    std::string reason;
  } cases[] = {
      {"", ioError, kStart + "\n", "Input/output error"},
      {"", streamError, kStart + "\n", "Is a directory"},
      {"1 0 ", ioError, answer(0, 0) + questionPrompt(1) + "\n", "Input/output error"},
      // A word cut short by the failure is not answered.
      {"1 0", ioError, questionPrompt(1) + "\n", "Input/output error"},
  };
  for (const Case& c : cases) {
    FailingInput input(c.before, c.failure);
    std::istream in(&input);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(unionfind::dialogue::runDialogue(in, out, err, kSeed), 1) << c.before;
    EXPECT_TRUE(out.str().ends_with(c.outEnd)) << c.before << ": " << out.str();
    EXPECT_EQ(err.str(), "unionfind: cannot read standard input: " + c.reason + "\n") << c.before;
  }
}

TEST(Dialogue, AcceptsTheLargestCount) {
  const Outcome r = run("10 9", kSeed, 10);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(answers(r.out), (std::vector<std::pair<int, int>>{{9, 9}}));
  EXPECT_EQ(r.err, "");
}

TEST(Dialogue, RefusesACountItCannotServe) {
  struct Case {
    std::string input;
    int maxNodes;
    std::string message;
  } cases[] = {
      {"-1 0", INT_MAX, "unionfind: the node count must be from 0 to 2147483647\n"},
      {"2147483648", INT_MAX, "unionfind: the node count must be from 0 to 2147483647\n"},
      {"99999999999999999999999", INT_MAX,
       "unionfind: the node count must be from 0 to 2147483647\n"},
      {"11", 10, "unionfind: the node count must be from 0 to 10\n"},
      // 2^64 + 1, which wraps to 1 in 64 bits.
      {"18446744073709551617 0", INT_MAX,
       "unionfind: the node count must be from 0 to 2147483647\n"},
  };
  for (const Case& c : cases) {
    const Outcome r = run(c.input, kSeed, c.maxNodes);
    EXPECT_EQ(r.status, 1) << c.input;
    EXPECT_EQ(r.out, kStart) << c.input;
    EXPECT_EQ(r.err, c.message) << c.input;
  }
}

TEST(Dialogue, BuildsNoNodesForACountThatIsNoNumber) {
  const Outcome r = run("many 0");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, kStart + "UnionFind constructor: Creating 0 nodes \n" +
                       "Connecting them in random ways for testing...\n" +
                       "printParents(node#:parent#): \n" + questionPrompt(0) + questionPrompt(0) +
                       "\n");
  EXPECT_EQ(r.err,
            "unionfind: the node count is not a number; creating 0 nodes\n"
            "unionfind: out of range; there are no nodes\n");
}

// A stream buffer that takes `room` bytes and then refuses all.
class FullDevice : public std::streambuf {
 public:
  explicit FullDevice(std::size_t room) : room_(room) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof()) || room_ == 0) {
      return traits_type::eof();
    }
    --room_;
    return c;
  }
  std::streamsize xsputn(const char*, std::streamsize n) override {
    const auto taken = std::min<std::streamsize>(n, static_cast<std::streamsize>(room_));
    room_ -= static_cast<std::size_t>(taken);
    return taken;
  }

 private:
  std::size_t room_;
};

TEST(Dialogue, FailsWhenOutputCannotBeWritten) {
  for (std::size_t room : {0, 10, 100, 400}) {
    FullDevice device(room);
    std::ostream out(&device);
    std::istringstream in("20 1 2 3 4 5 6 7 8 9 1 2 3 4 5 6 7 8 9");
    std::ostringstream err;
    EXPECT_EQ(unionfind::dialogue::runDialogue(in, out, err, kSeed), 1) << room;
    EXPECT_EQ(err.str(), "unionfind: cannot write to standard output\n") << room;
  }
}

// Input that arrives in pieces, and output that a reader sees only when flushed: every time
// the dialogue asks for more input, what it has written so far must be visible.
class PiecewiseInput : public std::streambuf {
 public:
  PiecewiseInput(std::vector<std::string> pieces, const std::stringbuf& visible)
      : pieces_(std::move(pieces)), visible_(visible) {}
  std::vector<std::string> seenAtEachWait;

 protected:
  int_type underflow() override {
    seenAtEachWait.push_back(visible_.str());
    if (next_ == pieces_.size()) {
      return traits_type::eof();
    }
    std::string& piece = pieces_[next_++];
    setg(piece.data(), piece.data(), piece.data() + piece.size());
    return traits_type::to_int_type(piece[0]);
  }

 private:
  std::vector<std::string> pieces_;
  std::size_t next_ = 0;
  const std::stringbuf& visible_;
};

// Output held back until the stream is flushed.
class FlushedOutput : public std::streambuf {
 public:
  std::stringbuf visible;

 protected:
  int_type overflow(int_type c) override {
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
      pending_ += traits_type::to_char_type(c);
    }
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending_.append(s, static_cast<std::size_t>(n));
    return n;
  }
  int sync() override {
    visible.sputn(pending_.data(), static_cast<std::streamsize>(pending_.size()));
    pending_.clear();
    return 0;
  }

 private:
  std::string pending_;
};

TEST(Dialogue, ShowsEverythingBeforeWaitingForInput) {
  FlushedOutput output;
  PiecewiseInput input({"1\n", "0\n", "0 0\n", "x\n"}, output.visible);
  std::istream in(&input);
  std::ostream out(&output);
  std::ostringstream err;
  ASSERT_EQ(unionfind::dialogue::runDialogue(in, out, err, kSeed), 0);

  const std::string prompt = questionPrompt(1);
  const std::string table = kStart + "UnionFind constructor: Creating 1 nodes \n" +
                            "Connecting them in random ways for testing...\n" +
                            "printParents(node#:parent#): 0:0, \n" + prompt;
  const std::vector<std::string> expected = {
      kStart,
      table,
      table + answer(0, 0) + prompt,
      table + answer(0, 0) + prompt + answer(0, 0) + prompt + answer(0, 0) + prompt,
      table + answer(0, 0) + prompt + answer(0, 0) + prompt + answer(0, 0) + prompt + prompt,
  };
  EXPECT_EQ(input.seenAtEachWait, expected);
  EXPECT_EQ(output.visible.str(), expected.back() + "\n");
}

// Unbuffered output that counts the pieces it is handed, as standard error makes one write(2)
// of each.
class CountedOutput : public std::streambuf {
 public:
  std::string text;
  int pieces = 0;

 protected:
  int_type overflow(int_type c) override {
    ++pieces;
    text += traits_type::to_char_type(c);
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    ++pieces;
    text.append(s, static_cast<std::size_t>(n));
    return n;
  }
};

// A diagnostic is one piece, so that nothing another writer sends can come between its parts.
TEST(Diagnostic, IsHandedOverInOnePiece) {
  for (bool lineEndFirst : {false, true}) {
    CountedOutput counted;
    std::ostream err(&counted);
    unionfind::common::writeDiagnostic(err, "prog", "what went wrong", lineEndFirst);
    EXPECT_EQ(counted.text, std::string(lineEndFirst ? "\n" : "") + "prog: what went wrong\n");
    EXPECT_EQ(counted.pieces, 1) << lineEndFirst;
  }
}

// Lines typed at a terminal, one read each, as a terminal hands them over: a word that is not
// the first of its line was typed before the prompt that it answers was shown.
struct TypedRun {
  std::string out;
  std::string err;
};
TypedRun typeLines(const std::vector<std::string>& lines, bool atTerminal) {
  const std::stringbuf unseen;
  PiecewiseInput input(lines, unseen);
  std::istream in(&input);
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(unionfind::dialogue::runDialogue(in, out, err, kSeed, INT_MAX, atTerminal), 0);
  return {out.str(), err.str()};
}

// At a terminal a message starts on a line of its own after a prompt that no echo ended, and
// the first refusal (every refusal, when there are no nodes) says how to end. Standard output
// is the same as anywhere else.
TEST(Dialogue, MindsATerminal) {
  struct Case {
    std::vector<std::string> lines;
    std::string err;
  } cases[] = {
      {{"10\n", "x 3 y\n", "z\n", "-1 +4\n", "10\n"},
       "unionfind: not a number; enter a node from 0 to 9, or press Ctrl-D to end\n"
       "\nunionfind: not a number; enter a node from 0 to 9\n"
       "unionfind: not a number; enter a node from 0 to 9\n"
       "unionfind: out of range; enter a node from 0 to 9\n"
       "unionfind: out of range; enter a node from 0 to 9\n"},
      {{"5 x\n", "y\n"},
       "\nunionfind: not a number; enter a node from 0 to 4, or press Ctrl-D to end\n"
       "unionfind: not a number; enter a node from 0 to 4\n"},
      {{"foo 25 bar 3\n", "0\n"},
       "unionfind: the node count is not a number; creating 0 nodes\n"
       "\nunionfind: out of range; there are no nodes; press Ctrl-D to end\n"
       "\nunionfind: not a number; there are no nodes; press Ctrl-D to end\n"
       "\nunionfind: out of range; there are no nodes; press Ctrl-D to end\n"
       "unionfind: out of range; there are no nodes; press Ctrl-D to end\n"},
      {{"0\n", "0\n", "\n", "  0\n"},
       "unionfind: out of range; there are no nodes; press Ctrl-D to end\n"
       "unionfind: out of range; there are no nodes; press Ctrl-D to end\n"},
  };
  for (const Case& c : cases) {
    const TypedRun atTerminal = typeLines(c.lines, true);
    const TypedRun elsewhere = typeLines(c.lines, false);
    EXPECT_EQ(atTerminal.err, c.err) << c.lines[0];
    EXPECT_EQ(atTerminal.out, elsewhere.out) << c.lines[0];
  }
}

TEST(Dialogue, AnswersHelpAndVersion) {
  const std::string usage = "usage: unionfind [--help | --version]\n";
  struct Case {
    std::vector<std::string_view> arguments;
    std::string outStart;
    std::string err;
    int status;
  } cases[] = {
      {{"--help"}, usage, "", 0},
      {{"--version"}, "unionfind " + std::string(unionfind::common::kVersion) + "\n", "", 0},
      {{"--version", "--help"},
       "unionfind " + std::string(unionfind::common::kVersion) + "\n",
       "",
       0},
      {{"-h"}, "", "unionfind: unknown argument -h\n" + usage, 2},
      {{"--help", "5"}, "", "unionfind: unknown argument 5\n" + usage, 2},
      {{""}, "", "unionfind: unknown argument \n" + usage, 2},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(unionfind::dialogue::answerArguments(c.arguments, out, err), c.status)
        << c.arguments[0];
    EXPECT_TRUE(out.str().starts_with(c.outStart)) << c.arguments[0] << ": " << out.str();
    EXPECT_EQ(out.str().empty(), c.outStart.empty()) << c.arguments[0];
    EXPECT_TRUE(err.str().starts_with(c.err)) << c.arguments[0] << ": " << err.str();
    EXPECT_EQ(err.str().empty(), c.err.empty()) << c.arguments[0];
  }
  FullDevice full(10);
  std::ostream out(&full);
  std::ostringstream err;
  EXPECT_EQ(unionfind::dialogue::answerArguments(std::vector<std::string_view>{"--help"}, out, err),
            1);
  EXPECT_EQ(err.str(), "unionfind: cannot write to standard output\n");
}

}  // namespace
