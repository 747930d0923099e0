#pragma once
// The structure's find and union rules written out plainly over vectors, as the tests' model
// of what UnionFind must do under each pair of rules.

#include <algorithm>
#include <cstdint>
#include <unionfind/union_find.hpp>
#include <utility>
#include <vector>

namespace unionfind::model {

// The rules as plain code over vectors: what the structure must do.
struct Model {
  std::vector<int> parent;
  std::vector<int> size;
  std::vector<int> rank;
  int groups;
  std::int64_t steps = 0;
  std::int64_t finds = 0;  // getGroup calls, a unify's two included
  unionfind::FindRule find = unionfind::FindRule::walk;
  unionfind::UnionRule join = unionfind::UnionRule::size;

  explicit Model(int n) : parent(n), size(n, 1), rank(n, 0), groups(n) {
    for (int x = 0; x < n; ++x) {
      parent[x] = x;
    }
  }

  int depthOf(int x) const {
    int d = 0;
    for (; parent[x] != x; x = parent[x]) {
      ++d;
    }
    return d;
  }
  int rootOf(int x) const {
    while (parent[x] != x) {
      x = parent[x];
    }
    return x;
  }

  void choose(unionfind::FindRule f, unionfind::UnionRule u) {
    if (u == unionfind::UnionRule::rank && join != unionfind::UnionRule::rank) {
      std::fill(rank.begin(), rank.end(), 0);
      for (int x = 0; x < static_cast<int>(parent.size()); ++x) {
        rank[rootOf(x)] = std::max(rank[rootOf(x)], depthOf(x));
      }
    }
    find = f;
    join = u;
  }

  int getGroup(int x) {
    ++finds;
    switch (find) {
      case unionfind::FindRule::walk:
        steps += depthOf(x);
        return rootOf(x);
      case unionfind::FindRule::compress: {
        const int root = rootOf(x);
        steps += depthOf(x);
        while (x != root) {
          const int next = parent[x];
          parent[x] = root;
          x = next;
        }
        return root;
      }
      case unionfind::FindRule::halve:
        while (parent[x] != x) {
          parent[x] = parent[parent[x]];
          x = parent[x];
          ++steps;
        }
        return x;
      case unionfind::FindRule::split:
        while (parent[x] != x) {
          const int next = parent[x];
          parent[x] = parent[next];
          x = next;
          ++steps;
        }
        return x;
    }
    return -1;
  }

  // The root after the union, and whether two groups were joined.
  std::pair<int, bool> unify(int a, int b) {
    int rootA = getGroup(a);
    int rootB = getGroup(b);
    if (rootA == rootB) {
      return {rootA, false};
    }
    if (join == unionfind::UnionRule::size && size[rootA] < size[rootB]) {
      std::swap(rootA, rootB);
    }
    if (join == unionfind::UnionRule::rank) {
      if (rank[rootA] < rank[rootB]) {
        std::swap(rootA, rootB);
      } else if (rank[rootA] == rank[rootB]) {
        ++rank[rootA];
      }
    }
    parent[rootB] = rootA;
    size[rootA] += size[rootB];
    --groups;
    return {rootA, true};
  }
};

}  // namespace unionfind::model
