#include "page/session_page.hpp"

#include <algorithm>
#include <iterator>
#include <numeric>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/counted.hpp"
#include "page/page.hpp"

namespace unionfind::page {

using common::counted;

namespace {

using drawing::OldLink;
using drawing::Record;

// The table as the command found it: `after`'s, with the entries that the record says the
// command changed set back, the last change first. O(N).
std::vector<int> tableBefore(const Record& record, const UnionFind& after) {
  std::vector<int> table(after.parents.get(), after.parents.get() + after.N);
  for (auto entry = record.entries.rbegin(); entry != record.entries.rend(); ++entry) {
    table[static_cast<std::size_t>(entry->node)] = entry->parent;
  }
  return table;
}

// Begins a command's chapter of `story`, and gives the table as the command found it. O(N).
std::vector<int> beginCommand(Story& story, const Record& record, const UnionFind& after) {
  story.beginChapter();
  return tableBefore(record, after);
}

// The counters as the command found them, `before` its table: its walks' steps and its
// `compares` not yet counted. O(N).
Counters countersBefore(std::span<const int> before, const UnionFind& after, const Record& record,
                        int compares) {
  return countersOf(before, after.getParentCount - record.steps(), after.compareCount - compares);
}

// The record's entries in increasing node order. O(entries log entries).
std::vector<OldLink> byNode(const Record& record) {
  std::vector<OldLink> entries = record.entries;
  drawing::sortByNode(entries);
  return entries;
}

// One field of each of `entries`, their nodes or their old parents. O(entries).
std::vector<int> each(const std::vector<OldLink>& entries, int OldLink::*field) {
  std::vector<int> values;
  values.reserve(entries.size());
  for (const OldLink& entry : entries) {
    values.push_back(entry.*field);
  }
  return values;
}

// "parents[12]: 14 → 0"
std::string repointed(int x, int was, int now) {
  return "parents[" + std::to_string(x) + "]: " + std::to_string(was) + " → " + std::to_string(now);
}

// "parents[2]: 1 → 0, parents[5]: 4 → 3" for the first `most` entries, then ", … and 6 more".
// O(min(entries, most)).
std::string repointings(const std::vector<OldLink>& entries, const UnionFind& after,
                        std::size_t most) {
  std::string text;
  for (std::size_t i = 0; i < entries.size() && i < most; ++i) {
    text += i == 0 ? "" : ", ";
    text += repointed(entries[i].node, entries[i].parent, after.parents[entries[i].node]);
  }
  if (entries.size() > most) {
    text += ", … and " + std::to_string(entries.size() - most) + " more";
  }
  return text;
}

// "3 entries changed: parents[2]: 1 → 0, ...", or "no entry changed". O(min(entries, most)).
std::string changedEntries(const std::vector<OldLink>& entries, const UnionFind& after,
                           std::size_t most) {
  if (entries.empty()) {
    return "no entry changed";
  }
  return counted(static_cast<long long>(entries.size()), "entry", "entries") +
         " changed: " + repointings(entries, after, most);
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
constexpr SourceLine kUnifyRank{"unify", "orderByRank(rootA, rootB);"};
constexpr SourceLine kUnifyNoRule{"unify", "case UnionRule::none:"};
constexpr SourceLine kUnifyLink{"unify", "parents.get()[rootB] = rootA;"};
constexpr SourceLine kConnectedFinds{"isConnected", "return getGroup(a) == getGroup(b);"};
constexpr SourceLine kCompressCall{"doCompress", "pointPathAt(parents.get(), a, root);"};
constexpr SourceLine kRepoint{"pointPathAt", "table[a] = root;"};
constexpr SourceLine kRepointDone{"pointPathAt", "while (a != root)"};
constexpr SourceLine kCompressAllCall{"compressAll", "flatten(parents.get(), N);"};
constexpr SourceLine kFlattenEach{"flatten", "pointPathAt(table, x, rootIn(table, x));"};
constexpr SourceLine kCompressRuleCall{"compressToRoot", "pointPathAt(parent, a, thisNode);"};

// Makes `frame` the step of a compression that points entry.node, a node of the path, straight
// at `root`, at pointPathAt's line called from `caller`: the entry changed with its old link,
// the step, why, and the line's values. O(1).
void pointedAtRoot(Frame& frame, const OldLink& entry, int root, const SourceLine& caller) {
  const int at = entry.node;
  frame.marks.changed = {at};
  frame.was = {entry.parent};
  frame.marks.oldLinks = {entry};
  frame.step = repointed(at, entry.parent, root);
  frame.why = std::to_string(at) +
              " now points straight at its root, so a later find from it takes one step";
  frame.code = {kRepoint,
                "a = " + std::to_string(at) + " · next = " + std::to_string(entry.parent) +
                    " · root = " + std::to_string(root),
                caller};
}

// "rootA = 3 · rootB = 5", the values of unify's two roots, named nameA and nameB. O(1).
std::string rootsOf(const std::string& nameA, const std::string& nameB) {
  return "rootA = " + nameA + " · rootB = " + nameB;
}

// The line and values of unify's choice between the roots nameA and nameB by `measure` ("size"
// or "rank"), whose values there are valueA and valueB, and the question it asks. O(1).
void weighRoots(Frame& frame, const SourceLine& line, const std::string& measure,
                const std::string& nameA, int valueA, const std::string& nameB, int valueB) {
  frame.code = {line,
                rootsOf(nameA, nameB) + " · " + measure + "[" + nameA +
                    "] = " + std::to_string(valueA) + " · " + measure + "[" + nameB +
                    "] = " + std::to_string(valueB),
                {}};
  frame.question = "Roots " + nameA + " (" + measure + " " + std::to_string(valueA) + ") and " +
                   nameB + " (" + measure + " " + std::to_string(valueB) +
                   ") differ. Which of them becomes the parent of the other?";
}

// "size[3] = 2 and size[5] = 4: ", the values of the two roots that unify weighs by
// `measure`. O(1).
std::string measuresOf(const std::string& measure, const std::string& nameA, int valueA,
                       const std::string& nameB, int valueB) {
  return measure + "[" + nameA + "] = " + std::to_string(valueA) + " and " + measure + "[" + nameB +
         "] = " + std::to_string(valueB) + ": ";
}

// "2 < 4" for two values that differ, the smaller first. O(1).
std::string lessOf(int valueA, int valueB) {
  return std::to_string(std::min(valueA, valueB)) + " < " +
         std::to_string(std::max(valueA, valueB));
}

// How unify chooses between two roots by a measure ("size" or "rank"): the line it does it at,
// what the step says after "2 < 4" when the values differ, and why on a tie and otherwise.
struct Weighing {
  std::string_view measure;
  const SourceLine& line;
  std::string_view unequal;
  std::string_view whyTied;
  std::string_view whyUnequal;
};

constexpr Weighing kBySize{
    "size", kUnifyCompare, ", so the smaller tree goes under the larger",
    "On a tie either way keeps the trees shallow; unify swaps the roots only when a's "
    "group is the smaller, so b's root goes under a's",
    "Union by size: a node gets one step deeper only when its tree goes under one at least "
    "as large, so its tree at least doubles each time and no walk is longer than log2 N"};

constexpr std::string_view kWhyRank =
    "Union by rank: a rank grows only when two trees of equal rank meet, so a tree of rank r "
    "has at least 2^r nodes and no walk is longer than log2 N";
constexpr Weighing kByRank{"rank", kUnifyRank, ", so the lower rank goes under the higher",
                           kWhyRank, kWhyRank};

// The frame of unify's choice by w's measure between two roots, named nameA and nameB, whose
// values are valueA and valueB: its phase, step, why, line and values, and the question. On a
// tie the step says `tied` after the values; `outcome` names the link made. O(1).
void compareRoots(Frame& frame, const Weighing& w, const std::string& nameA, int valueA,
                  const std::string& nameB, int valueB, const std::string& tied,
                  const std::string& outcome) {
  const std::string measure(w.measure);
  frame.phase = "compare " + measure + "s";
  frame.step = measuresOf(measure, nameA, valueA, nameB, valueB) +
               (valueA == valueB ? tied : lessOf(valueA, valueB) + std::string(w.unequal)) +
               outcome;
  frame.why = valueA == valueB ? w.whyTied : w.whyUnequal;
  weighRoots(frame, w.line, measure, nameA, valueA, nameB, valueB);
}

// The frame of unify's link of b's root under a's with no union rule, named nameA and nameB:
// its phase, step, why, line and values, and the question; `outcome` names the link made. O(1).
void linkAsAsked(Frame& frame, const std::string& nameA, const std::string& nameB,
                 const std::string& outcome) {
  frame.phase = "link as asked";
  frame.step = "no union rule: b's root goes under a's, whatever the sizes" + outcome;
  frame.why =
      "Without a rule a tree can grow one level deeper with each unify, up to a chain of all N "
      "nodes";
  frame.code = {kUnifyNoRule, rootsOf(nameA, nameB), {}};
  frame.question = "Roots " + nameA + " and " + nameB +
                   " differ. Which of them becomes the parent of the other?";
}

// Marks the `entries`, in increasing node order, as changed in `frame`, with their old parents,
// and their old links too when `oldLinksShown`. O(entries).
void markChanged(Frame& frame, const std::vector<OldLink>& entries, bool oldLinksShown) {
  frame.marks.changed = each(entries, &OldLink::node);
  frame.was = each(entries, &OldLink::parent);
  if (oldLinksShown) {
    frame.marks.oldLinks = entries;
  }
}

// At most this many repointed entries are named in a frame's text; the table shows them all.
constexpr std::size_t kMostNamedEntries = 8;

// Needs a frame's count of repointed entries; gives how many of them its text names: as many as
// a picture draws old links of where there are more than that, since the picture leaves them
// out (the table holds them all), else at most kMostNamedEntries. O(1).
std::size_t namedEntries(std::size_t entries) {
  return entries > drawing::kMostOldLinksDrawn ? drawing::kMostOldLinksDrawn : kMostNamedEntries;
}

// Why a change of the table by other means than the structure's operations changed what it
// did; `newForest` when the table is one of another node count.
std::string whyOf(SessionPage::TableChange change, bool newForest) {
  switch (change) {
    case SessionPage::TableChange::kRandom:
      return "Each node but the last gets a random parent from itself up, as unionfind links "
             "its nodes, and the last stays a root, so the table is a forest; then the groups "
             "are counted again";
    case SessionPage::TableChange::kUndo:
      return "Undo takes back the last change to the table: each entry it changed names its "
             "parent from before again, and the number of groups is what it was";
    case SessionPage::TableChange::kReplaced:
      return newForest ? "A forest of another node count takes the place of the last one"
                       : "A table of the same node count takes the place of the last one; the "
                         "entries that differ are marked";
  }
  return "";
}

}  // namespace

Counters SessionPage::addFind(const Record& record, std::size_t walk, std::vector<int>& table,
                              std::size_t& next, Counters counters, std::string_view command,
                              std::string_view phase, SourceLine caller) {
  const std::span<const int> path = record.walkPath(walk);
  switch (record.findRule) {
    case FindRule::walk:
      return story_.addWalk(path, story_.stateOf(table), counters, command, phase, caller);
    case FindRule::halve:
    case FindRule::split:
      return story_.addRepointingWalk(record.findRule, path, table, record.entries, next, counters,
                                      command, phase, caller);
    case FindRule::compress:
      break;
  }
  // The walk to the root, then one frame for each entry of the path that is repointed at it.
  counters = story_.addWalk(path, story_.stateOf(table), counters, command, phase, caller,
                            "compressToRoot");
  const int root = path.back();
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    const int at = path[i];
    if (next == record.entries.size() || record.entries[next].node != at) {
      continue;  // pointing at the root already
    }
    const OldLink& entry = record.entries[next++];
    table[static_cast<std::size_t>(at)] = root;
    Frame frame = frameOf(story_.stateOf(table), command, phase, at,
                          {{path.front(), static_cast<long long>(path.size()) - 1}});
    pointedAtRoot(frame, entry, root, kCompressRuleCall);
    frame.step += ": path compression";
    frame.counters = counters;
    frame.counters.groups = countersOf(table, 0, 0).groups;
    story_.add(std::move(frame));
  }
  return counters;
}

SessionPage::SessionPage(const UnionFind& start) : story_("command") {
  story_.addFrame(
      start, "the start",
      counted(start.N, "node", "nodes") + " in " + counted(start.countGroups(), "group", "groups"));
}

void SessionPage::unify(const Record& record, const UnionFind& after, int a, int b,
                        std::string_view command) {
  std::vector<int> partly = beginCommand(story_, record, after);
  std::size_t next = 0;  // the next of the record's entries to show
  Counters counters = countersBefore(partly, after, record, 0);
  counters =
      addFind(record, 0, partly, next, counters, command, "find a: " + findOf(a), kUnifyFindA);
  counters =
      addFind(record, 1, partly, next, counters, command, "find b: " + findOf(b), kUnifyFindB);
  const int state = story_.stateOf(partly);
  const int rootA = record.walkPath(0).back();
  const int rootB = record.walkPath(1).back();
  const std::string nameA = std::to_string(rootA);
  const std::string nameB = std::to_string(rootB);
  Frame frame = frameOf(state, command, "", -1, record.walks);
  frame.counters = counters;
  if (!record.marks.newLink) {
    frame.phase = "compare roots";
    frame.current = rootA;
    frame.step = std::to_string(a) + " and " + std::to_string(b) +
                 " are already in one group (root " + nameA + "): nothing changes";
    frame.why = findOf(a) + " and " + findOf(b) + " end at the same root, so unify returns it";
    frame.code = {kUnifySameRoot, rootsOf(nameA, nameB), {}};
    frame.counters = countersOf(after);
    story_.add(std::move(frame));
    return;
  }
  const drawing::NewLink& made = *record.marks.newLink;
  const int root = made.parent;
  const int child = made.child;
  const std::string outcome =
      ", root " + std::to_string(child) + " under root " + std::to_string(root);
  switch (record.unionRule) {
    case UnionRule::size:
      compareRoots(frame, kBySize, nameA, record.comparison->sizeA, nameB, record.comparison->sizeB,
                   "equal sizes, so b's root goes under a's", outcome);
      break;
    case UnionRule::rank:
      compareRoots(frame, kByRank, nameA, record.comparison->rankA, nameB, record.comparison->rankB,
                   "equal ranks, so b's root goes under a's, and rank[" + nameA + "] grows to " +
                       std::to_string(record.comparison->rankA + 1),
                   outcome);
      break;
    case UnionRule::none:
      linkAsAsked(frame, nameA, nameB, outcome);
      break;
  }
  frame.answer = root;
  story_.add(frame);

  Frame link = frameOf(story_.stateOf(after), command, "link", root, record.walks);
  // The new link is the only entry that changes: the root `child`, its own parent before.
  link.marks.newLink = made;
  link.counters = countersOf(after);
  link.step = "root " + std::to_string(child) + " (size " + std::to_string(made.childSize) +
              ") goes under root " + std::to_string(root) + " (size " +
              std::to_string(made.parentSize) + "): parents[" + std::to_string(child) +
              "] = " + std::to_string(root) + ", size " + std::to_string(after.groupSize[root]) +
              "; " + counted(after.groupCount, "group", "groups");
  link.why = "Only the root's entry changes: the nodes below " + std::to_string(child) +
             " still point where they did, and their walks now go on through " +
             std::to_string(child) + " to " + std::to_string(root);
  link.code = {kUnifyLink,
               "rootA = " + std::to_string(root) + " · rootB = " + std::to_string(child) +
                   (root == rootA ? "" : " (swapped)"),
               {}};
  story_.add(std::move(link));
}

void SessionPage::find(const Record& record, const UnionFind& after, std::string_view command) {
  std::vector<int> partly = beginCommand(story_, record, after);
  std::size_t next = 0;
  addFind(record, 0, partly, next, countersBefore(partly, after, record, 0), command);
}

void SessionPage::connected(const Record& record, const UnionFind& after,
                            std::string_view command) {
  std::vector<int> partly = beginCommand(story_, record, after);
  std::size_t next = 0;
  const int a = record.walks[0].from;
  const int b = record.walks[1].from;
  Counters counters = countersBefore(partly, after, record, 1);
  counters =
      addFind(record, 0, partly, next, counters, command, "find a: " + findOf(a), kConnectedFinds);
  addFind(record, 1, partly, next, counters, command, "find b: " + findOf(b), kConnectedFinds);
  const int rootA = record.walkPath(0).back();
  const int rootB = record.walkPath(1).back();
  const bool connected = rootA == rootB;
  Frame frame = frameOf(story_.stateOf(after), command, "compare roots", -1, record.walks);
  frame.counters = countersOf(after);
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

void SessionPage::compress(const Record& record, const UnionFind& after, std::string_view command) {
  std::vector<int> partly = beginCommand(story_, record, after);
  const int a = record.walks[0].from;
  const Counters counters = story_.addWalk(record.walkPath(0), story_.stateOf(partly),
                                           countersBefore(partly, after, record, 0), command,
                                           "find the root: " + findOf(a));
  const int root = record.walkPath(0).back();
  const std::string rootName = std::to_string(root);
  // One frame for each entry that doCompress's loop repoints, in the order it goes up the path;
  // the last of them ends the command when it is the only one.
  const bool one = record.entries.size() == 1;
  std::vector<int> changed;
  for (const OldLink& entry : record.entries) {
    const int at = entry.node;
    partly[static_cast<std::size_t>(at)] = root;
    changed.push_back(at);
    Frame frame = frameOf(story_.stateOf(partly), command, "repoint the path", at, record.walks);
    pointedAtRoot(frame, entry, root, kCompressCall);
    frame.counters = one ? countersOf(after) : counters;
    story_.add(std::move(frame));
  }
  if (one) {
    return;
  }
  const std::vector<OldLink> entries = byNode(record);
  Frame frame = frameOf(story_.stateOf(after), command, "repoint the path", root, record.walks);
  markChanged(frame, entries, true);
  frame.counters = countersOf(after);
  if (frame.marks.changed.empty()) {
    frame.step = "nothing to repoint: the walk from " + std::to_string(a) + " is at most one step";
  } else {
    frame.step = "repointed " + listed(changed) + " at " + rootName + ": " +
                 repointings(record.entries, after, namedEntries(record.entries.size()));
    frame.why = "Every node on the path from " + std::to_string(a) +
                " now points straight at root " + rootName +
                "; the groups stay as they were, only the walks get shorter";
  }
  frame.code = {kRepointDone, "a = " + rootName + " · root = " + rootName, kCompressCall};
  story_.add(std::move(frame));
}

void SessionPage::compressAll(const Record& record, const UnionFind& after,
                              std::string_view command) {
  story_.beginChapter();
  const std::vector<OldLink> entries = byNode(record);
  Frame frame = frameOf(story_.stateOf(after), command, "", -1, record.walks);
  markChanged(frame, entries, true);
  frame.counters = countersOf(after);
  frame.step = counted(static_cast<long long>(entries.size()), "entry", "entries") + " changed";
  if (!entries.empty()) {
    frame.step += ": " + repointings(entries, after, namedEntries(entries.size()));
  }
  frame.why =
      "Every node now points straight at its root; the roots, and so the groups, stay "
      "as they were";
  frame.code = {kFlattenEach, "n = " + std::to_string(after.N), kCompressAllCall};
  story_.add(std::move(frame));
}

void SessionPage::tableChanged(const Record& record, const UnionFind& after, TableChange change,
                               std::string_view command, std::string_view step) {
  story_.beginChapter();
  Frame frame;
  std::string changes;
  if (record.newForest) {
    frame.marks.changed.resize(static_cast<std::size_t>(after.N));
    std::iota(frame.marks.changed.begin(), frame.marks.changed.end(), 0);
    changes = "every entry is new";
  } else {
    const std::vector<OldLink> entries = byNode(record);
    markChanged(frame, entries, false);
    changes = changedEntries(entries, after, namedEntries(entries.size()));
    // Undo shows the links it took back; an entry that was a root has none.
    if (change == TableChange::kUndo) {
      std::copy_if(entries.begin(), entries.end(), std::back_inserter(frame.marks.oldLinks),
                   [](const OldLink& entry) { return entry.node != entry.parent; });
    }
  }
  frame.state = story_.stateOf(after);
  frame.operation = command;
  frame.step = step.empty() ? changes : std::string(step) + " · " + changes;
  frame.why = whyOf(change, record.newForest);
  frame.counters = countersOf(after);
  story_.add(std::move(frame));
}

void SessionPage::query(const UnionFind& now, std::string_view command, std::string_view result,
                        const Record* asked) {
  story_.beginChapter();
  Frame frame = frameOf(story_.stateOf(now), command, "", -1, {});
  if (asked != nullptr) {
    // The walk from the node asked, its links walked up to the root.
    frame.marks.walks = asked->walks;
    const std::span<const int> path = asked->walkPath(0);
    frame.walked.assign(path.begin(), path.end() - 1);
  }
  frame.step = result;
  frame.counters = countersOf(now);
  story_.add(std::move(frame));
}

void SessionPage::write(std::ostream& out, std::string_view title) const {
  writePage(out, title, story_);
}

}  // namespace unionfind::page
