// The yardstick: a plain version of the same dialogue, every number written with operator<<
// and every line ended with std::endl. The whole-process benchmark times the program
// against it.

#include <cstdlib>
#include <ctime>
#include <iostream>
#include <vector>

int main() {
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  std::cout << "Union Find\n"
            << "How many nodes would you like? (ex 20)";
  int N = 0;
  std::cin >> N;
  std::cout << "UnionFind constructor: Creating " << N << " nodes " << std::endl;
  std::vector<int> parents(N);
  std::vector<int> groupSize(N, 1);
  for (int x = 0; x < N; ++x) {
    parents[x] = x;
  }
  std::cout << "Connecting them in random ways for testing..." << std::endl;
  for (int i = 0; i < N - 1; ++i) {
    parents[i] = i + std::rand() % (N - i);
  }
  std::cout << "printParents(node#:parent#): ";
  for (int x = 0; x < N; ++x) {
    std::cout << x << ":" << parents[x] << ", ";
  }
  std::cout << std::endl;
  for (;;) {
    std::cout << "For which node would you like to getGroup()? (between 0 & " << N - 1 << ") ? ";
    int node = 0;
    if (!(std::cin >> node)) {
      return 0;
    }
    if (node < 0 || node >= N) {
      continue;
    }
    int root = node;
    while (parents[root] != root) {
      root = parents[root];
    }
    std::cout << "The root for  " << node << " is " << root << "..." << std::endl;
  }
}
