#include "common/random_links.hpp"

#include <cstdlib>

namespace unionfind::common {

void linkAtRandom(int* parents, int n) {
  for (int i = 0; i < n - 1; ++i) {
    parents[i] = i + std::rand() % (n - i);
  }
  if (n > 0) {
    parents[n - 1] = n - 1;
  }
}

void linkAtRandom(UnionFind& forest) {
  linkAtRandom(forest.parents.get(), forest.N);
}

}  // namespace unionfind::common
