// The sharp yardstick: the fastest plain program we know for the same dialogue, with the same
// output and the same two tables. Beside the plain yardstick it keeps the node column of the
// table line as a decimal counter instead of converting each node number, leaves `parents`
// unfilled where the links overwrite it, converts the other numbers with std::to_chars, reads
// and writes with read(2) and write(2) through large buffers, and flushes its output before
// every read of the input, as the program does. Words that are not numbers are skipped without
// a message; the timed runs have none.

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string_view>

namespace {

char output[std::size_t{1} << 20];
std::size_t outputUsed = 0;

void flush() {
  for (std::size_t sent = 0; sent < outputUsed;) {
    const ssize_t n = write(STDOUT_FILENO, output + sent, outputUsed - sent);
    if (n <= 0) {
      std::exit(1);
    }
    sent += static_cast<std::size_t>(n);
  }
  outputUsed = 0;
}

// Room for at least `n` more bytes in the output buffer; n is at most its size.
char* room(std::size_t n) {
  if (sizeof output - outputUsed < n) {
    flush();
  }
  return output + outputUsed;
}

void put(std::string_view text) {
  std::memcpy(room(text.size()), text.data(), text.size());
  outputUsed += text.size();
}

void putNumber(int number) {
  char* at = room(16);
  outputUsed = static_cast<std::size_t>(std::to_chars(at, at + 16, number).ptr - output);
}

char input[std::size_t{64} * 1024];
std::size_t inputAt = 0;
std::size_t inputEnd = 0;

// The next input byte, or -1 at the end (or a failed read).
int nextByte() {
  if (inputAt == inputEnd) {
    flush();
    const ssize_t n = read(STDIN_FILENO, input, sizeof input);
    if (n <= 0) {
      return -1;
    }
    inputAt = 0;
    inputEnd = static_cast<std::size_t>(n);
  }
  return static_cast<unsigned char>(input[inputAt++]);
}

bool isSpace(int c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// The next word that is a number (clamped to well outside an int), or false at the end.
bool readNumber(long long& value) {
  for (;;) {
    int c = nextByte();
    while (isSpace(c)) {
      c = nextByte();
    }
    if (c < 0) {
      return false;
    }
    const bool negative = c == '-';
    if (c == '-' || c == '+') {
      c = nextByte();
    }
    long long magnitude = 0;
    bool digits = false;
    bool number = true;
    for (; c >= 0 && !isSpace(c); c = nextByte()) {
      if (c >= '0' && c <= '9') {
        magnitude = std::min(magnitude * 10 + (c - '0'), 1LL << 32);
        digits = true;
      } else {
        number = false;
      }
    }
    if (number && digits) {
      value = negative ? -magnitude : magnitude;
      return true;
    }
  }
}

}  // namespace

int main() {
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  put("Union Find\nHow many nodes would you like? (ex 20)");
  long long count = 0;
  readNumber(count);
  const int N = static_cast<int>(std::clamp(count, 0LL, 1LL << 30));
  std::unique_ptr<int[]> parents(new int[static_cast<std::size_t>(N)]);
  std::unique_ptr<int[]> groupSize(new int[static_cast<std::size_t>(N)]);
  std::fill_n(groupSize.get(), N, 1);
  put("UnionFind constructor: Creating ");
  putNumber(N);
  put(" nodes \nConnecting them in random ways for testing...\n");
  for (int i = 0; i < N - 1; ++i) {
    parents[i] = i + std::rand() % (N - i);
  }
  if (N > 0) {
    parents[N - 1] = N - 1;
  }

  put("printParents(node#:parent#): ");
  char node[16] = "0";  // the node column, counted up in decimal
  std::size_t nodeDigits = 1;
  for (int x = 0; x < N; ++x) {
    char* at = room(40);
    std::memcpy(at, node, nodeDigits);
    at[nodeDigits] = ':';
    at = std::to_chars(at + nodeDigits + 1, at + 40, parents[x]).ptr;
    at[0] = ',';
    at[1] = ' ';
    outputUsed = static_cast<std::size_t>(at + 2 - output);
    std::size_t digit = nodeDigits;
    while (digit > 0 && node[digit - 1] == '9') {
      node[--digit] = '0';
    }
    if (digit == 0) {
      std::memmove(node + 1, node, nodeDigits++);
      node[0] = '1';
    } else {
      ++node[digit - 1];
    }
  }
  put("\n");

  for (;;) {
    put("For which node would you like to getGroup()? (between 0 & ");
    putNumber(N - 1);
    put(") ? ");
    long long asked = 0;
    if (!readNumber(asked)) {
      put("\n");
      flush();
      return 0;
    }
    if (asked < 0 || asked >= N) {
      continue;
    }
    int root = static_cast<int>(asked);
    while (parents[root] != root) {
      root = parents[root];
    }
    put("The root for  ");
    putNumber(static_cast<int>(asked));
    put(" is ");
    putNumber(root);
    put("...\n");
  }
}
