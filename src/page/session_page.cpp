#include "page/session_page.hpp"

#include <algorithm>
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

// The parents in `before` of the entries `changed`, or none when the node counts differ and
// the entries have no old parents. O(changed).
std::vector<int> oldParents(const UnionFind& before, const UnionFind& after,
                            const std::vector<int>& changed) {
  std::vector<int> was;
  if (before.N == after.N) {
    for (int x : changed) {
      was.push_back(before.parents[x]);
    }
  }
  return was;
}

// "parents[12]: 14 → 0"
std::string repointed(int x, int was, int now) {
  return "parents[" + std::to_string(x) + "]: " + std::to_string(was) + " → " + std::to_string(now);
}

// "parents[2]: 1 → 0, parents[5]: 4 → 3" for the first `most` entries, then "and 6 more".
// O(min(changed, most)).
std::string repointings(const std::vector<int>& changed, const std::vector<int>& was,
                        const UnionFind& after, std::size_t most) {
  std::string text;
  for (std::size_t i = 0; i < changed.size() && i < most; ++i) {
    text += i == 0 ? "" : ", ";
    text += repointed(changed[i], was[i], after.parents[changed[i]]);
  }
  if (changed.size() > most) {
    text += " and " + std::to_string(changed.size() - most) + " more";
  }
  return text;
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

std::string findOf(int node) {
  return "find(" + std::to_string(node) + ")";
}

// The lines of unify, isConnected, doCompress and compressAll that the frames stand at.
constexpr SourceLine kUnifyFindA{"unify", "int rootA = getGroup(a);"};
constexpr SourceLine kUnifyFindB{"unify", "int rootB = getGroup(b);"};
constexpr SourceLine kUnifySameRoot{"unify", "if (rootA == rootB)"};
constexpr SourceLine kUnifyCompare{"unify", "if (size[rootA] < size[rootB])"};
constexpr SourceLine kUnifyLink{"unify", "parents.get()[rootB] = rootA;"};
constexpr SourceLine kConnectedFinds{"isConnected", "return getGroup(a) == getGroup(b);"};
constexpr SourceLine kCompressCall{"doCompress", "pointPathAt(parents.get(), a, root);"};
constexpr SourceLine kRepoint{"pointPathAt", "table[a] = root;"};
constexpr SourceLine kRepointDone{"pointPathAt", "while (a != root)"};
constexpr SourceLine kCompressAllCall{"compressAll", "flatten(parents.get(), N);"};
constexpr SourceLine kFlattenEach{"flatten", "pointPathAt(table, x, rootIn(table, x));"};

// At most this many repointed entries are named in a frame's text; the table shows them all.
constexpr std::size_t kMostNamedEntries = 8;

}  // namespace

SessionPage::SessionPage(const UnionFind& start) : story_("command") {
  story_.addFrame(
      start, "the start",
      counted(start.N, "node", "nodes") + " in " + counted(start.countGroups(), "group", "groups"));
}

void SessionPage::unify(const UnionFind& before, const UnionFind& after, int a, int b,
                        std::string_view command) {
  story_.beginChapter();
  UnionFind walker = quietCopy(before);
  const int rootA = story_.addWalk(walker, a, command, "find a: " + findOf(a), kUnifyFindA);
  const int rootB = story_.addWalk(walker, b, command, "find b: " + findOf(b), kUnifyFindB);
  const UnionFind& linked = after;
  const int root = linked.rootOf(a);
  const std::string nameA = std::to_string(rootA);
  const std::string nameB = std::to_string(rootB);
  Frame frame;
  frame.state = story_.stateOf(walker);
  frame.operation = command;
  frame.asked = {a, b};
  frame.counters = countersOf(walker);
  if (rootA == rootB) {
    frame.phase = "compare roots";
    frame.current = root;
    frame.step = std::to_string(a) + " and " + std::to_string(b) +
                 " are already in one group (root " + nameA + "): nothing changes";
    frame.why = findOf(a) + " and " + findOf(b) + " end at the same root, so unify returns it";
    frame.code = {kUnifySameRoot, "rootA = " + nameA + " · rootB = " + nameB, {}};
    frame.counters = countersOf(linked);
    story_.add(std::move(frame));
    return;
  }
  const int child = root == rootA ? rootB : rootA;
  const int sizeA = before.groupSize[rootA];
  const int sizeB = before.groupSize[rootB];
  const std::string sizes = "size[" + nameA + "] = " + std::to_string(sizeA) + " and size[" +
                            nameB + "] = " + std::to_string(sizeB) + ": ";
  const std::string outcome =
      ", root " + std::to_string(child) + " under root " + std::to_string(root);
  frame.phase = "compare sizes";
  if (sizeA == sizeB) {
    frame.step = sizes + "equal sizes, so b's root goes under a's" + outcome;
    frame.why =
        "On a tie either way keeps the trees shallow; unify swaps the roots only when a's "
        "group is the smaller, so b's root goes under a's";
  } else {
    frame.step = sizes + std::to_string(std::min(sizeA, sizeB)) + " < " +
                 std::to_string(std::max(sizeA, sizeB)) +
                 ", so the smaller tree goes under the larger" + outcome;
    frame.why =
        "Union by size: a node gets one step deeper only when its tree goes under one at least "
        "as large, so its tree at least doubles each time and no walk is longer than log2 N";
  }
  frame.code = {kUnifyCompare,
                "rootA = " + nameA + " · rootB = " + nameB + " · size[" + nameA + "] = " +
                    std::to_string(sizeA) + " · size[" + nameB + "] = " + std::to_string(sizeB),
                {}};
  frame.question = "Roots " + nameA + " (size " + std::to_string(sizeA) + ") and " + nameB +
                   " (size " + std::to_string(sizeB) +
                   ") differ. Which of them becomes the parent of the other?";
  frame.answer = root;
  story_.add(frame);

  Frame link;
  link.state = story_.stateOf(linked);
  link.operation = command;
  link.phase = "link";
  link.current = root;
  link.asked = {a, b};
  // The new link is the only entry that changes: the root `child`, its own parent before.
  link.linked = child;
  link.counters = countersOf(linked);
  link.step = "root " + std::to_string(child) + " (size " +
              std::to_string(before.groupSize[child]) + ") goes under root " +
              std::to_string(root) + " (size " + std::to_string(before.groupSize[root]) +
              "): parents[" + std::to_string(child) + "] = " + std::to_string(root) + ", size " +
              std::to_string(linked.groupSize[root]) + "; " +
              counted(linked.groupCount, "group", "groups");
  link.why = "Only the root's entry changes: the nodes below " + std::to_string(child) +
             " still point where they did, and their walks now go on through " +
             std::to_string(child) + " to " + std::to_string(root);
  link.code = {kUnifyLink,
               "rootA = " + std::to_string(root) + " · rootB = " + std::to_string(child) +
                   (root == rootA ? "" : " (swapped)"),
               {}};
  story_.add(std::move(link));
}

void SessionPage::find(const UnionFind& before, int a, std::string_view command) {
  story_.beginChapter();
  UnionFind walker = quietCopy(before);
  story_.addWalk(walker, a, command);
}

void SessionPage::connected(const UnionFind& before, const UnionFind& after, int a, int b,
                            std::string_view command) {
  story_.beginChapter();
  UnionFind walker = quietCopy(before);
  const int rootA = story_.addWalk(walker, a, command, "find a: " + findOf(a), kConnectedFinds);
  const int rootB = story_.addWalk(walker, b, command, "find b: " + findOf(b), kConnectedFinds);
  const UnionFind& asked = after;
  const bool connected = rootA == rootB;
  Frame frame;
  frame.state = story_.stateOf(asked);
  frame.operation = command;
  frame.phase = "compare roots";
  frame.asked = {a, b};
  frame.counters = countersOf(asked);
  frame.step = connected ? "connected (root " + std::to_string(rootA) + ")"
                         : "not connected (roots " + std::to_string(rootA) + " and " +
                               std::to_string(rootB) + ")";
  frame.why = "Two nodes are in one group exactly when their walks end at the same root";
  frame.code = {kConnectedFinds,
                "getGroup(" + std::to_string(a) + ") = " + std::to_string(rootA) + " · getGroup(" +
                    std::to_string(b) + ") = " + std::to_string(rootB),
                {}};
  story_.add(std::move(frame));
}

void SessionPage::compress(const UnionFind& before, const UnionFind& after, int a,
                           std::string_view command) {
  story_.beginChapter();
  UnionFind forest = quietCopy(before);
  const int root = story_.addWalk(forest, a, command, "find the root: " + findOf(a));
  const UnionFind& compressed = after;
  // One frame for each entry that doCompress's loop repoints, in the order it goes up the path.
  UnionFind partly = quietCopy(forest);
  const std::string rootName = std::to_string(root);
  std::vector<int> changed;
  std::vector<int> was;
  for (int at = a; at != root;) {
    const int next = forest.parents[at];
    if (next != root) {
      partly.parents[at] = root;
      changed.push_back(at);
      was.push_back(next);
      Frame frame;
      frame.state = story_.stateOf(partly);
      frame.operation = command;
      frame.phase = "repoint the path";
      frame.current = at;
      frame.asked = {a};
      frame.changed = {at};
      frame.was = {next};
      frame.oldLinks = {{at, next}};
      frame.counters = countersOf(partly);
      frame.step = repointed(at, next, root);
      frame.why = std::to_string(at) +
                  " now points straight at its root, so a later find from it takes one step";
      frame.code = {kRepoint,
                    "a = " + std::to_string(at) + " · next = " + std::to_string(next) +
                        " · root = " + rootName,
                    kCompressCall};
      story_.add(std::move(frame));
    }
    at = next;
  }
  Frame frame;
  frame.state = story_.stateOf(compressed);
  frame.operation = command;
  frame.phase = "repoint the path";
  frame.current = root;
  frame.asked = {a};
  frame.changed = changedEntries(before, compressed);
  frame.was = oldParents(before, compressed, frame.changed);
  frame.oldLinks = oldLinksOf(before, frame.changed);
  frame.counters = countersOf(compressed);
  if (frame.changed.empty()) {
    frame.step = "nothing to repoint: the walk from " + std::to_string(a) + " is at most one step";
  } else {
    frame.step = "repointed " + listed(changed) + " at " + rootName + ": " +
                 repointings(changed, was, compressed, kMostNamedEntries);
    frame.why = "Every node on the path from " + std::to_string(a) +
                " now points straight at root " + rootName +
                "; the groups stay as they were, only the walks get shorter";
  }
  frame.code = {kRepointDone, "a = " + rootName + " · root = " + rootName, kCompressCall};
  story_.add(std::move(frame));
}

void SessionPage::compressAll(const UnionFind& before, const UnionFind& after,
                              std::string_view command) {
  story_.beginChapter();
  const UnionFind& forest = after;
  Frame frame;
  frame.state = story_.stateOf(forest);
  frame.operation = command;
  frame.changed = changedEntries(before, forest);
  frame.was = oldParents(before, forest, frame.changed);
  frame.oldLinks = oldLinksOf(before, frame.changed);
  frame.counters = countersOf(forest);
  frame.step =
      counted(static_cast<long long>(frame.changed.size()), "entry", "entries") + " changed";
  if (!frame.changed.empty()) {
    frame.step += ": " + repointings(frame.changed, frame.was, forest, kMostNamedEntries);
  }
  frame.why =
      "Every node now points straight at its root; the roots, and so the groups, stay "
      "as they were";
  frame.code = {kFlattenEach, "n = " + std::to_string(before.N), kCompressAllCall};
  story_.add(std::move(frame));
}

void SessionPage::tableChanged(const UnionFind& before, const UnionFind& after,
                               std::string_view command, std::string_view step) {
  story_.beginChapter();
  std::vector<int> changed = changedEntries(before, after);
  Frame frame;
  frame.state = story_.stateOf(after);
  frame.operation = command;
  frame.step = step.empty() ? counted(static_cast<long long>(changed.size()), "entry", "entries") +
                                  " changed"
                            : std::string(step);
  frame.was = oldParents(before, after, changed);
  frame.changed = std::move(changed);
  frame.counters = countersOf(after);
  story_.add(std::move(frame));
}

void SessionPage::query(const UnionFind& now, std::string_view command, std::string_view result) {
  story_.beginChapter();
  story_.addFrame(now, command, result);
}

void SessionPage::write(std::ostream& out, std::string_view title) const {
  writePage(out, title, story_);
}

}  // namespace unionfind::page
