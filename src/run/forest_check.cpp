#include "run/forest_check.hpp"

#include <algorithm>
#include <climits>
#include <string>

#include "common/fixed_decimals.hpp"
#include "run/transcript.hpp"

namespace unionfind::run {

Depths checkForest(const int* parent, int n) {
  for (int x = 0; x < n; ++x) {
    if (parent[x] < 0 || parent[x] >= n) {
      return {{},
              entryName(static_cast<std::size_t>(x)) + ": its parent lies outside 0 to " +
                  std::to_string(n - 1)};
    }
  }

  // Marks for nodes whose depth is not known yet.
  constexpr int kUnknown = -1;
  constexpr int kOnWalk = -2;  // on the walk being made
  constexpr int kNoRoot = -3;  // on a cycle, or leading into one
  Depths result{std::vector<int>(static_cast<std::size_t>(n), kUnknown), std::nullopt};
  int* depth = result.depth.data();
  int smallestOnCycle = INT_MAX;
  // The depth of the parent of the node this many steps on is fetched ahead: the reads at
  // random places then wait on memory side by side, where the out-of-order window alone holds
  // too few of them (about 40 ms less at 10,000,000 nodes).
  constexpr int kAhead = 32;
  // Walks up from each node to the first node of known depth (or a root, or a cycle), then
  // gives every node on the way its depth: each node is walked over once. Taken from the
  // highest node down, a table whose parents lie above their nodes needs one step a node.
  for (int x = n - 1; x >= 0; --x) {
    if (x >= kAhead) {
      __builtin_prefetch(&depth[parent[x - kAhead]]);
    }
    if (parent[x] > x) {  // the walk is one step, to a node done before
      // No branch on the depth just read, so that the reads at random places overlap.
      const int above = depth[parent[x]];
      depth[x] = above >= 0 ? above + 1 : kNoRoot;
      continue;
    }
    int steps = 0;
    int top = x;
    while (depth[top] == kUnknown && parent[top] != top) {
      depth[top] = kOnWalk;
      top = parent[top];
      ++steps;
    }
    if (depth[top] == kUnknown) {
      depth[top] = 0;                    // a root
    } else if (depth[top] == kOnWalk) {  // the walk came back to itself: top is on a cycle
      int member = top;
      do {
        smallestOnCycle = std::min(smallestOnCycle, member);
        member = parent[member];
      } while (member != top);
    }
    const bool rooted = depth[top] >= 0;
    for (int at = x, d = depth[top] + steps; steps > 0; --steps, --d) {
      const int next = parent[at];
      depth[at] = rooted ? d : kNoRoot;
      at = next;
    }
  }
  if (smallestOnCycle != INT_MAX) {
    std::string cycle = std::to_string(smallestOnCycle);
    int member = smallestOnCycle;
    do {
      member = parent[member];
      cycle += " → " + std::to_string(member);
    } while (member != smallestOnCycle);
    return {{},
            entryName(static_cast<std::size_t>(smallestOnCycle)) + ": the cycle " + cycle +
                " makes the table no forest"};
  }
  return result;
}

DepthSummary summarize(const std::vector<int>& depth) {
  DepthSummary summary;
  long long depths = 0;
  for (int d : depth) {
    summary.trees += d == 0 ? 1 : 0;
    summary.tallest = std::max(summary.tallest, d);
    depths += d;
  }
  const double mean =
      depth.empty() ? 0 : static_cast<double>(depths) / static_cast<double>(depth.size());
  summary.meanDepth = common::fixedDecimals(mean, 2);
  return summary;
}

}  // namespace unionfind::run
