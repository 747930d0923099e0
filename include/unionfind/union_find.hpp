#pragma once
// UnionFind: a disjoint-set forest over the nodes 0 to N-1.
//
// The nodes are split into groups (connected components). Each group is a tree in which every
// node names a parent; the one node that is its own parent is the group's root, and the root is
// the group's id. `getGroup(x)` walks from x along parent links and returns x's root.
//
// Invariant (the forest): following parents from any node reaches a root in finitely many
// steps, and a root's entry names the root itself. Every operation here keeps it; code that
// writes `parents` directly must keep it too.
//
//   UnionFind forest(5);       // prints "UnionFind constructor: Creating 5 nodes "
//   forest.unify(0, 1);        // {0, 1} {2} {3} {4}
//   forest.unify(1, 2);        // {0, 1, 2} {3} {4}
//   forest.merge(0, 2);        // false: 0 and 2 were already in one group
//   forest.getGroup(2);        // 0, the root of {0, 1, 2}
//   forest.isConnected(2, 3);  // false
//   forest.sizeOf(1);          // 3
//   forest.groups();           // {{0, {0, 1, 2}}, {3, {3}}, {4, {4}}}
//   forest.printGroups();      // "printGroups(group#:node#s): 0:0 1 2, 3:3, 4:4, "
//   UnionFind silent(5, UnionFind::quiet);  // writes nothing
//
// The rules. How getGroup finds a root and how unify links two roots are chosen with setRules:
//   FindRule::walk      (the default) walk the parent links; the table does not change
//   FindRule::compress  walk to the root, then point every node of the path at it
//   FindRule::halve     point each node of the path at its grandparent and go on from there
//   FindRule::split     point each node of the path at its grandparent and go on to its parent
//   UnionRule::size     (the default) the smaller group's root goes under the larger's; on a
//                       tie b's root goes under a's
//   UnionRule::rank     the root of lower rank goes under the other's; on a tie b's root goes
//                       under a's and a's rank grows by one
//   UnionRule::none     b's root goes under a's, always
// Sizes are kept under every union rule. For speed, choose FindRule::halve with UnionRule::size;
// the walk is for counting the steps of a forest that stays as it was built.
//
// The class is unionfind::UnionFind; the global name UnionFind is an alias of it, left out
// when UNIONFIND_NO_GLOBAL_ALIAS is defined before the header is included.
//
// The structure writes its lines to one stream (std::cout unless another is given), each
// ending in '\n'; flushing is left to the stream's owner. Copies are deep: a copy owns tables
// of its own. A default-constructed or moved-from structure is empty (N 0, no tables) and safe
// to use. Depth below means the number of parent steps from a node to its root; with unify
// alone no tree is deeper than log2 N.
//
// What is checked. Node arguments are not: they must lie in 0 to N-1, and only assert checks
// it, so a Release build reads outside the table for any other value. These calls are the fast
// path, as std::vector::operator[] is; checkedNode(a) is the way in for a caller that cannot
// promise the range, as std::vector::at is. The constructors refuse a negative count
// (std::bad_alloc), and doCompress refuses a root that is not the node's root
// (std::invalid_argument), since it walks to the root anyway. `parents`, when written
// directly, must stay a forest; that is not checked.
//
// Watching it work. An observer (UnionFind::Observer), when one is set in `observer`, is told
// of each parent step of getGroup and the root it finds, the sizes unify compares and the link
// it makes, and each entry that doCompress, compressAll or a find rule repoints, with its old
// parent, before the entry changes. With none set (the default) nothing is reported and nothing is
// paid for it but one test per call.
//
// The counters and const: getGroup adds its steps to getParentCount, and isConnected its calls
// to compareCount, so they, and unify, which finds roots with getGroup, change the structure and
// are not const. The queries that are const (rootOf, sizeOf, groupOf, groups, countGroups, the
// listings) count nothing and write no trace: a `const UnionFind&` answers them, and readers
// that share one structure do not race.

// The structure is written in C++20 (concepts, requires, defaulted comparisons); an older
// language mode is refused here with a message that says so, before anything needs it.
#if defined(_MSVC_LANG) ? _MSVC_LANG < 202002L : __cplusplus < 202002L
#error "unionfind/union_find.hpp needs C++20 or later (for example -std=c++20 or /std:c++20)"
#else

#include <algorithm>
#include <cassert>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <memory>
#include <new>
#include <numeric>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text_chunk.hpp"

namespace unionfind {

// How getGroup finds a root; see the rules above.
enum class FindRule { walk, compress, halve, split };

// How unify links two roots; see the rules above.
enum class UnionRule { size, rank, none };

class UnionFind {
 public:
  // What the structure reports as it works, to the observer set in `observer`. Each report
  // comes before the change it tells of, so an observer that throws leaves the table as its
  // reports say. The defaults do nothing.
  class Observer {
   public:
    virtual ~Observer() = default;
    // getGroup steps from `node` to its parent `parent`; one report per move of the walk.
    virtual void stepped(int /*node*/, int /*parent*/) {}
    // getGroup(a) found `root` after `steps` steps.
    virtual void found(int /*a*/, int /*root*/, std::int64_t /*steps*/) {}
    // unify is about to link a's root and b's root, two different roots, of these sizes
    // (under every union rule).
    virtual void compared(int /*rootA*/, int /*sizeA*/, int /*rootB*/, int /*sizeB*/) {}
    // unify puts the root `child` under the root `parent`.
    virtual void linked(int /*child*/, int /*parent*/) {}
    // `node`, whose parent is `oldParent`, is pointed at `newParent`: its root, by doCompress,
    // compressAll or FindRule::compress, or its grandparent, by FindRule::halve or split.
    virtual void repointed(int /*node*/, int /*oldParent*/, int /*newParent*/) {}
  };

  int N;                             // number of nodes
  std::unique_ptr<int[]> parents;    // parents[x] = parent of x; parents[x] == x for a root
  std::unique_ptr<int[]> groupSize;  // groupSize[r] = size of r's group, for a root r
  std::unique_ptr<int[]> groupRank;  // groupRank[r] = rank of a root r; a table only under
                                     // UnionRule::rank
  int groupCount;                    // number of groups
  bool debug;                        // when set, getGroup writes a trace line
  std::int64_t compareCount = 0;     // isConnected calls since construction
  std::int64_t getParentCount = 0;   // parent steps taken by getGroup since construction
  std::ostream* out;                 // where the structure writes its lines
  Observer* observer = nullptr;      // told what the operations do; none when null

  // groupSize, groupRank and groupCount are kept by unify only. After `parents` is written directly
  // they keep their old values; countGroups() counts the roots of the table as it stands.

  // --- Construction -----------------------------------------------------------------------

  // An empty forest: N 0, no tables, debug off; it writes nothing, and its listings (of no
  // nodes) go to std::cout. So a structure can be a default member or fill a std::vector before
  // it is assigned. O(1).
  UnionFind() noexcept : N(0), groupCount(0), debug(false), out(&std::cout) {}

  // n single-node groups; writes the creation line. O(n). Throws std::bad_alloc when the
  // tables cannot be allocated (a negative n included), before anything is written.
  explicit UnionFind(int n, bool _debug = false, std::ostream& output = std::cout)
      : UnionFind(Unfilled{}, n, _debug, output) {
    writeCreationLine();
    fillSingletons();
  }

  // The tag that asks for a quiet construction.
  struct Quiet {
    explicit Quiet() = default;
  };
  static constexpr Quiet quiet{};

  // As above with debug off, but without the creation line: nothing is written until a
  // listing is asked for, which goes to `output`. O(n). Throws as the constructor above.
  UnionFind(int n, Quiet /*unused*/, std::ostream& output = std::cout)
      : UnionFind(Unfilled{}, n, false, output) {
    fillSingletons();
  }

  // As the first constructor, but the parents are written by `link(parents, n)` instead of the
  // identity, for a caller that would overwrite the whole table anyway: `link` must write all n
  // entries as a forest. It runs after the creation line is written. O(n) plus link's cost.
  template <typename Link>
  requires std::invocable<Link&, int*, int> UnionFind(int n, bool _debug, std::ostream& output,
                                                      Link link)
      : UnionFind(Unfilled{}, n, _debug, output) {
    writeCreationLine();
    link(parents.get(), n);
    std::fill_n(groupSize.get(), n, 1);
  }

  // A copy owns tables of its own, equal to the source's, follows the same rules and writes to
  // the same stream; it has no observer. Writes nothing. O(N).
  UnionFind(const UnionFind& other)
      : N(other.N),
        parents(copyOf(other.parents.get(), other.N)),
        groupSize(copyOf(other.groupSize.get(), other.N)),
        groupRank(copyOf(other.groupRank.get(), other.N)),
        groupCount(other.groupCount),
        debug(other.debug),
        compareCount(other.compareCount),
        getParentCount(other.getParentCount),
        out(other.out),
        findRule_(other.findRule_),
        unionRule_(other.unionRule_) {}

  // Takes the source's tables, rules and observer, and leaves the source a valid empty
  // structure: N and groupCount 0, no tables, counters 0, no observer, its rules kept. Every
  // operation stays safe on it. O(1).
  UnionFind(UnionFind&& other) noexcept
      : N(std::exchange(other.N, 0)),
        parents(std::move(other.parents)),
        groupSize(std::move(other.groupSize)),
        groupRank(std::move(other.groupRank)),
        groupCount(std::exchange(other.groupCount, 0)),
        debug(other.debug),
        compareCount(std::exchange(other.compareCount, 0)),
        getParentCount(std::exchange(other.getParentCount, 0)),
        out(other.out),
        observer(std::exchange(other.observer, nullptr)),
        findRule_(other.findRule_),
        unionRule_(other.unionRule_) {}

  // Copy and move assignment: `other` is made by the copy or the move constructor above, then
  // swapped in. O(N) for a copy, O(1) for a move.
  UnionFind& operator=(UnionFind other) noexcept {
    swap(other);
    return *this;
  }

  ~UnionFind() = default;

  // Exchanges every field with `other`. O(1).
  void swap(UnionFind& other) noexcept {
    std::swap(N, other.N);
    std::swap(parents, other.parents);
    std::swap(groupSize, other.groupSize);
    std::swap(groupRank, other.groupRank);
    std::swap(groupCount, other.groupCount);
    std::swap(debug, other.debug);
    std::swap(compareCount, other.compareCount);
    std::swap(getParentCount, other.getParentCount);
    std::swap(out, other.out);
    std::swap(observer, other.observer);
    std::swap(findRule_, other.findRule_);
    std::swap(unionRule_, other.unionRule_);
  }

  // --- Rules ------------------------------------------------------------------------------

  // Chooses how getGroup finds and how unify links from now on. Choosing UnionRule::rank when
  // another union rule was in force sets each root's rank to the height of its tree (O(N) time,
  // 4 bytes a node more for the ranks and 4 of scratch); leaving it frees the ranks. O(1)
  // otherwise.
  void setRules(FindRule find, UnionRule join) {
    findRule_ = find;
    if (join == UnionRule::rank && unionRule_ != UnionRule::rank) {
      groupRank = newTable(N);
      rankByHeight(parents.get(), groupRank.get(), N);
    } else if (join != UnionRule::rank) {
      groupRank.reset();
    }
    unionRule_ = join;
  }

  FindRule findRule() const { return findRule_; }
  UnionRule unionRule() const { return unionRule_; }

  // --- Queries ----------------------------------------------------------------------------

  // The root of a's group, found by the find rule: the walk (the default) never changes the
  // table; compress, halve and split repoint nodes of the path, and keep the roots. Adds the
  // moves of the walk from node to node to getParentCount. Needs 0 <= a < N. O(depth of a).
  int getGroup(int a) {
    assert(0 <= a && a < N);
    if (onFastPathInOneBranch()) {
      return counted(halveToRoot(parents.get(), a));
    }
    if (debug || observer != nullptr || findRule_ != FindRule::walk) {
      return counted(findByRules(parents.get(), a, findRule_, observer, debug ? out : nullptr));
    }
    const int* parent = parents.get();
    int thisNode = a;
    while (parent[thisNode] != thisNode) {
      ++getParentCount;
      thisNode = parent[thisNode];
    }
    return thisNode;
  }

  // Whether a and b are in one group; adds one to compareCount. Its two finds are getGroup's,
  // counted and traced as such. Needs nodes in range. O(depth of a + depth of b).
  bool isConnected(int a, int b) {
    ++compareCount;
    if (onFastPath()) {
      return counted(halveToRoot(parents.get(), a)) == counted(halveToRoot(parents.get(), b));
    }
    return getGroup(a) == getGroup(b);
  }

  // a itself when it is a node (0 <= a < N), for callers that cannot promise the range, as
  // std::vector::at is; throws std::out_of_range otherwise. O(1).
  //   forest.getGroup(forest.checkedNode(a));
  int checkedNode(long long a) const {
    if (a < 0 || a >= N) {
      throw std::out_of_range("UnionFind: node " + std::to_string(a) + " is not in 0 to " +
                              std::to_string(N - 1));
    }
    return static_cast<int>(a);
  }

  // The root of a's group, as getGroup finds it, but neither counted nor traced. Needs
  // 0 <= a < N. O(depth of a).
  int rootOf(int a) const {
    assert(0 <= a && a < N);
    return rootIn(parents.get(), a);
  }

  // The number of nodes in a's group: groupSize at a's root. It holds while the table is
  // changed only through unify and compression, or after recountGroups(). Needs a in range.
  // O(depth of a).
  int sizeOf(int a) const { return groupSize[static_cast<std::size_t>(rootOf(a))]; }

  // One group as data: its root and its members in increasing order.
  struct Group {
    int root;
    std::vector<int> members;
    friend bool operator==(const Group&, const Group&) = default;
  };

  // a's group. Needs a in range. O(N) time, and 4 bytes a node of scratch memory.
  Group groupOf(int a) const {
    const std::vector<int> rootTable = roots();
    Group group{rootTable[static_cast<std::size_t>(a)], {}};
    for (int x = 0; x < N; ++x) {
      if (rootTable[static_cast<std::size_t>(x)] == group.root) {
        group.members.push_back(x);
      }
    }
    return group;
  }

  // Every group, in increasing root order. O(N) time; memory the groups and 8 bytes a node of
  // scratch.
  std::vector<Group> groups() const {
    const std::vector<int> rootTable = roots();
    std::vector<Group> all;
    std::vector<int> slotOf(static_cast<std::size_t>(N));  // slotOf[r]: r's place in `all`
    for (int x = 0; x < N; ++x) {
      if (rootTable[static_cast<std::size_t>(x)] == x) {
        slotOf[static_cast<std::size_t>(x)] = static_cast<int>(all.size());
        all.push_back({x, {}});
      }
    }
    for (int x = 0; x < N; ++x) {
      const int root = rootTable[static_cast<std::size_t>(x)];
      all[static_cast<std::size_t>(slotOf[static_cast<std::size_t>(root)])].members.push_back(x);
    }
    return all;
  }

  // The number of roots in the table as it stands. O(N).
  int countGroups() const {
    const int* parent = parents.get();
    int roots = 0;
    for (int x = 0; x < N; ++x) {
      roots += parent[x] == x ? 1 : 0;
    }
    return roots;
  }

  // --- Changes ----------------------------------------------------------------------------

  // Joins the groups of a and b and returns the joined group's root, linked by the union rule
  // (by size by default: the smaller group's root goes under the larger's; on a tie, b's root
  // goes under a's). No link is made when a and b are already in one group. Finds the roots
  // with getGroup. Needs nodes in range. O(depth of a + depth of b).
  int unify(int a, int b) { return onFastPath() ? unifyOnFastPath(a, b) : unifyByRules(a, b); }

  // As unify, but says whether it joined two groups: false when a and b were already in one.
  //   if (forest.merge(a, b)) { /* a new link */ }
  // Needs nodes in range. O(depth of a + depth of b).
  bool merge(int a, int b) {
    const int groupsBefore = groupCount;
    unify(a, b);  // lowers groupCount by one exactly when it links two roots
    return groupCount != groupsBefore;
  }

  // Points every node on the path from a to its root `root` directly at `root`; nothing else
  // changes. Throws std::invalid_argument, with nothing changed, when `root` is not a's root
  // (whatever its value): the walk to the root comes first and the repointing second. Needs
  // 0 <= a < N. O(depth of a).
  void doCompress(int a, int root) {
    assert(0 <= a && a < N);
    const int found = rootIn(parents.get(), a);
    if (found != root) {
      throw std::invalid_argument("UnionFind: doCompress(" + std::to_string(a) + ", " +
                                  std::to_string(root) + "): the root of " + std::to_string(a) +
                                  " is " + std::to_string(found));
    }
    if (observer != nullptr) {
      observedRepointing(parents.get(), a, root, *observer);
    } else {
      pointPathAt(parents.get(), a, root);
    }
  }

  // Points every node directly at its root; the roots stay the same. O(N).
  void compressAll() {
    if (observer == nullptr) {
      flatten(parents.get(), N);
      return;
    }
    for (int x = 0; x < N; ++x) {
      observedRepointing(parents.get(), x, rootIn(parents.get(), x), *observer);
    }
  }

  // Sets groupSize at every root and groupCount from the table as it stands, after `parents`
  // was written directly; other entries of groupSize become 1. Under UnionRule::rank each
  // root's rank becomes the height of its tree. O(N) time, 4 bytes a node of scratch memory.
  void recountGroups() {
    const std::vector<int> rootTable = roots();
    NeverStop never;
    countMembers(rootTable.data(), groupSize.get(), groupCount, never);
    if (groupRank != nullptr) {
      rankByHeight(parents.get(), groupRank.get(), rootTable.data(), N, never);
    }
  }

  // How many nodes the calls that take a stop question pass between two questions.
  static constexpr int kNodesBetweenStops = 1 << 16;

  // recountGroups() for a caller that may have to give up half-way (at a Ctrl-C, say): asks
  // `stop()` before every kNodesBetweenStops nodes of each pass and, once it answers true,
  // returns false with the structure as it was, its new counts in tables of their own; true
  // once they are in place. O(N) time, 8 bytes a node of scratch (16 under UnionRule::rank).
  //   if (!forest.recountGroups([&] { return cancelled.load(); })) { /* as it was */ }
  template <typename Stop>
  requires std::predicate<Stop&>
  bool recountGroups(Stop stop) {
    std::vector<int> rootTable(parents.get(), parents.get() + N);
    if (!flatten(rootTable.data(), N, stop)) {
      return false;
    }
    std::unique_ptr<int[]> sizes = newTable(N);
    int groups = 0;
    if (!countMembers(rootTable.data(), sizes.get(), groups, stop)) {
      return false;
    }
    if (groupRank != nullptr) {
      std::unique_ptr<int[]> ranks = newTable(N);
      if (!rankByHeight(parents.get(), ranks.get(), rootTable.data(), N, stop)) {
        return false;
      }
      groupRank = std::move(ranks);
    }
    groupSize = std::move(sizes);
    groupCount = groups;
    return true;
  }

  // --- Listings ---------------------------------------------------------------------------

  // Writes "printParents(node#:parent#): " and "x:parents[x], " for every node x. O(N).
  void printParents() const { printParents(*out); }

  // The same line, written to `to` instead of the structure's own stream. O(N).
  void printParents(std::ostream& to) const {
    const int* parent = parents.get();
    const int n = N;  // a local copy: the characters written could alias N, which then is reloaded
    TextChunk<kChunkSize> line(to);
    line << "printParents(node#:parent#): ";
    DecimalCounter node;  // x, kept in decimal
    for (int x = 0; x < n; ++x) {
      line.append(node, ':', parent[x], ", ");
      node.increment();
    }
    line << '\n';
  }

  // Writes "printGroups(group#:node#s): " and, for each root r in increasing order, r, ':',
  // the members of r's group in increasing order separated by spaces, and ", ". The table is
  // not changed. O(N) time and 12 bytes a node of scratch memory.
  void printGroups() const {
    NeverStop never;
    writeGroups(never);
  }

  // printGroups() for a caller that may have to give up half-way: asks `stop()` before every
  // kNodesBetweenStops nodes of each pass and, once it answers true, returns false, the line
  // written so far cut short without its '\n'; true once the line is written. O(N) time and
  // 12 bytes a node of scratch memory.
  template <typename Stop>
  requires std::predicate<Stop&>
  bool printGroups(Stop stop) const { return writeGroups(stop); }

 private:
  static constexpr std::size_t kChunkSize = std::size_t{64} * 1024;

  FindRule findRule_ = FindRule::walk;
  UnionRule unionRule_ = UnionRule::size;

  // What the constructors share: the fields set and the tables allocated, but not filled.
  struct Unfilled {};
  UnionFind(Unfilled /*unused*/, int n, bool _debug, std::ostream& output)
      : N(n),
        parents(newTable(n)),
        groupSize(newTable(n)),
        groupCount(n),
        debug(_debug),
        out(&output) {}

  void writeCreationLine() const { *out << "UnionFind constructor: Creating " << N << " nodes \n"; }

  // Every node its own root, in a group of one. O(N).
  void fillSingletons() {
    std::iota(parents.get(), parents.get() + N, 0);
    std::fill_n(groupSize.get(), N, 1);
  }

  // An uninitialised table of n entries. Throws std::bad_alloc when it cannot be allocated,
  // and for a negative n, which no allocation can meet. O(1).
  static std::unique_ptr<int[]> newTable(int n) {
    if (n < 0) {
      throw std::bad_array_new_length();
    }
    return std::unique_ptr<int[]>(new int[static_cast<std::size_t>(n)]);
  }

  // A new table holding table[0, n), or none when there is no table to copy. O(n).
  static std::unique_ptr<int[]> copyOf(const int* table, int n) {
    if (table == nullptr) {
      return nullptr;
    }
    std::unique_ptr<int[]> copy = newTable(n);
    std::copy_n(table, n, copy.get());
    return copy;
  }

  // The root of a in `table`. O(depth of a).
  static int rootIn(const int* table, int a) {
    while (table[a] != a) {
      a = table[a];
    }
    return a;
  }

  // The number of parent steps from a to its root in `table`. O(depth of a).
  static std::int64_t depthIn(const int* table, int a) {
    std::int64_t steps = 0;
    for (; table[a] != a; a = table[a]) {
      ++steps;
    }
    return steps;
  }

  // Points every node on the path from a to `root` in `table` at `root`. Needs root == the
  // root of a. O(depth of a).
  static void pointPathAt(int* table, int a, int root) {
    while (a != root) {
      int next = table[a];
      table[a] = root;
      a = next;
    }
  }

  // --- The finds --------------------------------------------------------------------------
  // Each find below is static and is given the table, never the structure, and returns the
  // root with the moves of its walk, which getGroup adds to getParentCount. So no call passes
  // the structure's address out of line, and a structure that is a local variable keeps its
  // fields in registers in the caller's loop, as a hand-written one does.

  // A root, and the moves of the walk from node to node that found it.
  struct Found {
    int root;
    std::int64_t moves;
  };

  // Adds a find's moves to getParentCount and returns its root. O(1).
  int counted(Found found) {
    getParentCount += found.moves;
    return found.root;
  }

  // getGroup with its trace line (written to `trace` when it is not null), its reports to
  // `observer` (when not null) or a find rule that repoints. Never inlined, so that getGroup,
  // which calls it off its two plain paths, stays small enough to be inlined itself. Needs
  // 0 <= a < N. O(depth of a).
  [[gnu::noinline]] static Found findByRules(int* parent, int a, FindRule rule, Observer* observer,
                                             std::ostream* trace) {
    if (trace != nullptr) {
      *trace << "Looking for group id (root) of node " << a << '\n';
    }
    if (observer != nullptr) {
      return rule == FindRule::walk ? observedWalk(parent, a, *observer)
                                    : observedRepointingFind(parent, a, rule, *observer);
    }
    switch (rule) {
      case FindRule::compress:
        return compressToRoot(parent, a);
      case FindRule::halve:
        return halveToRoot(parent, a);
      case FindRule::split:
        return splitToRoot(parent, a);
      case FindRule::walk:
        break;
    }
    return {rootIn(parent, a), depthIn(parent, a)};
  }

  // Walks from a to its root, then points the path at the root. O(depth of a).
  static Found compressToRoot(int* parent, int a) {
    int thisNode = a;
    std::int64_t moves = 0;
    while (parent[thisNode] != thisNode) {
      thisNode = parent[thisNode];
      ++moves;
    }
    pointPathAt(parent, a, thisNode);
    return {thisNode, moves};
  }

  // Path halving: each node of the path is pointed at its grandparent, and the walk goes on
  // from the grandparent, so it takes every other node of the path. O(depth of a).
  static Found halveToRoot(int* parent, int a) {
    int x = a;
    std::int64_t moves = 0;
    while (parent[x] != x) {
      parent[x] = parent[parent[x]];
      x = parent[x];
      ++moves;
    }
    return {x, moves};
  }

  // Path splitting: each node of the path is pointed at its grandparent, and the walk goes on
  // to the node's old parent, so it takes every node of the path. O(depth of a).
  static Found splitToRoot(int* parent, int a) {
    int x = a;
    std::int64_t moves = 0;
    while (parent[x] != x) {
      const int next = parent[x];
      parent[x] = parent[next];
      x = next;
      ++moves;
    }
    return {x, moves};
  }

  // getGroup's walk, each move and the root reported to `observer`. O(depth of a).
  static Found observedWalk(const int* parent, int a, Observer& observer) {
    int thisNode = a;
    std::int64_t steps = 0;
    while (parent[thisNode] != thisNode) {
      observer.stepped(thisNode, parent[thisNode]);
      ++steps;
      thisNode = parent[thisNode];
    }
    observer.found(a, thisNode, steps);
    return {thisNode, steps};
  }

  // A find under compress, halve or split, each move, each entry it changes and the root
  // reported to `observer`, each before it happens. O(depth of a).
  static Found observedRepointingFind(int* parent, int a, FindRule rule, Observer& observer) {
    int x = a;
    std::int64_t moves = 0;
    while (parent[x] != x) {
      const int next = parent[x];
      const int grandparent = parent[next];
      if (rule == FindRule::halve) {
        if (grandparent != next) {
          observer.repointed(x, next, grandparent);
          parent[x] = grandparent;
        }
        observer.stepped(x, grandparent);
        x = grandparent;
      } else {
        observer.stepped(x, next);
        if (rule == FindRule::split && grandparent != next) {
          observer.repointed(x, next, grandparent);
          parent[x] = grandparent;
        }
        x = next;
      }
      ++moves;
    }
    observer.found(a, x, moves);
    if (rule == FindRule::compress) {
      observedRepointing(parent, a, x, observer);
    }
    return {x, moves};
  }

  // pointPathAt on `table`, each entry it changes reported to `observer` first. Needs
  // root == the root of a. O(depth of a).
  static void observedRepointing(int* table, int a, int root, Observer& observer) {
    while (a != root) {
      const int next = table[a];
      if (next != root) {
        observer.repointed(a, next, root);
        table[a] = root;
      }
      a = next;
    }
  }

  // --- The links --------------------------------------------------------------------------

  // unify by the rules in force, each step reported to the observer when there is one: the
  // finds, then the link. Needs nodes in range. O(depth of a + depth of b).
  int unifyByRules(int a, int b) {
    int rootA = getGroup(a);
    int rootB = getGroup(b);
    if (rootA == rootB) {
      return rootA;
    }
    int* size = groupSize.get();
    if (observer != nullptr) {
      observer->compared(rootA, size[rootA], rootB, size[rootB]);
    }
    switch (unionRule_) {
      case UnionRule::size:
        if (size[rootA] < size[rootB]) {
          std::swap(rootA, rootB);
        }
        break;
      case UnionRule::rank:
        orderByRank(rootA, rootB);
        break;
      case UnionRule::none:
        break;
    }
    if (observer != nullptr) {
      observer->linked(rootB, rootA);
    }
    parents.get()[rootB] = rootA;
    size[rootA] += size[rootB];
    --groupCount;
    return rootA;
  }

  // Whether a call can take the fast path: path halving and union by size, with no trace and
  // no observer, so that unify and isConnected test the rules and the observer once a call,
  // not once a find. O(1).
  bool onFastPath() const {
    return findRule_ == FindRule::halve && unionRule_ == UnionRule::size && observer == nullptr &&
           !debug;
  }

  // onFastPath with its four conditions joined by & rather than &&: one branch, not four. For
  // getGroup only: in bench/library_peers a loop of finds ran about a tenth faster with it,
  // while unify and isConnected, which branch on more, ran slower with it. O(1).
  bool onFastPathInOneBranch() const {
    return (findRule_ == FindRule::halve) & (unionRule_ == UnionRule::size) &
           (observer == nullptr) & !debug;
  }

  // unify on the fast path: the same finds, comparison and link, none of them reported.
  // O(depth of a + depth of b).
  int unifyOnFastPath(int a, int b) {
    int rootA = counted(halveToRoot(parents.get(), a));
    int rootB = counted(halveToRoot(parents.get(), b));
    if (rootA == rootB) {
      return rootA;
    }
    int* size = groupSize.get();
    if (size[rootA] < size[rootB]) {
      std::swap(rootA, rootB);
    }
    parents.get()[rootB] = rootA;
    size[rootA] += size[rootB];
    --groupCount;
    return rootA;
  }

  // Under UnionRule::rank, orders two roots so that rootB is the one to go under rootA: the
  // one of lower rank, or b's on a tie, when a's rank grows by one. O(1).
  void orderByRank(int& rootA, int& rootB) {
    int* rank = groupRank.get();
    if (rank[rootA] < rank[rootB]) {
      std::swap(rootA, rootB);
    } else if (rank[rootA] == rank[rootB]) {
      ++rank[rootA];
    }
  }

  // Sets `rank` at each root of the n entries of `parent` to the height of its tree, and every
  // other entry of `rank` to 0. O(n) time, 8 bytes a node of scratch.
  static void rankByHeight(const int* parent, int* rank, int n) {
    NeverStop never;
    rankByHeight(parent, rank, rootsOf(parent, n).data(), n, never);
  }

  // The same, given each node's root in `rootTable`; asks `stop` as stopsAt does, false once it
  // said stop. Each node's depth is found once, from the nearest node on its path whose depth
  // is known. O(n) time, 4 bytes a node of scratch.
  template <typename Stop>
  static bool rankByHeight(const int* parent, int* rank, const int* rootTable, int n, Stop& stop) {
    std::fill_n(rank, n, 0);
    std::vector<int> depth(static_cast<std::size_t>(n), -1);
    auto depthAt = [&](int x) -> int& { return depth[static_cast<std::size_t>(x)]; };
    for (int x = 0; x < n; ++x) {
      if (stopsAt(x, stop)) {
        return false;
      }
      int known = x;  // the first node from x with a depth, or x's root
      int steps = 0;
      while (depthAt(known) < 0 && parent[known] != known) {
        known = parent[known];
        ++steps;
      }
      if (depthAt(known) < 0) {
        depthAt(known) = 0;
      }
      int d = depthAt(known) + steps;
      for (int y = x; y != known; y = parent[y]) {
        depthAt(y) = d--;
      }
    }
    for (int x = 0; x < n; ++x) {
      if (stopsAt(x, stop)) {
        return false;
      }
      int& rootRank = rank[rootTable[x]];
      rootRank = std::max(rootRank, depthAt(x));
    }
    return true;
  }

  // Each node's root, in a table of its own. O(N).
  std::vector<int> roots() const { return rootsOf(parents.get(), N); }

  // Each node's root in `table` of n entries, in a table of its own. O(n).
  static std::vector<int> rootsOf(const int* table, int n) {
    std::vector<int> rootTable(table, table + n);
    flatten(rootTable.data(), n);
    return rootTable;
  }

  // Points every node of `table` directly at its root. O(n) in all: a walk passes only nodes
  // that it then points at their root, plus at most one that already points at it.
  static void flatten(int* table, int n) {
    for (int x = 0; x < n; ++x) {
      pointPathAt(table, x, rootIn(table, x));
    }
  }

  // The stop question of the calls that take none; the passes below ask theirs.
  struct NeverStop {
    constexpr bool operator()() const noexcept { return false; }
  };

  // Whether a pass stops at node x: `stop` is asked at every kNodesBetweenStops-th node, and
  // never when it is NeverStop, so that the calls without a question pay nothing. O(1).
  template <typename Stop>
  static bool stopsAt(int x, Stop& stop) {
    return x % kNodesBetweenStops == 0 && stop();
  }

  // flatten, asking `stop` as stopsAt does; false, the table flattened in part, once it said
  // stop. O(n).
  template <typename Stop>
  static bool flatten(int* table, int n, Stop& stop) {
    for (int x = 0; x < n; ++x) {
      if (stopsAt(x, stop)) {
        return false;
      }
      pointPathAt(table, x, rootIn(table, x));
    }
    return true;
  }

  // Counts the groups, given each node's root in `rootTable`: size[r] (of N entries) the size
  // of r's group for each root r and 1 elsewhere, and `count` the roots; asks `stop` as stopsAt
  // does, false once it said stop. O(N).
  template <typename Stop>
  bool countMembers(const int* rootTable, int* size, int& count, Stop& stop) const {
    std::fill_n(size, N, 1);
    count = 0;
    for (int x = 0; x < N; ++x) {
      if (stopsAt(x, stop)) {
        return false;
      }
      const int root = rootTable[x];
      if (root == x) {
        ++count;
      } else {
        ++size[root];
      }
    }
    return true;
  }

  // printGroups, asking `stop` as stopsAt does; false once it said stop. O(N) time and 12 bytes
  // a node of scratch memory.
  template <typename Stop>
  bool writeGroups(Stop& stop) const {
    std::vector<int> rootTable(parents.get(), parents.get() + N);
    if (!flatten(rootTable.data(), N, stop)) {
      return false;
    }
    const int* rootAt = rootTable.data();
    // Each group as a linked list in increasing order: firstMember[r] starts r's list and
    // nextMember[x] follows x in it; -1 ends a list.
    std::vector<int> lists(2 * static_cast<std::size_t>(N), -1);
    int* firstMember = lists.data();
    int* nextMember = firstMember + N;
    for (int x = N - 1; x >= 0; --x) {
      if (stopsAt(x, stop)) {
        return false;
      }
      nextMember[x] = firstMember[rootAt[x]];
      firstMember[rootAt[x]] = x;
    }
    TextChunk<kChunkSize> line(*out);
    line << "printGroups(group#:node#s): ";
    for (int root = 0; root < N; ++root) {
      if (stopsAt(root, stop)) {
        return false;
      }
      if (rootAt[root] != root) {
        continue;
      }
      line << root << ':';
      for (int x = firstMember[root]; x != -1; x = nextMember[x]) {
        if (stopsAt(x, stop)) {  // each node is listed once: one question every so many
          return false;
        }
        line << x << (nextMember[x] == -1 ? std::string_view(", ") : std::string_view(" "));
      }
    }
    line << '\n';
    return true;
  }
};

}  // namespace unionfind

#ifndef UNIONFIND_NO_GLOBAL_ALIAS
// The name that callers written before the namespace use.
using UnionFind = unionfind::UnionFind;
#endif

#endif  // C++20
