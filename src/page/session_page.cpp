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

// The old links of the `changed` entries of `before`. O(changed).
std::vector<drawing::OldLink> oldLinksOf(const UnionFind& before, const std::vector<int>& changed) {
  std::vector<drawing::OldLink> links;
  links.reserve(changed.size());
  for (int x : changed) {
    links.push_back({x, before.parents[x]});
  }
  return links;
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
  const std::vector<int> changed = changedEntries(before, after);
  frame.counters = countersOf(after);
  if (changed.empty()) {
    frame.step = std::to_string(a) + " and " + std::to_string(b) +
                 " are already in one group (root " + std::to_string(root) + "): nothing changes";
  } else {
    const int child = changed.front();
    frame.linked = child;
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
  frame.oldLinks = oldLinksOf(before, frame.changed);
  frame.counters = countersOf(after);
  frame.step =
      frame.changed.empty()
          ? "nothing to repoint: the walk from " + std::to_string(a) + " is at most one step"
          : "repointed " + listed(frame.changed) + " at " + std::to_string(root);
  story_.add(std::move(frame));
}

void SessionPage::compressAll(const UnionFind& before, const UnionFind& after,
                              std::string_view command) {
  addChange(before, after, command, {}, true);
}

void SessionPage::tableChanged(const UnionFind& before, const UnionFind& after,
                               std::string_view command, std::string_view step) {
  addChange(before, after, command, step, false);
}

void SessionPage::addChange(const UnionFind& before, const UnionFind& after,
                            std::string_view command, std::string_view step, bool withOldLinks) {
  std::vector<int> changed = changedEntries(before, after);
  const std::string text =
      step.empty()
          ? counted(static_cast<long long>(changed.size()), "entry", "entries") + " changed"
          : std::string(step);
  std::vector<drawing::OldLink> oldLinks =
      withOldLinks ? oldLinksOf(before, changed) : std::vector<drawing::OldLink>{};
  story_.addFrame(after, command, text, std::move(changed), std::move(oldLinks));
}

void SessionPage::query(const UnionFind& now, std::string_view command, std::string_view result) {
  story_.addFrame(now, command, result);
}

void SessionPage::write(std::ostream& out, std::string_view title) const {
  writePage(out, title, story_);
}

}  // namespace unionfind::page
