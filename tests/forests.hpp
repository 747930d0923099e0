#pragma once
// Forests for the tests, and the text of a run that holds one: chains, random forests of the
// kinds that runs make, and unionfind's table line.

#include <numeric>
#include <ostream>
#include <random>
#include <string>
#include <unionfind/union_find.hpp>
#include <vector>

inline const std::string kHeading = "printParents(node#:parent#): ";
inline const std::string kPrompt =
    "For which node would you like to getGroup()? (between 0 & 4) ? ";

// A table line of unionfind's for `parents`.
inline std::string tableLine(const std::vector<int>& parents) {
  std::string line = kHeading;
  for (std::size_t x = 0; x < parents.size(); ++x) {
    line += std::to_string(x) + ":" + std::to_string(parents[x]) + ", ";
  }
  return line + "\n";
}

// parents[i] = i + 1: one chain 0 -> 1 -> ... -> n-1.
inline std::vector<int> chain(int n) {
  std::vector<int> parents(static_cast<std::size_t>(n));
  std::iota(parents.begin(), parents.end(), 1);
  parents.back() = n - 1;
  return parents;
}

// Random forests of the kinds that runs make: unionfind's random linking (each parent above
// its node), and union by size over random pairs; and any forest (a random tree shape over
// shuffled node numbers).
enum class ForestKind { kRandomLinks, kUnionBySize, kAnyShape };
inline std::vector<int> randomForest(std::mt19937& random, int n, ForestKind kind) {
  std::vector<int> parents(static_cast<std::size_t>(n));
  if (kind == ForestKind::kRandomLinks) {
    for (int i = 0; i < n; ++i) {
      parents[i] = i + static_cast<int>(random() % static_cast<unsigned>(n - i));
    }
    return parents;
  }
  if (kind == ForestKind::kUnionBySize) {
    std::ostream nowhere(nullptr);
    UnionFind forest(n, false, nowhere);
    for (int i = 0; i < n; ++i) {
      forest.unify(static_cast<int>(random() % static_cast<unsigned>(n)),
                   static_cast<int>(random() % static_cast<unsigned>(n)));
    }
    return std::vector<int>(forest.parents.get(), forest.parents.get() + n);
  }
  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), random);
  for (int i = 0; i < n; ++i) {
    const bool root = i == 0 || random() % 5 == 0;
    parents[order[i]] = root ? order[i] : order[random() % static_cast<unsigned>(i)];
  }
  return parents;
}
