#include "page/session_page.hpp"

#include <string>
#include <vector>

#include "common/counted.hpp"
#include "page/page.hpp"

namespace unionfind::page {

using common::counted;

namespace {

// The entries of `after` that differ from `before`; all of them when the counts differ. O(N).
std::vector<int> changedEntries(const UnionFind& before, const UnionFind& after) {
  std::vector<int> changed;
  for (int x = 0; x < after.N; ++x) {
    if (before.N != after.N || before.parents[x] != after.parents[x]) {
      changed.push_back(x);
    }
  }
  return changed;
}

// "3, 5 and 8"
std::string listed(const std::vector<int>& nodes) {
  std::string text;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    text += i == 0 ? "" : i + 1 == nodes.size() ? " and " : ", ";
    text += std::to_string(nodes[i]);
  }
  return text;
}

}  // namespace

SessionPage::SessionPage(const UnionFind& start) {
  story_.addFrame(
      start, "the start",
      counted(start.N, "node", "nodes") + " in " + counted(start.countGroups(), "group", "groups"));
}

void SessionPage::unify(const UnionFind& before, const UnionFind& after, int a, int b,
                        std::string_view command) {
  UnionFind walker = quietCopy(before);
  story_.addWalk(walker, a, command);
  story_.addWalk(walker, b, command);
  const int root = after.rootOf(a);
  Frame frame;
  frame.state = story_.stateOf(after);
  frame.operation = command;
  frame.current = root;
  frame.asked = {a, b};
  frame.changed = changedEntries(before, after);
  frame.counters = countersOf(after);
  if (frame.changed.empty()) {
    frame.step = std::to_string(a) + " and " + std::to_string(b) +
                 " are already in one group (root " + std::to_string(root) + "): nothing changes";
  } else {
    const int child = frame.changed.front();
    frame.step = "root " + std::to_string(child) + " (size " +
                 std::to_string(before.groupSize[child]) + ") goes under root " +
                 std::to_string(root) + " (size " + std::to_string(before.groupSize[root]) +
                 "): parents[" + std::to_string(child) + "] = " + std::to_string(root) + ", size " +
                 std::to_string(after.groupSize[root]);
  }
  story_.add(std::move(frame));
}

void SessionPage::find(const UnionFind& before, int a, std::string_view command) {
  UnionFind walker = quietCopy(before);
  story_.addWalk(walker, a, command);
}

void SessionPage::connected(const UnionFind& before, const UnionFind& after, int a, int b,
                            std::string_view command) {
  UnionFind walker = quietCopy(before);
  const int rootA = story_.addWalk(walker, a, command);
  const int rootB = story_.addWalk(walker, b, command);
  Frame frame;
  frame.state = story_.stateOf(after);
  frame.operation = command;
  frame.asked = {a, b};
  frame.counters = countersOf(after);
  frame.step = rootA == rootB ? "connected (root " + std::to_string(rootA) + ")"
                              : "not connected (roots " + std::to_string(rootA) + " and " +
                                    std::to_string(rootB) + ")";
  story_.add(std::move(frame));
}

void SessionPage::compress(const UnionFind& before, const UnionFind& after, int a,
                           std::string_view command) {
  UnionFind walker = quietCopy(before);
  const int root = story_.addWalk(walker, a, command);
  Frame frame;
  frame.state = story_.stateOf(after);
  frame.operation = command;
  frame.current = root;
  frame.asked = {a};
  frame.changed = changedEntries(before, after);
  frame.counters = countersOf(after);
  frame.step =
      frame.changed.empty()
          ? "nothing to repoint: the walk from " + std::to_string(a) + " is at most one step"
          : "repointed " + listed(frame.changed) + " at " + std::to_string(root);
  story_.add(std::move(frame));
}

void SessionPage::compressAll(const UnionFind& before, const UnionFind& after,
                              std::string_view command) {
  const std::vector<int> changed = changedEntries(before, after);
  story_.addFrame(after, command,
                  counted(static_cast<long long>(changed.size()), "entry", "entries") + " changed",
                  changed);
}

void SessionPage::tableChanged(const UnionFind& before, const UnionFind& after,
                               std::string_view command, std::string_view step) {
  story_.addFrame(after, command, step, changedEntries(before, after));
}

void SessionPage::query(const UnionFind& now, std::string_view command, std::string_view result) {
  story_.addFrame(now, command, result);
}

void SessionPage::write(std::ostream& out, std::string_view title) const {
  writePage(out, title, story_);
}

}  // namespace unionfind::page
