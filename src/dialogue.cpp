#include "dialogue.hpp"

#include <cstdlib>
#include <istream>
#include <new>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>

#include "diagnostic.hpp"
#include "number_word.hpp"

namespace {

// One entry of the input: a run of non-space characters, or how the input stopped.
struct Word {
  enum class Kind { kEnd, kFailed, kNumber, kNotANumber };
  Kind kind;
  long long value;  // for a number, as NumberWord holds it
};

// Reads words from a stream buffer in constant memory, whatever their length. Before any read
// that may have to wait for input it flushes `out`, so that whoever answers has seen
// everything written so far; input that is already at hand is read without a flush. The end
// of the input and a failed read are final: nothing is read after either.
class WordReader {
 public:
  WordReader(std::streambuf& in, std::ostream& out) : in_(in), out_(out) {}

  Word next() {
    int c = get();
    while (c != kEof && isSpace(c)) {
      c = get();
    }
    if (c == kEof) {
      return {failure_ ? Word::Kind::kFailed : Word::Kind::kEnd, 0};
    }
    unionfind::NumberWord word;
    for (; c != kEof && !isSpace(c); c = get()) {
      word.add(static_cast<char>(c));
    }
    if (failure_) {
      return {Word::Kind::kFailed, 0};
    }
    const std::optional<long long> value = word.value();
    return value ? Word{Word::Kind::kNumber, *value} : Word{Word::Kind::kNotANumber, 0};
  }

  // Why the input failed, once next() has returned kFailed.
  const std::error_code& failure() const { return failure_; }

 private:
  static constexpr int kEof = std::char_traits<char>::eof();

  // White space as the C locale has it.
  static bool isSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

  int get() { return in_.in_avail() > 0 ? in_.sbumpc() : refill(); }

  // The next character when none is at hand: flushes `out`, then waits for input.
  int refill() {
    if (stopped_) {
      return kEof;
    }
    out_.flush();
    try {
      const int c = in_.sbumpc();
      stopped_ = c == kEof;
      return c;
    } catch (const std::system_error& error) {  // std::ios_base::failure is one too
      failure_ = error.code();
      stopped_ = true;
      return kEof;
    }
  }

  std::streambuf& in_;
  std::ostream& out_;
  bool stopped_ = false;     // the input has ended or failed
  std::error_code failure_;  // why it failed, when it did
};

// Writes "unionfind: <message>" to `err` after what `out` holds so far, so that a terminal
// shows the two in order.
void report(std::ostream& out, std::ostream& err, std::string_view message) {
  out.flush();
  unionfind::writeDiagnostic(err, "unionfind", message);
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

void linkAtRandom(UnionFind& forest) {
  for (int i = 0; i < forest.N - 1; ++i) {
    forest.parents[i] = i + std::rand() % (forest.N - i);
  }
}

int runDialogue(std::istream& in, std::ostream& out, std::ostream& err, unsigned seed,
                int maxNodes) {
  std::srand(seed);
  out << "Union Find\n"
      << "How many nodes would you like? (ex 20)";
  WordReader reader(*in.rdbuf(), out);

  int N = 0;
  const Word count = reader.next();
  switch (count.kind) {
    case Word::Kind::kFailed:
      return stop(reader, count.kind, out, err);
    case Word::Kind::kEnd:  // no count: 0 nodes, and the first question finds the end too
      break;
    case Word::Kind::kNotANumber:
      report(out, err, "the node count is not a number; creating 0 nodes");
      break;
    case Word::Kind::kNumber:
      if (count.value < 0 || count.value > maxNodes) {
        report(out, err, "the node count must be from 0 to " + std::to_string(maxNodes));
        return finish(out, err, 1);
      }
      N = static_cast<int>(count.value);
      break;
  }

  std::optional<UnionFind> myUF;  // the one forest; empty until the count is known
  try {
    myUF.emplace(N, false, out);
  } catch (const std::bad_alloc&) {
    report(out, err, "not enough memory for " + std::to_string(N) + " nodes");
    return finish(out, err, 1);
  }
  out << "Connecting them in random ways for testing...\n";
  linkAtRandom(*myUF);
  myUF->printParents();

  const std::string prompt =
      "For which node would you like to getGroup()? (between 0 & " + std::to_string(N - 1) + ") ? ";
  const std::string validNodes =
      N > 0 ? "enter a node from 0 to " + std::to_string(N - 1) : std::string("there are no nodes");
  while (out) {
    out.write(prompt.data(), static_cast<std::streamsize>(prompt.size()));
    const Word question = reader.next();
    if (question.kind == Word::Kind::kEnd || question.kind == Word::Kind::kFailed) {
      return stop(reader, question.kind, out, err);
    }
    if (question.kind == Word::Kind::kNotANumber) {
      report(out, err, "not a number; " + validNodes);
      continue;
    }
    if (question.value < 0 || question.value >= N) {
      report(out, err, "out of range; " + validNodes);
      continue;
    }
    const int node1 = static_cast<int>(question.value);
    const int root = myUF->getGroup(node1);
    unionfind::TextChunk<64> answer(out);
    answer << "The root for  " << node1 << " is " << root << "...\n";
  }
  return finish(out, err, 1);
}
