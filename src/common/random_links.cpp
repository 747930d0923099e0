/*
 * Draws for a node a parent no lower than itself, so no cycle but a root's own link can form.
 */
#include "common/random_links.hpp"

#include <cstdlib>

namespace unionfind::common {

void linkAtRandom(int* parents, int n, int first, int end) {
  for (int i = first; i < end && i < n - 1; ++i) {
    parents[i] = i + std::rand() % (n - i);
  }
  // Node n-1 has one choice, so it takes no rand().
  if (n > 0 && end == n) {
    parents[n - 1] = n - 1;
  }
}

void linkAtRandom(int* parents, int n) {
  linkAtRandom(parents, n, 0, n);
}

void linkAtRandom(UnionFind& forest) {
  linkAtRandom(forest.parents.get(), forest.N);
}

}  // namespace unionfind::common
