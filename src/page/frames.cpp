/*
 * Turns the path of a find into the frames that tell it. A walk method fills one Frame and takes
 * it along from node to node, rewriting what differs, while Story::add keeps a copy of it at each
 * stop. The helpers in the unnamed namespace only build texts; stateOf supplies the table that a
 * frame shows. addWalk leaves the table alone, whereas addRepointingWalk replays recorded changes
 * on the caller's table, so its states advance with the walk. Both return the counters after the
 * walk, from which a following walk can count on.
 */
#include "page/frames.hpp"

#include <algorithm>
#include <cassert>
#include <utility>

#include "common/counted.hpp"
#include "drawing/drawing.hpp"

namespace unionfind::page {

using common::counted;

Frame frameOf(int state, std::string_view operation, std::string_view phase, int current,
              std::vector<drawing::Walk> walks) {
  Frame frame;
  // The chapter is not set here, since Story::add gives it.
  frame.state = state;
  frame.operation = operation;
  frame.phase = phase;
  frame.current = current;
  frame.marks.walks = std::move(walks);
  return frame;
}

Counters countersOf(const UnionFind& forest) {
  return {forest.getParentCount, forest.compareCount, forest.countGroups()};
}

Counters countersOf(std::span<const int> table, std::int64_t getParentCount,
                    std::int64_t compareCount) {
  int roots = 0;
  for (std::size_t x = 0; x < table.size(); ++x) {
    // A root is its own parent: the table 0, 0, 2 has two roots, nodes 0 and 2.
    roots += table[x] == static_cast<int>(x) ? 1 : 0;
  }
  return {getParentCount, compareCount, roots};
}

int Story::stateOf(const UnionFind& forest) {
  return stateOf(std::span<const int>(forest.parents.get(), static_cast<std::size_t>(forest.N)));
}

int Story::stateOf(std::span<const int> table) {
  // Only the last state is compared, so a table that changes and then changes back gets a third
  // state, not the index of the first. The test for empty must come first, as back() needs an
  // element.
  if (states_.empty() ||
      !std::equal(states_.back().begin(), states_.back().end(), table.begin(), table.end())) {
    // The state is a copy, so later changes to the caller's table leave the frames already added
    // as they were.
    states_.emplace_back(table.begin(), table.end());
  }
  return static_cast<int>(states_.size()) - 1;
}

void Story::add(Frame frame) {
  assert(0 <= frame.state && frame.state < static_cast<int>(states_.size()));
  // Overwrites whatever chapter the caller's frame carried.
  frame.chapter = chapters_;
  frames_.push_back(std::move(frame));
}

void Story::addFrame(const UnionFind& forest, std::string_view operation, std::string_view step,
                     std::vector<int> changed, std::vector<drawing::OldLink> oldLinks) {
  Frame frame;
  frame.state = stateOf(forest);
  frame.operation = operation;
  frame.step = step;
  frame.marks.changed = std::move(changed);
  frame.marks.oldLinks = std::move(oldLinks);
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

// What the frame of a walk says when it has gone along `walked`, its nodes so far: the walk so
// far and the entry `up` that decides where it goes next, or at the root the answer.
// O(the nodes walked).
std::string walkStep(std::span<const int> walked, int up, bool atRoot) {
  // A path holds one node more than it has steps: 3, 7, 9 is a walk of 2 steps, and a root asked
  // about itself takes 0.
  const auto steps = static_cast<std::int64_t>(walked.size()) - 1;
  const int at = walked.back();
  if (atRoot) {
    return "find(" + std::to_string(walked.front()) + ") = " + std::to_string(at) + " (" +
           counted(steps, "step", "steps") + ")";
  }
  const std::string next = std::to_string(up);
  return drawing::walkLine(walked) + " · parents[" + std::to_string(at) + "] = " + next +
         ", so on to " + next;
}

// Why the walk goes on from its first node, or why it ends at the root; nothing in between.
std::string walkWhy(int node, std::int64_t steps, int at, bool atRoot) {
  // The root is tested first, so a walk of a single node explains why it ends and not how it would
  // go on.
  if (atRoot) {
    const std::string root = std::to_string(at);
    return "parents[" + root + "] = " + root +
           ": a node that is its own parent is the root, so the walk ends there";
  }
  return steps == 0 ? "find follows the parent links from " + std::to_string(node) +
                          " until it reaches a node that is its own parent: the root"
                    : "";
}

// What the frame of a halving or splitting walk says at the last node of `walked`, whose
// parent is `up` and grandparent `grandparent`: how the node is repointed, or that its parent
// is the root; then where the walk goes, `onward`. O(the nodes walked).
std::string repointingStep(std::span<const int> walked, int up, int grandparent, int onward,
                           bool repointed, bool halving) {
  const std::string here = std::to_string(walked.back());
  std::string text = drawing::walkLine(walked) + " · parents[" + here + "] = ";
  // Without a repointing the parent is the root, and the text gives the entry as it stands;
  // otherwise it gives the new entry, the grandparent.
  if (!repointed) {
    return text + std::to_string(up) + ", its root: nothing to repoint, so on to " +
           std::to_string(onward);
  }
  const std::string grandparentName = std::to_string(grandparent);
  text += grandparentName + ", so " + here + " now points at its grandparent " + grandparentName;
  return text + (halving ? ", and the walk goes on from there"
                         : ", and the walk goes on to its old parent " + std::to_string(onward));
}

// halveToRoot's or splitToRoot's variables at `at`, whose parent is `up`. O(1).
std::string repointingValues(int node, int at, int up, int grandparent, bool halving) {
  const std::string here = std::to_string(at);
  const std::string upper =
      " · parent[" + std::to_string(up) + "] = " + std::to_string(grandparent);
  // For x = 1 with parent 2 and grandparent 3, halving gives "a = 1 · x = 1 · parent[1] = 2 ·
  // parent[2] = 3" and splitting "x = 1 · next = 2 · parent[2] = 3".
  return halving ? "a = " + std::to_string(node) + " · x = " + here + " · parent[" + here +
                       "] = " + std::to_string(up) + upper
                 : "x = " + here + " · next = " + std::to_string(up) + upper;
}

}  // namespace

Counters Story::addWalk(std::span<const int> path, int state, Counters counters,
                        std::string_view operation, std::string_view phase, SourceLine caller,
                        std::string_view function) {
  assert(!path.empty());
  const int node = path.front();
  const auto steps = static_cast<std::int64_t>(path.size()) - 1;
  Frame frame = frameOf(state, operation, phase, node, {{node, 0}});
  frame.code.caller = caller;
  frame.counters = counters;
  // Ends by the break at the root, so even a path of one node gets its frame. The path 3, 7, 9
  // with getParentCount at 5 gives frames at 3, 7 and 9 that count 5, 6 and 7, and 7 is returned.
  for (std::int64_t step = 0;; ++step) {
    const bool atRoot = step == steps;
    const int at = path[static_cast<std::size_t>(step)];
    // The root has no next node in the path; it is its own parent, so its own number stands in.
    const int up = atRoot ? at : path[static_cast<std::size_t>(step) + 1];
    frame.current = at;
    frame.marks.walks.front().steps = step;
    frame.counters.getParentCount = counters.getParentCount + step;
    frame.step = walkStep(path.first(static_cast<std::size_t>(step) + 1), up, atRoot);
    frame.why = walkWhy(node, step, at, atRoot);
    frame.code.values = walkValues(node, at, up);
    const std::string_view returnPiece =
        function == kCompressWalkReturn.function ? kCompressWalkReturn.piece : kWalkReturn.piece;
    // Both functions share the text of the loop line, so only the piece for the return depends on
    // the function.
    frame.code.line = {function, atRoot ? returnPiece : kWalkLoop.piece};
    frame.question =
        atRoot ? ""
               : "The walk stands at " + std::to_string(at) + ". Which node does it go to next?";
    frame.answer = atRoot ? -1 : up;
    add(frame);
    if (atRoot) {
      break;
    }
    // Comes after add, so that a frame lists only the nodes left behind and not the one it stands
    // on.
    frame.walked.push_back(at);
  }
  counters.getParentCount += steps;
  return counters;
}

Counters Story::addRepointingWalk(FindRule rule, std::span<const int> path, std::vector<int>& table,
                                  std::span<const drawing::OldLink> entries, std::size_t& next,
                                  Counters counters, std::string_view operation,
                                  std::string_view phase, SourceLine caller) {
  assert(!path.empty() && (rule == FindRule::halve || rule == FindRule::split));
  const bool halving = rule == FindRule::halve;
  const std::string_view function = halving ? "halveToRoot" : "splitToRoot";
  const int node = path.front();
  const auto steps = static_cast<std::int64_t>(path.size()) - 1;
  Frame frame = frameOf(stateOf(table), operation, phase, node, {{node, 0}});
  frame.code.caller = caller;
  // Take the chain 1, 2, 3, 4 with root 4. Halving has the path 1, 3, 4: node 1 is pointed at 3,
  // and node 3, whose parent is the root, stays. Splitting has the path 1, 2, 3, 4: node 1 is
  // pointed at 3, node 2 at 4, and node 3 stays.
  for (std::int64_t step = 0;; ++step) {
    const bool atRoot = step == steps;
    const int at = path[static_cast<std::size_t>(step)];
    const std::string here = std::to_string(at);
    frame.current = at;
    frame.marks.walks.front().steps = step;
    // The frame is reused, so the marks of the node before must go, or a step that repoints
    // nothing would still show them.
    frame.marks.changed.clear();
    frame.marks.oldLinks.clear();
    frame.was.clear();
    // Counting before this step's change gives the right groups too: a node pointed at its
    // grandparent was no root and does not become one.
    frame.counters = countersOf(table, counters.getParentCount + step, counters.compareCount);
    if (atRoot) {
      frame.state = stateOf(table);
      frame.step = walkStep(path.first(static_cast<std::size_t>(step) + 1), at, true);
      frame.why = walkWhy(node, step, at, true);
      frame.code.line = {function, "return {x, moves};"};
      frame.code.values = "a = " + std::to_string(node) + " · x = " + here;
      frame.question.clear();
      frame.answer = -1;
      add(frame);
      break;
    }
    // Both are read before the entry is overwritten, as the old parent is needed for the marks and
    // the texts.
    const int up = table[static_cast<std::size_t>(at)];
    const int grandparent = table[static_cast<std::size_t>(up)];
    // The recorded entries decide, not a rule worked out again here. They are in the order of the
    // walk, so looking at the next one is enough; one for another node stays for a later step or
    // walk.
    const bool repointed = next < entries.size() && entries[next].node == at;
    const int onward = path[static_cast<std::size_t>(step) + 1];
    if (repointed) {
      ++next;
      table[static_cast<std::size_t>(at)] = grandparent;
      frame.marks.changed = {at};
      frame.was = {up};
      frame.marks.oldLinks = {{at, up}};
    }
    frame.step = repointingStep(path.first(static_cast<std::size_t>(step) + 1), up, grandparent,
                                onward, repointed, halving);
    // Taken after the change, so the frame shows the node already repointed; a step that changed
    // nothing shares the state before it.
    frame.state = stateOf(table);
    frame.why = step != 0 ? ""
                : halving
                    ? "Path halving: each node of the walk is pointed at its grandparent and the "
                      "walk goes on from there, so the path is half as long for the next find"
                    : "Path splitting: each node of the walk is pointed at its grandparent and "
                      "the walk goes on to its old parent, so every node of the path comes "
                      "closer to the root";
    frame.code.line = {function,
                       halving ? "parent[x] = parent[parent[x]];" : "parent[x] = parent[next];"};
    // These are the values before the assignment runs, whereas the step's text tells the entry
    // after it.
    frame.code.values = repointingValues(node, at, up, grandparent, halving);
    frame.question = "The walk stands at " + here + ". Which node does it go to next?";
    // For halving this is the grandparent, for splitting the old parent, as the path lists the
    // nodes where the walk really stopped.
    frame.answer = path[static_cast<std::size_t>(step) + 1];
    add(frame);
    frame.walked.push_back(at);
  }
  counters.getParentCount += steps;
  // Only the count of roots is wanted here, so the two zeros are dropped with the rest of the
  // result.
  counters.groups = countersOf(table, 0, 0).groups;
  return counters;
}

}  // namespace unionfind::page
