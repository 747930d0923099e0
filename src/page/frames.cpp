#include "page/frames.hpp"

#include <algorithm>
#include <cassert>
#include <utility>

#include "common/counted.hpp"
#include "drawing/drawing.hpp"

namespace unionfind::page {

using common::counted;

Counters countersOf(const UnionFind& forest) {
  return {forest.getParentCount, forest.compareCount, forest.countGroups()};
}

UnionFind quietCopy(const UnionFind& forest) {
  // A stream without a buffer takes every write and keeps none of it.
  static std::ostream nowhere(nullptr);
  UnionFind copy(forest);
  copy.out = &nowhere;
  copy.debug = false;
  return copy;
}

int Story::stateOf(const UnionFind& forest) {
  const int* parent = forest.parents.get();
  if (states_.empty() ||
      !std::equal(states_.back().begin(), states_.back().end(), parent, parent + forest.N)) {
    states_.emplace_back(parent, parent + forest.N);
  }
  return static_cast<int>(states_.size()) - 1;
}

void Story::add(Frame frame) {
  assert(0 <= frame.state && frame.state < static_cast<int>(states_.size()));
  frames_.push_back(std::move(frame));
}

void Story::addFrame(const UnionFind& forest, std::string_view operation, std::string_view step,
                     std::vector<int> changed, std::vector<drawing::OldLink> oldLinks) {
  Frame frame;
  frame.state = stateOf(forest);
  frame.operation = operation;
  frame.step = step;
  frame.changed = std::move(changed);
  frame.oldLinks = std::move(oldLinks);
  frame.counters = countersOf(forest);
  add(std::move(frame));
}

int Story::addWalk(UnionFind& forest, int node, std::string_view operation) {
  assert(0 <= node && node < forest.N);
  const std::int64_t before = forest.getParentCount;
  const int root = forest.getGroup(node);
  const std::int64_t steps = forest.getParentCount - before;
  Frame frame;
  frame.state = stateOf(forest);
  frame.operation = operation;
  frame.asked = {node};
  frame.counters = countersOf(forest);
  const int* parent = forest.parents.get();
  int at = node;
  for (std::int64_t step = 0;; ++step, at = parent[at]) {
    frame.current = at;
    frame.counters.getParentCount = before + step;
    if (step == steps) {
      assert(at == root);
      frame.step = "find(" + std::to_string(node) + ") = " + std::to_string(root) + " (" +
                   counted(steps, "step", "steps") + ")";
      add(frame);
      break;
    }
    // The walk so far, and the entry that decides where it goes next.
    frame.step = drawing::walkLine(parent, node, step) + " · parents[" + std::to_string(at) +
                 "] = " + std::to_string(parent[at]) + ", so on to " + std::to_string(parent[at]);
    add(frame);
    frame.walked.push_back(at);
  }
  return root;
}

}  // namespace unionfind::page
