// Uses UnionFind as a library: joins, queries, listings, a copy and a move.

#include <iostream>
#include <unionfind/union_find.hpp>
#include <utility>

int main() {
  UnionFind forest(8, false);
  forest.unify(0, 1);
  forest.unify(2, 3);
  forest.unify(1, 3);
  forest.unify(6, 7);
  std::cout << "connected(0, 2) " << forest.isConnected(0, 2) << ", connected(0, 4) "
            << forest.isConnected(0, 4) << ", groups " << forest.countGroups() << '\n';
  forest.printGroups();

  UnionFind snapshot(forest);
  forest.unify(4, 5);
  forest.compressAll();
  forest.printParents();
  snapshot.printGroups();

  UnionFind taken(std::move(forest));
  std::cout << "taken " << taken.N << " nodes, left " << forest.N << '\n';
  forest.printGroups();
}
