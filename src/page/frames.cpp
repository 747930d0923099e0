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
  frame.chapter = chapters_;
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

namespace {

// getGroup's variables when the walk from `node` stands at `at`, whose parent is `up`. O(1).
std::string walkValues(int node, int at, int up) {
  const std::string here = std::to_string(at);
  return "a = " + std::to_string(node) + " · thisNode = " + here + " · parent[" + here +
         "] = " + std::to_string(up);
}

// What the frame of the walk from `node` after `steps` steps says: the walk so far and the
// entry that decides where it goes next, or at the root the answer. O(steps).
std::string walkStep(const int* parent, int node, std::int64_t steps, int at, bool atRoot) {
  if (atRoot) {
    return "find(" + std::to_string(node) + ") = " + std::to_string(at) + " (" +
           counted(steps, "step", "steps") + ")";
  }
  const std::string up = std::to_string(parent[at]);
  return drawing::walkLine(parent, node, steps) + " · parents[" + std::to_string(at) + "] = " + up +
         ", so on to " + up;
}

// Why the walk goes on from its first node, or why it ends at the root; nothing in between.
std::string walkWhy(int node, std::int64_t steps, int at, bool atRoot) {
  if (atRoot) {
    const std::string root = std::to_string(at);
    return "parents[" + root + "] = " + root +
           ": a node that is its own parent is the root, so the walk ends there";
  }
  return steps == 0 ? "find follows the parent links from " + std::to_string(node) +
                          " until it reaches a node that is its own parent: the root"
                    : "";
}

}  // namespace

int Story::addWalk(UnionFind& forest, int node, std::string_view operation, std::string_view phase,
                   SourceLine caller) {
  assert(0 <= node && node < forest.N);
  const std::int64_t before = forest.getParentCount;
  const int root = forest.getGroup(node);
  const std::int64_t steps = forest.getParentCount - before;
  Frame frame;
  frame.state = stateOf(forest);
  frame.operation = operation;
  frame.phase = phase;
  frame.asked = {node};
  frame.code.caller = caller;
  frame.counters = countersOf(forest);
  const int* parent = forest.parents.get();
  int at = node;
  for (std::int64_t step = 0;; ++step, at = parent[at]) {
    const bool atRoot = step == steps;
    assert(atRoot == (at == root));
    frame.current = at;
    frame.counters.getParentCount = before + step;
    frame.step = walkStep(parent, node, step, at, atRoot);
    frame.why = walkWhy(node, step, at, atRoot);
    frame.code.values = walkValues(node, at, parent[at]);
    frame.code.line = atRoot ? kWalkReturn : kWalkLoop;
    frame.question =
        atRoot ? ""
               : "The walk stands at " + std::to_string(at) + ". Which node does it go to next?";
    frame.answer = atRoot ? -1 : parent[at];
    add(frame);
    if (atRoot) {
      break;
    }
    frame.walked.push_back(at);
  }
  return root;
}

}  // namespace unionfind::page
