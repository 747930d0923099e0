#pragma once
// What a parent table is as a forest: whether it is one, each node's depth, and what the
// depths sum up to.

#include <optional>
#include <string>
#include <vector>

namespace unionfind::run {

struct Depths {
  std::vector<int> depth;            // depth[x] = the parent steps from x to its root
  std::optional<std::string> fault;  // or what is wrong with the table; depth is then empty
};

// Checks that parent[0, n) lie in 0 to n-1 and form a forest (no cycle), and gives each node's
// depth. A fault names the first entry whose parent is out of range or, failing that, the
// cycle through the smallest node on a cycle, every node of it in order
// ("6 → 11 → 17 → 6"). O(n) time, 4 bytes a node.
Depths checkForest(const int* parent, int n);

// What the depths of a checked forest sum up to: its number of trees, the height of the
// tallest, and the mean depth with two decimals ("1.75"; "0.00" for no nodes). O(n).
struct DepthSummary {
  int trees = 0;
  int tallest = 0;
  std::string meanDepth;
};
DepthSummary summarize(const std::vector<int>& depth);

}  // namespace unionfind::run
