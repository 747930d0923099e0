// Uses UnionFind as a library: joins, queries, listings, groups as data, the checked way in, a
// const view, a quiet structure, a copy and a move, empty structures as a default member and in
// a vector, and a compression refused for a wrong root.
//
// It leaves out the global alias and names the class by its namespace, as a program does that
// has a UnionFind of its own.

#define UNIONFIND_NO_GLOBAL_ALIAS
#include <iostream>
#include <stdexcept>
#include <unionfind/union_find.hpp>
#include <utility>
#include <vector>

class UnionFind;  // another library's class of that name, which the alias would clash with

namespace {

using unionfind::UnionFind;

// Reads a structure through a const reference only.
void describe(const UnionFind& forest) {
  std::cout << "root of 3 " << forest.rootOf(3) << ", size of 3 " << forest.sizeOf(3)
            << ", members of 7:";
  for (int x : forest.groupOf(7).members) {
    std::cout << ' ' << x;
  }
  std::cout << "\ngroups:";
  for (const UnionFind::Group& group : forest.groups()) {
    std::cout << ' ' << group.root << " {" << group.members.size() << '}';
  }
  std::cout << '\n';
}

// A structure as a default member, empty until it is given one.
struct Keeper {
  UnionFind forest;
};

}  // namespace

int main() {
  using unionfind::UnionFind;
  UnionFind forest(8);
  forest.unify(0, 1);
  forest.unify(2, 3);
  forest.unify(1, 3);
  forest.unify(6, 7);
  std::cout << "connected(0, 2) " << forest.isConnected(0, 2) << ", connected(0, 4) "
            << forest.isConnected(0, 4) << ", groups " << forest.countGroups() << '\n';
  forest.printGroups();
  describe(forest);

  try {
    forest.getGroup(forest.checkedNode(8));
  } catch (const std::out_of_range& error) {
    std::cout << error.what() << '\n';
  }
  try {
    forest.doCompress(7, 0);
  } catch (const std::invalid_argument& error) {
    std::cout << error.what() << "; still root of 7 " << forest.rootOf(7) << ", groups "
              << forest.countGroups() << '\n';
  }

  UnionFind quiet(3, UnionFind::quiet);
  quiet.parents[0] = 2;
  quiet.recountGroups();
  std::cout << "quiet: size of 0 " << quiet.sizeOf(0) << ", groups " << quiet.groupCount << '\n';

  UnionFind snapshot(forest);
  forest.unify(4, 5);
  forest.compressAll();
  forest.printParents();
  snapshot.printGroups();

  UnionFind taken(std::move(forest));
  std::cout << "taken " << taken.N << " nodes, left " << forest.N << '\n';
  forest.printGroups();

  Keeper keeper;
  std::vector<UnionFind> forests(3);
  std::cout << "empty: " << keeper.forest.N << " nodes, " << forests.size() << " forests of "
            << forests[2].countGroups() << " groups\n";
  forests[0] = UnionFind(4, false, std::cout, [](int* parents, int n) {
    for (int x = 0; x < n; ++x) {
      parents[x] = n - 1;
    }
  });
  std::cout << "linked: root of 0 " << forests[0].getGroup(0) << '\n';
}
