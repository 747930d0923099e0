// Feeds arbitrary bytes to the dialogue and checks its whole output against a model built
// from the input alone: only numbers in range are answered, each with its true root in the
// table that was printed; every other word gets a message; the run ends at the end of input.
// AddressSanitizer catches any look-up outside the table.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "dialogue/dialogue.hpp"

namespace {

// Keeps each run small enough for the fuzzer's memory and speed.
constexpr int kMaxNodes = 5000;

void require(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "dialogue_fuzz: %s\n", what);
    std::abort();
  }
}

std::vector<std::string> wordsOf(const std::string& input) {
  std::vector<std::string> words;
  std::istringstream stream(input);  // the "C" locale's white space
  for (std::string word; stream >> word;) {
    words.push_back(word);
  }
  return words;
}

// The value of a word that is an optional sign and decimal digits, clamped to +-2^32.
std::optional<long long> numberOf(const std::string& word) {
  std::size_t at = word[0] == '+' || word[0] == '-' ? 1 : 0;
  if (at == word.size()) {
    return std::nullopt;
  }
  long long magnitude = 0;
  for (; at < word.size(); ++at) {
    if (word[at] < '0' || word[at] > '9') {
      return std::nullopt;
    }
    magnitude = std::min(magnitude * 10 + (word[at] - '0'), 1LL << 32);
  }
  return word[0] == '-' ? -magnitude : magnitude;
}

std::size_t linesIn(const std::string& text) {
  std::size_t lines = 0;
  for (char c : text) {
    lines += c == '\n' ? 1 : 0;
  }
  return lines;
}

// Reads the table line at `at` in `out`, checking that it describes a forest linked upward.
std::vector<int> readTable(const std::string& out, std::size_t& at, int n) {
  const std::string heading = "printParents(node#:parent#): ";
  require(out.compare(at, heading.size(), heading) == 0, "no table line");
  at += heading.size();
  std::vector<int> table(n);
  for (int x = 0; x < n; ++x) {
    const std::string entry = std::to_string(x) + ":";
    require(out.compare(at, entry.size(), entry) == 0, "table entry out of order");
    at += entry.size();
    std::size_t digits = 0;
    table[x] = std::stoi(out.substr(at, 12), &digits);
    at += digits;
    require(out.compare(at, 2, ", ") == 0, "table entry without its separator");
    at += 2;
    require(x <= table[x] && table[x] < n, "a parent outside its node to N-1");
  }
  require(n == 0 || table[n - 1] == n - 1, "the last node is no root");
  require(out.compare(at, 1, "\n") == 0, "table line not ended");
  ++at;
  return table;
}

int rootIn(const std::vector<int>& table, int x) {
  while (table[x] != x) {
    x = table[x];
  }
  return x;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::istringstream in(input);
  std::ostringstream outStream;
  std::ostringstream errStream;
  const int status = unionfind::dialogue::runDialogue(in, outStream, errStream, 1, kMaxNodes);
  const std::string out = outStream.str();
  const std::string err = errStream.str();

  const std::string start = "Union Find\nHow many nodes would you like? (ex 20)";
  const std::vector<std::string> words = wordsOf(input);
  // No count at all builds 0 nodes, silently.
  const std::optional<long long> count = words.empty() ? 0 : numberOf(words[0]);
  if (count && (*count < 0 || *count > kMaxNodes)) {
    require(out == start && linesIn(err) == 1 && status == 1, "count not refused");
    return 0;
  }
  const int n = count ? static_cast<int>(*count) : 0;
  std::size_t messages = count ? 0 : 1;

  const std::string built = start + "UnionFind constructor: Creating " + std::to_string(n) +
                            " nodes \nConnecting them in random ways for testing...\n";
  require(out.compare(0, built.size(), built) == 0, "wrong start");
  std::size_t at = built.size();
  const std::vector<int> table = readTable(out, at, n);

  const std::string prompt =
      "For which node would you like to getGroup()? (between 0 & " + std::to_string(n - 1) + ") ? ";
  std::string expected;
  for (std::size_t w = 1; w < words.size(); ++w) {
    expected += prompt;
    const std::optional<long long> node = numberOf(words[w]);
    if (node && 0 <= *node && *node < n) {
      const int x = static_cast<int>(*node);
      expected += "The root for  " + std::to_string(x) + " is " + std::to_string(rootIn(table, x)) +
                  "...\n";
    } else {
      ++messages;
    }
  }
  expected += prompt + "\n";
  require(out.compare(at, std::string::npos, expected) == 0, "wrong questions and answers");
  require(linesIn(err) == messages, "not one message per rejected word");
  require(status == 0, "no success at the end of input");
  return 0;
}
