// Behaviour of the UnionFind structure: construction, getGroup, the listings and the
// disjoint-set operations, on small hand-made forests and against a naive model.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <unionfind/union_find.hpp>
#include <vector>

#include "sanitized.hpp"

namespace {

// A forest whose lines go to a string, with its table set to `table`.
struct Forest {
  // Declared before uf because members are built in declaration order, and uf's constructor writes
  // its creation line to this stream.
  std::ostringstream out;
  UnionFind uf;

  explicit Forest(int n, bool debug = false) : uf(n, debug, out) {}
  // The forest is first built as single nodes, then its parent entries are overwritten in place.
  // groupCount and groupSize therefore keep their construction values: a table {1, 2, 2} is one
  // group while groupCount still says 3. The creation line is dropped so that text() starts with
  // what the test itself causes.
  explicit Forest(const std::vector<int>& table) : uf(static_cast<int>(table.size()), false, out) {
    std::copy(table.begin(), table.end(), uf.parents.get());
    out.str("");
  }

  // Returns a copy, so a test can take it before an operation and compare it with the table
  // afterwards.
  std::vector<int> table() const { return {uf.parents.get(), uf.parents.get() + uf.N}; }
  // Reading also empties the stream, so each call returns only what was written since the last
  // one. Tests call it with the result ignored to drop the creation line.
  std::string text() {
    std::string s = out.str();
    out.str("");
    return s;
  }
};

// parents[i] = i + 1: one chain 0 -> 1 -> ... -> n-1.
std::vector<int> chain(int n) {
  std::vector<int> table(n);
  for (int i = 0; i < n; ++i) {
    // The cap makes the last node its own parent, which is what marks a root: chain(3) is {1, 2,
    // 2}. Without it the last entry would name a node outside the table.
    table[i] = std::min(i + 1, n - 1);
  }
  return table;
}

// Counts the links from x to its root by reading parents directly, so getParentCount stays as it
// was. The loop ends only at a node that is its own parent, so the table must have no cycle.
int depth(const UnionFind& uf, int x) {
  int steps = 0;
  for (; uf.parents[x] != x; x = uf.parents[x]) {
    ++steps;
  }
  return steps;
}

TEST(Construction, WritesTheCreationLine) {
  for (int n : {20, 0}) {
    Forest forest(n);
    EXPECT_EQ(forest.text(), "UnionFind constructor: Creating " + std::to_string(n) + " nodes \n");
  }
}

TEST(Construction, DebugIsOffByDefaultAndQuietWritesNothing) {
  // No stream is passed to the constructor below, so its line goes to standard output and has to
  // be captured there.
  testing::internal::CaptureStdout();
  UnionFind plain(3);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "UnionFind constructor: Creating 3 nodes \n");
  EXPECT_FALSE(plain.debug);

  std::ostringstream out;
  UnionFind silent(3, UnionFind::quiet, out);
  EXPECT_FALSE(silent.debug);
  EXPECT_EQ(silent.groupCount, 3);
  // A find would write a trace line if debug were set, so the empty stream after it shows that the
  // flag is really off.
  silent.getGroup(2);
  EXPECT_EQ(out.str(), "");
  silent.printParents();  // the listings still go to the stream
  EXPECT_EQ(out.str(), "printParents(node#:parent#): 0:0, 1:1, 2:2, \n");
}

TEST(Construction, MakesSingleNodeGroups) {
  Forest forest(6);
  EXPECT_EQ(forest.uf.N, 6);
  EXPECT_EQ(forest.uf.groupCount, 6);
  for (int x = 0; x < 6; ++x) {
    EXPECT_EQ(forest.uf.getGroup(x), x);
    EXPECT_EQ(forest.uf.groupSize[x], 1);
  }
  EXPECT_EQ(forest.uf.getParentCount, 0);
  EXPECT_EQ(forest.uf.compareCount, 0);
}

// A default-constructed forest is empty and quiet, so a structure can be a default member or
// fill a vector before a real one is assigned to it.
TEST(Construction, ByDefaultIsEmptyWritesNothingAndTakesAnAssignment) {
  struct Holder {
    UnionFind forest;
  };
  testing::internal::CaptureStdout();
  Holder holder;
  std::vector<UnionFind> forests(3);
  // Growing from 3 to 5 adds default-built forests and may relocate the first three. The loop
  // below looks at an element from before the growth and at one created by it.
  forests.resize(5);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  for (const UnionFind* empty : {&holder.forest, &forests[0], &forests[4]}) {
    EXPECT_EQ(empty->N, 0);
    EXPECT_EQ(empty->groupCount, 0);
    EXPECT_EQ(empty->parents, nullptr);
    EXPECT_FALSE(empty->debug);
    EXPECT_EQ(empty->countGroups(), 0);
    EXPECT_EQ(empty->groups(), std::vector<UnionFind::Group>{});
  }
  std::ostringstream out;
  // The temporary is gone after this statement, so the union and the listing below work only if
  // its tables and its stream pointer were taken over by the element.
  forests[1] = UnionFind(2, UnionFind::quiet, out);
  forests[1].unify(0, 1);
  forests[1].printGroups();
  EXPECT_EQ(out.str(), "printGroups(group#:node#s): 0:0 1, \n");
}

TEST(Construction, NegativeCountFailsBeforeWriting) {
  if (kSanitized) {
    GTEST_SKIP() << "the sanitizer's allocator does not throw";
  }
  std::ostringstream out;
  // EXPECT_THROW also accepts types derived from the one named, such as std::bad_array_new_length,
  // which a negative array size raises.
  EXPECT_THROW(UnionFind(-1, false, out), std::bad_alloc);
  EXPECT_EQ(out.str(), "");
}

// The constructor that takes a link function writes the creation line, then has the function
// write the whole table, its own, once; the rest is as the first constructor leaves it: n
// groups of one node each by groupCount and groupSize (kept by unify only), no counts, no
// ranks, the debug flag and the stream given. A negative count fails before it writes or links.
TEST(Construction, LetsALinkFunctionWriteTheTableAfterTheCreationLine) {
  struct Case {
    const char* name;
    std::vector<int> table;  // what the link function writes
    bool debug;
  } cases[] = {
      {"a chain", chain(5), false},
      {"all under the last", {3, 3, 3, 3}, true},
      {"single nodes", {0, 1, 2}, false},
      {"no nodes", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.table.size());
    std::ostringstream out;
    int calls = 0;
    int* linked = nullptr;
    // Filled from inside the link function. Comparing it with the creation line afterwards proves
    // the order, which the final content of the stream alone could not show.
    std::string writtenBefore;
    const UnionFind uf(n, c.debug, out, [&](int* parents, int count) {
      ++calls;
      linked = parents;
      writtenBefore = out.str();
      EXPECT_EQ(count, n);
      std::copy(c.table.begin(), c.table.end(), parents);
    });
    const std::string created =
        "UnionFind constructor: Creating " + std::to_string(n) + " nodes \n";
    EXPECT_EQ(calls, 1);
    // The function must have been handed the forest's own array, not a scratch one that is copied
    // later.
    EXPECT_EQ(linked, uf.parents.get());
    EXPECT_EQ(writtenBefore, created);
    EXPECT_EQ(out.str(), created);
    EXPECT_EQ(std::vector<int>(uf.parents.get(), uf.parents.get() + n), c.table);
    EXPECT_EQ(uf.N, n);
    EXPECT_EQ(uf.groupCount, n);
    // Each size is still 1 even for the chain, where all five nodes hang under node 4, because the
    // constructor does not work sizes out from the links.
    EXPECT_EQ(std::vector<int>(uf.groupSize.get(), uf.groupSize.get() + n),
              std::vector<int>(c.table.size(), 1));
    EXPECT_EQ(uf.groupRank, nullptr);
    EXPECT_EQ(uf.getParentCount, 0);
    EXPECT_EQ(uf.compareCount, 0);
    EXPECT_EQ(uf.debug, c.debug);
    EXPECT_EQ(uf.out, &out);
  }
  if (kSanitized) {
    return;  // the sanitizer's allocator does not throw
  }
  std::ostringstream out;
  bool linked = false;
  // The callback only records that it ran, so the last check can tell a failure before linking
  // from one after it.
  EXPECT_THROW(UnionFind(-1, false, out, [&linked](int*, int) { linked = true; }), std::bad_alloc);
  EXPECT_EQ(out.str(), "");
  EXPECT_FALSE(linked);
}

TEST(GetGroup, WalksAChainAndCountsEveryStepAgain) {
  Forest forest({1, 2, 2});
  // Node 0 is looked up first and last. Both walks cost 2 steps because a plain walk does not
  // shorten the path, so the running total goes 2, 3, 3, 5.
  struct Case {
    int node, root, steps;
  } cases[] = {{0, 2, 2}, {1, 2, 1}, {2, 2, 0}, {0, 2, 2}};
  std::int64_t expectedCount = 0;
  for (const Case& c : cases) {
    EXPECT_EQ(forest.uf.getGroup(c.node), c.root) << c.node;
    expectedCount += c.steps;
    EXPECT_EQ(forest.uf.getParentCount, expectedCount) << c.node;
  }
  EXPECT_EQ(forest.table(), (std::vector<int>{1, 2, 2}));
}

TEST(GetGroup, WritesATraceLineOnlyWhenDebugIsSet) {
  Forest traced(3, true);
  traced.text();
  traced.uf.getGroup(2);
  traced.uf.getGroup(2);
  EXPECT_EQ(traced.text(),
            "Looking for group id (root) of node 2\nLooking for group id (root) of node 2\n");

  Forest quiet(3, false);
  quiet.text();
  quiet.uf.getGroup(2);
  EXPECT_EQ(quiet.text(), "");

  // isConnected finds both nodes even when they are one: two walks, two trace lines.
  Forest chained({1, 2, 2});
  // The table constructor always builds with debug off, so the flag is set afterwards. It takes
  // effect on the next find.
  chained.uf.debug = true;
  EXPECT_TRUE(chained.uf.isConnected(0, 0));
  // Each walk from 0 goes over 1 to 2, which is 2 steps, and there are two walks.
  EXPECT_EQ(chained.uf.getParentCount, 4);
  EXPECT_EQ(chained.text(),
            "Looking for group id (root) of node 0\nLooking for group id (root) of node 0\n");
}

TEST(CheckedNode, PassesNodesAndThrowsForAnythingElse) {
  Forest forest(5);
  for (long long node : {0LL, 4LL}) {
    EXPECT_EQ(forest.uf.checkedNode(node), node);
  }
  // The two large values have all their low 32 bits zero, so cut down to a 32-bit int they would
  // become node 0 and pass. They check that the range is tested on the long long, before any
  // narrowing.
  for (long long outside : {-1LL, 5LL, 1LL << 32, -(1LL << 32)}) {
    EXPECT_THROW(forest.uf.checkedNode(outside), std::out_of_range) << outside;
  }
  try {
    forest.uf.checkedNode(7);
  } catch (const std::out_of_range& error) {
    EXPECT_STREQ(error.what(), "UnionFind: node 7 is not in 0 to 4");
  }
}

TEST(PrintParents, ListsEveryEntryWithATrailingSeparator) {
  Forest three(3);
  three.text();
  three.uf.printParents();
  EXPECT_EQ(three.text(), "printParents(node#:parent#): 0:0, 1:1, 2:2, \n");

  Forest none(0);
  none.text();
  none.uf.printParents();
  EXPECT_EQ(none.text(), "printParents(node#:parent#): \n");
}

TEST(PrintParents, MatchesPlainFormattingOnALineLongerThanItsBuffer) {
  std::mt19937 random(7);
  std::vector<int> table(200000);
  for (int i = 0; i < static_cast<int>(table.size()); ++i) {
    // The remainder lies between 0 and size - i - 1, so the parent lies between i and the last
    // node. For i = 199998 it is 199998 or 199999. No link points backwards, so there can be no
    // cycle, and the last node is always a root.
    table[i] = i + static_cast<int>(random() % (table.size() - i));
  }
  Forest forest(table);
  forest.uf.printParents();
  std::ostringstream expected;
  expected << "printParents(node#:parent#): ";
  for (std::size_t i = 0; i < table.size(); ++i) {
    expected << i << ':' << table[i] << ", ";
  }
  expected << '\n';
  EXPECT_EQ(forest.text(), expected.str());
}

TEST(Unify, FollowsSizeThenArgumentOrder) {
  // The pairs in before are joined first, to give the groups their sizes. In the third row,
  // unify(1, 2) makes a group of two with root 1, so unify(0, 2) compares size 1 with size 2 and
  // puts 0 under 1, although 0 is the first argument.
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> before;
    int a, b, root;
  } cases[] = {
      {"tie: b's root goes under a's", {}, 0, 1, 0},
      {"tie, other order", {}, 1, 0, 1},
      {"smaller a goes under larger b", {{1, 2}}, 0, 2, 1},
      {"smaller b goes under larger a", {{3, 2}}, 3, 0, 3},
      {"self-union changes nothing", {}, 2, 2, 2},
      {"already joined changes nothing", {{0, 1}}, 1, 0, 0},
  };
  for (const Case& c : cases) {
    Forest forest(4);
    for (auto [a, b] : c.before) {
      forest.uf.unify(a, b);
    }
    const std::vector<int> tableBefore = forest.table();
    const int groupsBefore = forest.uf.groupCount;
    // Must be asked before the union below, since afterwards both nodes share a root in every case
    // and the two branches could not be told apart.
    const bool joined = forest.uf.getGroup(c.a) == forest.uf.getGroup(c.b);

    EXPECT_EQ(forest.uf.unify(c.a, c.b), c.root) << c.name;
    EXPECT_EQ(forest.uf.getGroup(c.a), c.root) << c.name;
    EXPECT_EQ(forest.uf.getGroup(c.b), c.root) << c.name;
    if (joined) {
      EXPECT_EQ(forest.table(), tableBefore) << c.name;
      EXPECT_EQ(forest.uf.groupCount, groupsBefore) << c.name;
    } else {
      EXPECT_EQ(forest.uf.groupCount, groupsBefore - 1) << c.name;
    }
  }
}

// Random unify and isConnected calls checked against a label per node.
TEST(Unify, AgreesWithANaiveModel) {
  // A count of 1 is the smallest forest the model allows: every pair is a self-union and the depth
  // bound is 0.
  for (int n : {1, 2, 7, 100, 2000}) {
    std::mt19937 random(n);
    std::uniform_int_distribution<int> node(0, n - 1);
    Forest forest(n);
    // The naive model: two nodes are in one group exactly when their labels are equal. Labels are
    // not roots, so only equality between labels is compared with the forest, never a label with a
    // root.
    std::vector<int> label(n);
    for (int x = 0; x < n; ++x) {
      label[x] = x;
    }
    std::int64_t comparisons = 0;
    for (int step = 0; step < 3 * n; ++step) {
      const int a = node(random);
      const int b = node(random);
      // Even steps query and odd steps join. Comparing compareCount with a count of the queries
      // alone also shows that unify leaves it untouched.
      if (step % 2 == 0) {
        EXPECT_EQ(forest.uf.isConnected(a, b), label[a] == label[b]);
        EXPECT_EQ(forest.uf.compareCount, ++comparisons);
        continue;
      }
      const int root = forest.uf.unify(a, b);
      EXPECT_EQ(forest.uf.parents[root], root);
      EXPECT_EQ(forest.uf.getGroup(a), root);
      // Both labels are copied out first. std::replace takes its values by reference, so passing
      // label[b] itself would change the value searched for as soon as that element was
      // overwritten.
      const int from = label[b];
      const int to = label[a];
      std::replace(label.begin(), label.end(), from, to);
    }
    // Sorting destroys the link between position and node, so it is done on a copy. label is still
    // needed per node below.
    std::vector<int> labels = label;
    std::sort(labels.begin(), labels.end());
    const int groups = static_cast<int>(std::unique(labels.begin(), labels.end()) - labels.begin());
    EXPECT_EQ(forest.uf.groupCount, groups) << n;
    EXPECT_EQ(forest.uf.countGroups(), groups) << n;
    // When union by size puts a root under another, the depth of its nodes grows by one and their
    // group at least doubles. A node can therefore sink at most log2(n) times, rounded down: 6
    // levels for n = 100, 2 for n = 7.
    const int depthBound = static_cast<int>(std::log2(n));
    const UnionFind& view = forest.uf;
    // Taken after the last counted find. The loop that follows may use only depth and the const
    // queries, because a single getGroup call in it could move the counter.
    const std::int64_t steps = view.getParentCount;
    for (int x = 0; x < n; ++x) {
      EXPECT_LE(depth(forest.uf, x), depthBound) << n;
      const auto groupSize = std::count(label.begin(), label.end(), label[x]);
      // groupSize is checked at roots only. An entry for a node that has been put under another is
      // not kept up to date, which is why sizes of other nodes are asked through sizeOf.
      if (forest.uf.parents[x] == x) {
        EXPECT_EQ(forest.uf.groupSize[x], groupSize) << n;
      }
      EXPECT_EQ(view.sizeOf(x), groupSize) << n;
      EXPECT_EQ(label[view.rootOf(x)], label[x]) << n;
      EXPECT_EQ(view.parents[view.rootOf(x)], view.rootOf(x)) << n;
    }
    EXPECT_EQ(view.getParentCount, steps) << "the const queries count nothing";
    // Three sample nodes are enough here, as comparing each pair of 2000 nodes would take millions
    // of finds. These getGroup calls do count, so they come after the counter check.
    for (int x : {0, n / 2, n - 1}) {
      std::vector<int> members;
      for (int y = 0; y < n; ++y) {
        if (label[y] == label[x]) {
          members.push_back(y);
        }
        EXPECT_EQ(forest.uf.getGroup(x) == forest.uf.getGroup(y), label[x] == label[y]);
      }
      // members was filled by ascending node number, so this also fixes the order in which groupOf
      // lists them.
      EXPECT_EQ(view.groupOf(x), (UnionFind::Group{view.rootOf(x), members})) << n;
    }
    EXPECT_EQ(static_cast<int>(view.groups().size()), groups) << n;
  }
}

TEST(Unify, WorksOnATableWrittenDirectly) {
  // {0, 1, 2} under 2 and {3, 4} under 4, written as the dialogue writes its links.
  Forest forest({1, 2, 2, 4, 4});
  // countGroups reads the links, so it sees the two roots 2 and 4, while the groupCount field
  // still has its value from construction.
  EXPECT_EQ(forest.uf.countGroups(), 2);
  EXPECT_EQ(forest.uf.groupCount, 5);  // kept by unify only
  EXPECT_TRUE(forest.uf.isConnected(0, 2));
  EXPECT_FALSE(forest.uf.isConnected(0, 3));
  EXPECT_EQ(forest.uf.compareCount, 2);
  // The recorded sizes are still 1 for both roots, as the links were written directly. The test
  // takes whichever root unify returns and checks only that all five nodes reach it.
  const int root = forest.uf.unify(0, 3);
  EXPECT_EQ(forest.uf.countGroups(), 1);
  for (int x = 0; x < 5; ++x) {
    EXPECT_EQ(forest.uf.getGroup(x), root);
  }
}

TEST(Compress, DoCompressChangesOnlyTheGivenPath) {
  // 0 -> 1 -> 2 -> 3, 4 -> 2, 5 -> 3
  Forest forest({1, 2, 3, 3, 2, 3});
  // The path is 0, 1, 2, and all three end up pointing at 3. Node 4 hangs under 2 but is not on
  // the path, so its entry stays 2 and it reaches the root in two steps.
  forest.uf.doCompress(0, 3);
  EXPECT_EQ(forest.table(), (std::vector<int>{3, 3, 3, 3, 2, 3}));
  // The path from a root to itself is empty, so nothing may change.
  forest.uf.doCompress(3, 3);
  EXPECT_EQ(forest.table(), (std::vector<int>{3, 3, 3, 3, 2, 3}));
}

// A root that is not the node's root is refused before anything changes: taken, it would merge
// two groups behind the counts' back, and a second such call could close a cycle.
TEST(Compress, DoCompressRefusesAWrongRootAndChangesNothing) {
  struct Case {
    int node, root;
    const char* what;
  } cases[] = {
      {0, 5, "the root of another group"},
      {0, 2, "a node on the path"},
      {0, 4, "a node of the group off the path"},
      {5, 3, "another group's root, from a root"},
      {0, -1, "no node"},
      {0, 6, "no node"},
  };
  for (const Case& c : cases) {
    // 0 -> 1 -> 2 -> 3, 4 -> 2; 5 alone
    Forest forest({1, 2, 3, 3, 2, 5});
    // The second attempt shows that the first left the table in a state where the same wrong root
    // is still refused.
    for (int attempt = 0; attempt < 2; ++attempt) {
      EXPECT_THROW(forest.uf.doCompress(c.node, c.root), std::invalid_argument) << c.what;
    }
    EXPECT_EQ(forest.table(), (std::vector<int>{1, 2, 3, 3, 2, 5})) << c.what;
  }
}

TEST(Compress, DoCompressNamesTheRightRootWhenItRefuses) {
  // Two groups, {0, 1} under 0 and {2, 3} under 3, so root 3 is a real root but not that of node
  // 1.
  Forest forest({0, 0, 3, 3});
  try {
    forest.uf.doCompress(1, 3);
    // Reached only if nothing was thrown. Without it the test would pass silently in that case, as
    // the message check sits in the handler.
    ADD_FAILURE() << "a wrong root was taken";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "UnionFind: doCompress(1, 3): the root of 1 is 0");
  }
}

TEST(Compress, CompressAllPointsEveryNodeAtItsUnchangedRoot) {
  std::mt19937 random(3);
  for (int n : {0, 1, 50, 3000}) {
    Forest forest(n);
    // With n = 0 the body never runs, so the remainder by n inside it never divides by zero.
    for (int step = 0; step < n; ++step) {
      forest.uf.unify(static_cast<int>(random() % n), static_cast<int>(random() % n));
    }
    std::vector<int> roots(n);
    for (int x = 0; x < n; ++x) {
      // Recorded before compressing. A fully compressed table holds each node's root as its
      // parent, and roots hold themselves, so the table must then equal this list entry by entry.
      roots[x] = forest.uf.getGroup(x);
    }
    forest.uf.compressAll();
    EXPECT_EQ(forest.table(), roots) << n;
  }
}

// The groups as text and as data, on tables written directly.
TEST(PrintGroups, ListsEachRootWithItsMembersInOrder) {
  using Groups = std::vector<UnionFind::Group>;
  // Groups are expected by ascending root and members by ascending node, whatever the shape of the
  // tree. The second and third tables after the single node, {2, 2, 2, 4, 4} and {1, 2, 2, 4, 4},
  // differ in depth but give the same text and data.
  struct Case {
    std::vector<int> table;
    const char* text;
    Groups groups;
  } cases[] = {
      {{}, "printGroups(group#:node#s): \n", {}},
      {{0}, "printGroups(group#:node#s): 0:0, \n", {{0, {0}}}},
      {{2, 2, 2, 4, 4},
       "printGroups(group#:node#s): 2:0 1 2, 4:3 4, \n",
       {{2, {0, 1, 2}}, {4, {3, 4}}}},
      {{1, 2, 2, 4, 4},  // 0 -> 1 -> 2
       "printGroups(group#:node#s): 2:0 1 2, 4:3 4, \n",
       {{2, {0, 1, 2}}, {4, {3, 4}}}},
      {{0, 0, 1, 3, 2},  // 4 -> 2 -> 1 -> 0
       "printGroups(group#:node#s): 0:0 1 2 4, 3:3, \n",
       {{0, {0, 1, 2, 4}}, {3, {3}}}},
  };
  for (const Case& c : cases) {
    Forest forest(c.table);
    forest.uf.printGroups();
    EXPECT_EQ(forest.text(), c.text);
    const UnionFind& view = forest.uf;
    EXPECT_EQ(view.groups(), c.groups) << c.text;
    // The table was written directly, so groupCount still equals the number of nodes until this
    // recount brings it in line with the links.
    forest.uf.recountGroups();
    EXPECT_EQ(view.groupCount, static_cast<int>(c.groups.size())) << c.text;
    for (const UnionFind::Group& group : c.groups) {
      for (int x : group.members) {
        EXPECT_EQ(view.groupOf(x), group) << c.text;
        EXPECT_EQ(view.sizeOf(x), static_cast<int>(group.members.size())) << c.text;
      }
    }
    EXPECT_EQ(forest.table(), c.table) << "the listing must not change the table";
    EXPECT_EQ(view.getParentCount, 0) << "the const queries count nothing";
  }
}

// A moved-from forest is empty, and every operation on it is safe.
TEST(MoveAndCopy, MovingLeavesAnEmptyForest) {
  Forest source({1, 2, 2});
  source.uf.getGroup(0);
  source.uf.isConnected(1, 2);
  // The forest is moved twice, by construction here and by assignment below, so both forms are
  // covered and each leaves an emptied object behind.
  UnionFind moved(std::move(source.uf));
  Forest assigned(1);
  assigned.uf = std::move(moved);
  EXPECT_EQ(assigned.uf.N, 3);
  EXPECT_EQ(assigned.uf.getGroup(0), 2);
  // The counters travel with the tables: 2 steps for getGroup(0), 1 for isConnected(1, 2), and 2
  // more for the find on the line above.
  EXPECT_EQ(assigned.uf.getParentCount, 5);
  EXPECT_EQ(assigned.uf.compareCount, 1);
  EXPECT_EQ(assigned.uf.out, &source.out) << "the stream goes with the tables";

  // Both emptied forests still write to source.out, so their listings are read through
  // source.text(), whichever of the two is being checked.
  for (UnionFind* empty : {&source.uf, &moved}) {
    EXPECT_EQ(empty->N, 0);
    EXPECT_EQ(empty->groupCount, 0);
    EXPECT_EQ(empty->parents, nullptr);
    EXPECT_EQ(empty->getParentCount, 0);
    EXPECT_EQ(empty->compareCount, 0);
    EXPECT_EQ(empty->countGroups(), 0);
    empty->compressAll();
    source.text();
    empty->printParents();
    empty->printGroups();
    EXPECT_EQ(source.text(), "printParents(node#:parent#): \nprintGroups(group#:node#s): \n");
  }
}

TEST(MoveAndCopy, CopiesOwnTheirTables) {
  Forest source({1, 2, 2});
  source.uf.isConnected(0, 1);
  UnionFind copy(source.uf);
  EXPECT_EQ(copy.compareCount, 1);
  // isConnected(0, 1) walked 2 steps from node 0 and 1 from node 1, and the copy starts with those
  // counts.
  EXPECT_EQ(copy.getParentCount, 3);
  // Nodes 0 and 2 are already joined, so this alone changes no link. The direct write after it is
  // what makes the two tables differ.
  copy.unify(0, 2);
  copy.parents[0] = 0;
  EXPECT_EQ(source.table(), (std::vector<int>{1, 2, 2}));
  EXPECT_EQ(copy.getGroup(0), 0);

  Forest assigned(5);
  assigned.uf = copy;
  EXPECT_EQ(assigned.uf.N, 3);
  // Written after the assignment: the assigned forest must keep 2 in this entry, while it does
  // have the 0 that was written to entry 0 before.
  copy.parents[1] = 1;
  EXPECT_EQ(assigned.table(), (std::vector<int>{0, 2, 2}));

  // Empties copy, so that the next line copies a moved-from forest, whose table pointer is null.
  UnionFind empty(std::move(copy));
  UnionFind copyOfEmpty(copy);
  EXPECT_EQ(copyOfEmpty.N, 0);
  EXPECT_EQ(copyOfEmpty.parents, nullptr);
}

// A million-node chain: linear time and no recursion in the whole-table operations.
TEST(LongChain, WholeTableOperationsStayLinear) {
  constexpr int n = 1000000;
  Forest forest(chain(n));
  EXPECT_EQ(forest.uf.countGroups(), 1);

  forest.uf.printGroups();
  std::string expected = "printGroups(group#:node#s): " + std::to_string(n - 1) + ":";
  for (int x = 0; x < n; ++x) {
    expected += std::to_string(x) + (x == n - 1 ? ", " : " ");
  }
  EXPECT_EQ(forest.text(), expected + "\n");

  forest.uf.compressAll();
  EXPECT_EQ(forest.table(), std::vector<int>(n, n - 1));
}

// recountGroups(stop) and printGroups(stop) ask their question every kNodesBetweenStops nodes
// of each pass. Stopped at any question, the recount leaves the structure as it was and the
// listing has written a part of its line; never stopped, each does what the call without a
// question does.
TEST(Stopping, TheRecountAndTheListingGiveUpAtAnyQuestion) {
  // A pass asks at nodes 0, k, 2k and 3k, where k is kNodesBetweenStops. The 5 extra nodes are
  // what bring in the fourth question.
  constexpr int kNodes = 3 * UnionFind::kNodesBetweenStops + 5;  // four questions a pass
  std::mt19937 random(7);
  std::vector<int> table(kNodes);
  for (int x = 0; x < kNodes; ++x) {  // each node under a later one, as the dialogue links them
    // Both ends of the range are included, so a node may draw itself and become a root. The last
    // node can draw nothing else.
    table[x] = std::uniform_int_distribution<int>(x, kNodes - 1)(random);
  }
  using State = std::tuple<std::vector<int>, std::vector<int>, std::vector<int>, int>;
  // Takes a full snapshot of the tables and the count for comparison. A table that is not
  // allocated is read as an empty vector, because groupRank may be null.
  const auto stateOf = [](const UnionFind& uf) {
    const auto entries = [&](const std::unique_ptr<int[]>& t) {
      return t ? std::vector<int>(t.get(), t.get() + uf.N) : std::vector<int>{};
    };
    return State{entries(uf.parents), entries(uf.groupSize), entries(uf.groupRank), uf.groupCount};
  };
  int asked = 0;
  int stopAt = 0;  // never
  // The increment stands first so that questions are counted even when stopAt is 0 and the answer
  // is always no. Otherwise it says yes from question number stopAt on.
  const auto stop = [&] { return ++asked >= stopAt && stopAt > 0; };
  struct Case {
    unionfind::UnionRule rule;
    // How many times a recount goes over the nodes under this rule. At four questions a pass, that
    // is 8 questions for size and 16 for rank.
    int passes;
  } cases[] = {{unionfind::UnionRule::size, 2}, {unionfind::UnionRule::rank, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.passes);
    // Sets the union rule before the snapshot is taken, so that any table the rule needs is part
    // of the state a stopped recount must leave alone.
    const auto made = [&](Forest& forest) {
      forest.uf.setRules(unionfind::FindRule::walk, c.rule);
      return stateOf(forest.uf);
    };
    Forest plain(table);
    made(plain);
    plain.uf.recountGroups();
    Forest asking(table);
    made(asking);
    asked = 0;
    stopAt = 0;
    EXPECT_TRUE(asking.uf.recountGroups(stop));
    EXPECT_EQ(stateOf(asking.uf), stateOf(plain.uf));
    const int questions = asked;
    EXPECT_EQ(questions, c.passes * 4);
    // Tries a stop at each question in turn, on a new forest each time, using the number of
    // questions counted in the full run above.
    for (int at = 1; at <= questions; ++at) {
      Forest stopped(table);
      const State before = made(stopped);
      asked = 0;
      stopAt = at;
      EXPECT_FALSE(stopped.uf.recountGroups(stop)) << at;
      EXPECT_EQ(stateOf(stopped.uf), before) << at;
    }
  }
  Forest listed(table);
  listed.uf.printGroups();
  const std::string line = listed.text();
  asked = 0;
  stopAt = 0;
  EXPECT_TRUE(listed.uf.printGroups(stop));
  EXPECT_EQ(listed.text(), line);
  const int questions = asked;
  EXPECT_EQ(questions, 4 * 4);  // the roots, the lists, and the line's roots and members
  // One forest serves all the stops, since listing does not change its tables. Reading the text
  // after each attempt empties the stream for the next.
  for (int at = 1; at <= questions; ++at) {
    asked = 0;
    stopAt = at;
    EXPECT_FALSE(listed.uf.printGroups(stop)) << at;
    const std::string part = listed.text();
    // A stopped listing must be a prefix of the full line and must lack the newline, which only a
    // finished listing writes. An empty part is accepted too, for a stop before anything is
    // written.
    EXPECT_TRUE(line.starts_with(part) && !part.ends_with('\n')) << at;
  }
}

}  // namespace

// An observer that writes each report as a word, and checks that each comes before the change
// it tells of.
class Transcript : public UnionFind::Observer {
 public:
  // Keeps a reference, so the forest must outlive the transcript. The transcript hears nothing
  // until its address is put in the forest's observer field.
  explicit Transcript(const UnionFind& forest) : forest_(forest) {}
  std::string text;

  void stepped(int node, int parent) override { add("step " + pair(node, parent)); }
  void found(int a, int root, std::int64_t steps) override {
    add("found " + pair(a, root) + " in " + std::to_string(steps));
  }
  void compared(int rootA, int sizeA, int rootB, int sizeB) override {
    add("compare " + pair(rootA, sizeA) + " " + pair(rootB, sizeB));
  }
  void linked(int child, int parent) override {
    // A root is its own parent, so this holds only while the link has not been made yet.
    EXPECT_EQ(forest_.parents[child], child) << "reported after the link";
    add("link " + pair(child, parent));
  }
  void repointed(int node, int oldParent, int root) override {
    EXPECT_EQ(forest_.parents[node], oldParent) << "reported after the change";
    add("repoint " + pair(node, oldParent) + " to " + std::to_string(root));
  }

 private:
  static std::string pair(int a, int b) { return std::to_string(a) + ":" + std::to_string(b); }
  void add(const std::string& word) { text += (text.empty() ? "" : ", ") + word; }
  // Refers to the forest object, not to its tables. If the tables are moved elsewhere, this still
  // names the emptied object, and linked and repointed would then read through a null table.
  const UnionFind& forest_;
};

TEST(Observer, HearsEachStepComparisonLinkAndRepointingBeforeTheChange) {
  // The expected words are in call order. In chain(4), which is {1, 2, 3, 3}, node 2 already
  // points at 3, so doCompress(0, 3) reports only 0 and 1. In "compare 0:1 1:1" each pair is a
  // root and its size.
  struct Case {
    const char* name;
    std::vector<int> table;
    // A plain function pointer is enough, as the lambdas in the table capture nothing.
    void (*run)(UnionFind&);
    std::string heard;
  } cases[] = {
      {"getGroup: each step, then the root", chain(3), [](UnionFind& uf) { uf.getGroup(0); },
       "step 0:1, step 1:2, found 0:2 in 2"},
      {"getGroup of a root: no step", chain(3), [](UnionFind& uf) { uf.getGroup(2); },
       "found 2:2 in 0"},
      {"isConnected: its two finds",
       {1, 1, 2},
       [](UnionFind& uf) { uf.isConnected(0, 2); },
       "step 0:1, found 0:1 in 1, found 2:2 in 0"},
      {"unify: the finds, the sizes, the link",
       {0, 1, 2},
       [](UnionFind& uf) { uf.unify(0, 1); },
       "found 0:0 in 0, found 1:1 in 0, compare 0:1 1:1, link 1:0"},
      {"unify in one group: the finds only",
       {1, 1, 2},
       [](UnionFind& uf) { uf.unify(0, 1); },
       "step 0:1, found 0:1 in 1, found 1:1 in 0"},
      {"doCompress: only the entries that change, up the path", chain(4),
       [](UnionFind& uf) { uf.doCompress(0, 3); }, "repoint 0:1 to 3, repoint 1:2 to 3"},
      {"compressAll: every entry that changes",
       {1, 2, 2, 2},
       [](UnionFind& uf) { uf.compressAll(); },
       "repoint 0:1 to 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Forest forest(c.table);
    Transcript heard(forest.uf);
    forest.uf.observer = &heard;
    c.run(forest.uf);
    EXPECT_EQ(heard.text, c.heard);
    // With the observer gone the operation runs as before, and no one hears it.
    Forest unobserved(c.table);
    c.run(unobserved.uf);
    // The same table and step count with and without an observer show that reporting does not
    // alter the work done.
    EXPECT_EQ(unobserved.table(), forest.table());
    EXPECT_EQ(unobserved.uf.getParentCount, forest.uf.getParentCount);
  }
}

TEST(Observer, StaysWithTheTablesItWatches) {
  Forest forest(3);
  Transcript heard(forest.uf);
  forest.uf.observer = &heard;
  UnionFind copy = forest.uf;  // a copy is a structure of its own, unobserved
  EXPECT_EQ(copy.observer, nullptr);
  copy.getGroup(0);
  EXPECT_EQ(heard.text, "");
  UnionFind moved = std::move(forest.uf);  // the tables move, and their observer with them
  EXPECT_EQ(moved.observer, &heard);
  EXPECT_EQ(forest.uf.observer, nullptr);
  // Node 1 is a root, so only found is reported, which does not look at forest_. That matters
  // because the transcript still refers to the forest whose tables have just been moved away.
  moved.getGroup(1);
  EXPECT_EQ(heard.text, "found 1:1 in 0");
}
