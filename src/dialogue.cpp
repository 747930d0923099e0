#include "dialogue.hpp"

#include <algorithm>
#include <cstdlib>
#include <istream>
#include <new>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace {

// One entry of the input: a run of non-space characters.
struct Word {
  enum class Kind { kEnd, kNumber, kNotANumber };
  Kind kind;
  // For a number: its value, with magnitudes above 2^32 held as 2^32 (outside any int).
  long long value;
};

// Reads words from a stream buffer in constant memory, whatever their length. Before any read
// that may have to wait for input it flushes `out`, so that whoever answers has seen
// everything written so far; input that is already at hand is read without a flush.
class WordReader {
 public:
  WordReader(std::streambuf& in, std::ostream& out) : in_(in), out_(out) {}

  // A word is a number when it is wholly an optional sign and decimal digits.
  Word next() {
    int c = get();
    while (c != kEof && isSpace(c)) {
      c = get();
    }
    if (c == kEof) {
      return {Word::Kind::kEnd, 0};
    }
    const bool negative = c == '-';
    if (c == '-' || c == '+') {
      c = get();
    }
    constexpr long long kBeyondInt = 1LL << 32;
    long long magnitude = 0;
    bool isNumber = c != kEof && !isSpace(c);  // a lone sign is no number
    for (; c != kEof && !isSpace(c); c = get()) {
      if (c < '0' || c > '9') {
        isNumber = false;
      } else {
        magnitude = std::min(magnitude * 10 + (c - '0'), kBeyondInt);
      }
    }
    if (!isNumber) {
      return {Word::Kind::kNotANumber, 0};
    }
    return {Word::Kind::kNumber, negative ? -magnitude : magnitude};
  }

 private:
  static constexpr int kEof = std::char_traits<char>::eof();

  // White space as the C locale has it.
  static bool isSpace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

  int get() {
    if (in_.in_avail() <= 0) {
      out_.flush();
    }
    return in_.sbumpc();
  }

  std::streambuf& in_;
  std::ostream& out_;
};

// Writes a one-line message to `err`, after what `out` holds so far, so a terminal shows the two
// in order.
void report(std::ostream& out, std::ostream& err, std::string_view message) {
  out.flush();
  err << "unionfind: " << message << '\n';
}

// Flushes `out` and returns `status`, or 1 with a message when `out` could not be written.
int finish(std::ostream& out, std::ostream& err, int status) {
  out.flush();
  if (!out) {
    err << "unionfind: cannot write to standard output\n";
    return 1;
  }
  return status;
}

// Input ended at a prompt: end its line, so that what follows starts on a line of its own.
int endOfInput(std::ostream& out, std::ostream& err) {
  out << '\n';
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
    case Word::Kind::kEnd:
      return endOfInput(out, err);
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
    if (question.kind == Word::Kind::kEnd) {
      return endOfInput(out, err);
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
    TextChunk<64> answer(out);
    answer << "The root for  " << node1 << " is " << root << "...\n";
  }
  return finish(out, err, 1);
}
