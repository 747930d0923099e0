#include "dialogue/dialogue.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <istream>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "common/diagnostic.hpp"
#include "common/random_links.hpp"
#include "common/version.hpp"
#include "common/word_reader.hpp"

namespace unionfind::dialogue {

using common::kVersion;
using common::linkAtRandom;
using common::Word;
using common::WordReader;
using common::writeDiagnostic;

namespace {

constexpr std::string_view kUsage =
    "usage: unionfind [--help | --version]\n"
    "Shows the find operation of a union-find forest: asks how many nodes to create, links them\n"
    "at random into trees, prints the parent of every node, then answers each node number read\n"
    "with the root of its tree, until the input ends (Ctrl-D at a terminal).\n"
    "  --help     show this and exit\n"
    "  --version  show the version and exit\n";

// Writes "unionfind: <message>" to `err` after what `out` holds so far, so that a terminal
// shows the two in order; with `lineEndFirst`, on a line of its own after a prompt.
void report(std::ostream& out, std::ostream& err, std::string_view message,
            bool lineEndFirst = false) {
  out.flush();
  writeDiagnostic(err, "unionfind", message, lineEndFirst);
}

// Writes the answer line for `node` and its `root`, then the next prompt, to `out` in one
// piece: composed here and handed straight to the stream's buffer, which spares each of a
// million answers the checks of out.write; `out` is good here, and a short write makes it bad as
// out.write would. O(prompt).
void writeAnswer(std::ostream& out, int node, int root, std::string_view prompt) {
  constexpr std::string_view kStart = "The root for  ";
  constexpr std::string_view kIs = " is ";
  constexpr std::string_view kEnd = "...\n";
  std::array<char, 256> line;  // room for both numbers and a prompt with the largest N
  char* end = std::copy(kStart.begin(), kStart.end(), line.data());
  end = std::to_chars(end, line.data() + line.size(), node).ptr;
  end = std::copy(kIs.begin(), kIs.end(), end);
  end = std::to_chars(end, line.data() + line.size(), root).ptr;
  end = std::copy(kEnd.begin(), kEnd.end(), end);
  end = std::copy(prompt.begin(), prompt.end(), end);
  const std::streamsize size = end - line.data();
  if (out.rdbuf()->sputn(line.data(), size) != size) {
    out.setstate(std::ios::badbit);
  }
}

// Flushes `out` and returns `status`, or 1 with a message when `out` could not be written.
int finish(std::ostream& out, std::ostream& err, int status) {
  out.flush();
  if (!out) {
    report(out, err, "cannot write to standard output");
    return 1;
  }
  return status;
}

// The input ended (status 0) or failed (status 1) at a prompt: ends the prompt's line, so that
// what follows starts on a line of its own.
int stop(const WordReader& reader, Word::Kind kind, std::ostream& out, std::ostream& err) {
  out << '\n';
  if (kind == Word::Kind::kFailed) {
    report(out, err, "cannot read standard input: " + reader.failure().message());
    return finish(out, err, 1);
  }
  return finish(out, err, 0);
}

}  // namespace

int runDialogue(std::istream& in, std::ostream& out, std::ostream& err, unsigned seed, int maxNodes,
                bool atTerminal) {
  std::srand(seed);
  out << "Union Find\n"
      << "How many nodes would you like? (ex 20)";
  WordReader reader(*in.rdbuf(), out);
  // At a terminal a word that was typed before the prompt was shown has no echo after the
  // prompt, so a message about it starts a line of its own.
  auto afterPrompt = [&] { return atTerminal && !reader.waited(); };

  int N = 0;
  const Word count = reader.next();
  switch (count.kind) {
    case Word::Kind::kFailed:
      return stop(reader, count.kind, out, err);
    case Word::Kind::kEnd:  // no count: 0 nodes, and the first question finds the end too
      break;
    case Word::Kind::kNotANumber:
      report(out, err, "the node count is not a number; creating 0 nodes", afterPrompt());
      break;
    case Word::Kind::kNumber:
      if (count.value < 0 || count.value > maxNodes) {
        report(out, err, "the node count must be from 0 to " + std::to_string(maxNodes));
        return finish(out, err, 1);
      }
      N = static_cast<int>(count.value);
      break;
  }

  // The one forest, empty until the count is known. Its parents are drawn at random as it is
  // built, instead of being set to the identity first and then overwritten.
  std::optional<UnionFind> myUF;
  try {
    myUF.emplace(N, false, out, [&out](int* parents, int n) {
      out << "Connecting them in random ways for testing...\n";
      linkAtRandom(parents, n);
    });
  } catch (const std::bad_alloc&) {
    report(out, err, "not enough memory for " + std::to_string(N) + " nodes");
    return finish(out, err, 1);
  }
  myUF->printParents();

  const std::string prompt =
      "For which node would you like to getGroup()? (between 0 & " + std::to_string(N - 1) + ") ? ";
  const std::string validNodes =
      N > 0 ? "enter a node from 0 to " + std::to_string(N - 1) : std::string("there are no nodes");
  const std::string_view howToEnd = N > 0 ? ", or press Ctrl-D to end" : "; press Ctrl-D to end";
  bool toldHowToEnd = false;
  out.write(prompt.data(), static_cast<std::streamsize>(prompt.size()));
  while (out) {
    const Word question = reader.next();
    if (question.kind == Word::Kind::kEnd || question.kind == Word::Kind::kFailed) {
      return stop(reader, question.kind, out, err);
    }
    if (question.kind == Word::Kind::kNotANumber || question.value < 0 || question.value >= N) {
      std::string message =
          question.kind == Word::Kind::kNotANumber ? "not a number; " : "out of range; ";
      message += validNodes;
      if (atTerminal && (N == 0 || !toldHowToEnd)) {
        message += howToEnd;
        toldHowToEnd = true;
      }
      report(out, err, message, afterPrompt());
      out.write(prompt.data(), static_cast<std::streamsize>(prompt.size()));
      continue;
    }
    const int node1 = static_cast<int>(question.value);
    const int root = myUF->getGroup(node1);
    writeAnswer(out, node1, root, prompt);
  }
  return finish(out, err, 1);
}

int answerArguments(std::span<const std::string_view> arguments, std::ostream& out,
                    std::ostream& err) {
  for (std::string_view argument : arguments) {
    if (argument != "--help" && argument != "--version") {
      report(out, err, "unknown argument " + std::string(argument) + "\n" + std::string(kUsage));
      return 2;
    }
  }
  if (arguments.front() == "--help") {
    out << kUsage;
  } else {
    out << "unionfind " << kVersion << '\n';
  }
  return finish(out, err, 0);
}

}  // namespace unionfind::dialogue
