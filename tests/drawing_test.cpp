// The drawings: the text drawing, the tidy layout and the focus scene.

#include "drawing/drawing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "drawing/layout.hpp"
#include "drawing/stop_check.hpp"
#include "forests.hpp"

namespace unionfind::drawing {
namespace {

// The text drawing of the forest `parents` with `marks`, as drawTrees writes it. O(n).
std::string drawingOf(const std::vector<int>& parents, const Marks& marks, bool colour,
                      const DrawOptions& options = {}) {
  std::ostringstream text;
  drawTrees(text, parents.data(), static_cast<int>(parents.size()), marks, colour, options);
  return text.str();
}

TEST(DrawTrees, DrawsEachTreeBelowItsRootWithMarks) {
  //      4           5
  //    / | \         |
  //   0  1  3        2
  //         |
  //         6
  const std::vector<int> parents = {4, 4, 5, 4, 4, 5, 3};
  const Marks marks{{{6, 2}}};
  EXPECT_EQ(drawingOf(parents, marks, false),
            "4 (size 5) +\n"
            "├── 0\n"
            "├── 1\n"
            "└── 3 +\n"
            "    └── 6 *\n"
            "5 (size 2)\n"
            "└── 2\n"
            "(* asked, + on the walk from an asked node to its root)\n");

  const std::string coloured = drawingOf(parents, marks, true);
  EXPECT_NE(coloured.find("\x1b[1;31m6 *\x1b[0m"), std::string::npos) << coloured;
  EXPECT_NE(coloured.find("\x1b[35m4\x1b[0m (size 5)\x1b[35m +\x1b[0m"), std::string::npos)
      << coloured;
  EXPECT_EQ(walkLine(parents.data(), 6, 2, true),
            "\x1b[1;31m6\x1b[0m\x1b[35m → 3 → 4\x1b[0m (2 steps)");

  EXPECT_EQ(drawingOf(parents, marks, false, {View::kFocus}),
            "4 (size 5) +\n"
            "├── 3 +\n"
            "│   └── 6 *\n"
            "└── … 2 more nodes\n"
            "… 1 more tree without a question (2 nodes)\n"
            "(* asked, + on the walk from an asked node to its root)\n");

  // A parent that is not a last child keeps its line going down to its later siblings.
  const std::vector<int> deeper = {3, 0, 3, 3};
  EXPECT_EQ(drawingOf(deeper, {}, false),
            "3 (size 4)\n"
            "├── 0\n"
            "│   └── 1\n"
            "└── 2\n");
}

// A walk's line shows a walk of up to 20 steps whole, and a longer one's first and last ten
// steps about "…"; the plain line, which the lab writes for every find, is the coloured one
// without its colours, and the one within a width too wide to break it.
TEST(WalkLine, ShowsBothEndsOfALongWalkAlikeInEveryForm) {
  const auto pathOf = [](int steps) {
    std::vector<int> path(static_cast<std::size_t>(steps) + 1);
    std::iota(path.begin(), path.end(), 0);
    return path;
  };
  EXPECT_EQ(walkLine(pathOf(0)), "0 (0 steps)");
  EXPECT_EQ(walkLine(pathOf(1)), "0 → 1 (1 step)");
  EXPECT_EQ(walkLine(pathOf(21)),
            "0 → 1 → 2 → 3 → 4 → 5 → 6 → 7 → 8 → 9 → … → 12 → 13 → 14 → 15 → 16 → 17 → 18 → 19 → "
            "20 → 21 (21 steps)");
  for (const int steps : {0, 1, 2, 19, 20, 21, 22, 40}) {
    const std::vector<int> path = pathOf(steps);
    std::string uncoloured;
    const std::string coloured = walkLine(path, true);
    for (std::size_t at = 0; at < coloured.size(); ++at) {
      if (coloured[at] == '\x1b') {
        at = coloured.find('m', at);
      } else {
        uncoloured += coloured[at];
      }
    }
    EXPECT_EQ(walkLine(path), uncoloured) << steps;
    EXPECT_EQ(walkLine(path), walkLine(path, false, 1000)) << steps;
  }
}

// The marks of a unify, a compress and a change by other means, each as words of its own.
TEST(DrawTrees, NamesTheNewLinkAndTheChangedEntries) {
  // After unify 1 3 on {0 ← 1} and {2 ← 3}: root 2 went under root 0; find(1) and find(3)
  // were taken before the link.
  const std::vector<int> unified = {0, 0, 0, 2, 4};
  Marks unify{{{1, 1}, {3, 1}}};
  unify.newLink = NewLink{2, 0, 2, 2};
  EXPECT_EQ(drawingOf(unified, unify, false),
            "0 (size 4) +\n"
            "├── 1 *\n"
            "└── 2 + ← new link\n"
            "    └── 3 *\n"
            "4\n"
            "(* asked, + on the walk from an asked node to its root,\n"
            "← new link: the link the unify made)\n");
  EXPECT_EQ(linkNote(1, 3, *unify.newLink),
            "root 2 (2 nodes) goes under root 0 (2 nodes): equal sizes, so 3's root goes under "
            "1's");
  EXPECT_EQ(linkNote(3, 1, NewLink{0, 2, 1, 3}),
            "root 0 (1 node) goes under root 2 (3 nodes): the smaller group goes under the larger");

  // After compress 3 on the chain 3 → 2 → 1 → 0: 3 and 2 were repointed; then after an undo
  // that changed 4's entry.
  const std::vector<int> compressed = {0, 0, 0, 0, 4};
  const Marks compress{{}, std::nullopt, {2, 3}, {{2, 1}, {3, 2}}};
  EXPECT_EQ(drawingOf(compressed, compress, true),
            "0 (size 4)\n"
            "├── 1\n"
            "├── 2\x1b[1;36m ← changed, was under 1\x1b[0m\n"
            "└── 3\x1b[1;36m ← changed, was under 2\x1b[0m\n"
            "4\n"
            "(← changed: an entry the command changed, was under p: its old parent)\n");
  const Marks undone{{}, std::nullopt, {4}};
  const std::string changed = drawingOf(compressed, undone, false);
  EXPECT_TRUE(changed.ends_with("4 ← changed\n(← changed: an entry the command changed)\n"))
      << changed;
}

// The width of a line of text in terminal columns (one a code point).
std::size_t columns(std::string_view line) {
  return static_cast<std::size_t>(std::count_if(line.begin(), line.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
  }));
}

TEST(DrawTrees, KeepsDeepLinesWithin120Columns) {
  const std::vector<int> parents = chain(300);
  std::istringstream lines(drawingOf(parents, {}, false));
  int depth = 0;
  for (std::string line; std::getline(lines, line); ++depth) {
    EXPECT_LE(columns(line), 120u) << line;
    if (depth == 31) {
      EXPECT_EQ(line, "[depth 31] └── 268");
    }
  }
  EXPECT_EQ(depth, 300);
}

// The leftmost and rightmost x at each depth below `top`, by depth from it.
std::map<int, std::pair<double, double>> contour(const Children& children,
                                                 const std::vector<Place>& places, int top) {
  std::map<int, std::pair<double, double>> extent;
  std::vector<int> stack = {top};
  while (!stack.empty()) {
    const int x = stack.back();
    stack.pop_back();
    const int depth = places[x].row - places[top].row;
    const auto [at, fresh] = extent.try_emplace(depth, places[x].x, places[x].x);
    at->second = {std::min(at->second.first, places[x].x),
                  std::max(at->second.second, places[x].x)};
    for (int child : children.of(x)) {
      stack.push_back(child);
    }
  }
  return extent;
}

TEST(LayOut, KeepsItsRulesOnRandomForests) {
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    const int n = 1 + static_cast<int>(random() % 60);
    const std::vector<int> parents = randomForest(random, n, static_cast<ForestKind>(round % 3));
    const Children children(parents.data(), n);
    const std::vector<Place> places = layOut(children).places;
    for (int x = 0; x < n; ++x) {
      const std::span<const int> below = children.of(x);
      for (std::size_t i = 0; i < below.size(); ++i) {
        EXPECT_EQ(places[below[i]].row, places[x].row + 1) << "child below its parent";
        if (i > 0) {
          EXPECT_GT(places[below[i]].x, places[below[i - 1]].x) << "siblings in order";
        }
      }
      if (!below.empty()) {
        EXPECT_DOUBLE_EQ(places[x].x, (places[below.front()].x + places[below.back()].x) / 2)
            << "parent centred";
      }
      if (below.size() >= 2) {
        // The last subtree sits as close to the ones on its left as their contours allow.
        std::map<int, std::pair<double, double>> left;
        for (std::size_t i = 0; i + 1 < below.size(); ++i) {
          for (const auto& [depth, extent] : contour(children, places, below[i])) {
            const auto [at, fresh] = left.try_emplace(depth, extent);
            at->second.second = std::max(at->second.second, extent.second);
          }
        }
        double closest = 1e9;
        for (const auto& [depth, extent] : contour(children, places, below.back())) {
          if (left.contains(depth)) {
            closest = std::min(closest, extent.first - left[depth].second);
          }
        }
        EXPECT_DOUBLE_EQ(closest, 1) << "packed";
      }
    }
    // No overlap: within a tree, two items in one row are at least a slot apart.
    std::vector<int> treeOf(n);
    for (int x = 0; x < n; ++x) {
      int root = x;
      while (parents[root] != root) {
        root = parents[root];
      }
      treeOf[x] = root;
    }
    for (int x = 0; x < n; ++x) {
      for (int y = x + 1; y < n; ++y) {
        if (treeOf[x] == treeOf[y] && places[x].row == places[y].row) {
          EXPECT_GE(std::abs(places[x].x - places[y].x), 1.0 - 1e-9) << x << " and " << y;
        }
      }
    }
  }
  // Identical subtrees are drawn alike: a root with three chains of two under it.
  const std::vector<int> same = {0, 0, 0, 0, 1, 2, 3};
  const std::vector<Place> places = layOut(Children(same.data(), 7)).places;
  EXPECT_DOUBLE_EQ(places[4].x - places[1].x, places[5].x - places[2].x);
  EXPECT_DOUBLE_EQ(places[2].x - places[1].x, 1);
}

// Without recursion, a chain of a million nodes is laid out, each node under the next.
TEST(LayOut, TakesAChainOfAMillionNodes) {
  const std::vector<int> parents = chain(1000000);
  const Layout layout = layOut(Children(parents.data(), 1000000));
  EXPECT_EQ(layout.rows, std::vector<int>{1000000});
  EXPECT_EQ(layout.places[0].row, 999999);
  EXPECT_EQ(layout.places[0].x, 0);
}

// Random marks of every kind on a forest: a few walks, a new link, changed entries (some with
// an old link, here to the parent they have).
Marks randomMarks(std::mt19937& random, const std::vector<int>& parents, int changedEntries) {
  const int n = static_cast<int>(parents.size());
  const auto anyNode = [&] { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  Marks marks;
  for (int q = static_cast<int>(random() % 4); q > 0; --q) {
    const int x = anyNode();
    long long depth = 0;
    for (int y = x; parents[y] != y; y = parents[y]) {
      ++depth;
    }
    marks.walks.push_back({x, depth});
  }
  if (random() % 3 == 0) {
    const int child = anyNode();
    marks.newLink = NewLink{child, parents[child], 1, 1};
  }
  for (int c = 0; c < changedEntries; ++c) {
    marks.changed.push_back(anyNode());
  }
  std::sort(marks.changed.begin(), marks.changed.end());
  marks.changed.erase(std::unique(marks.changed.begin(), marks.changed.end()), marks.changed.end());
  for (int x : marks.changed) {
    if (random() % 2 == 0) {
      marks.oldLinks.push_back({x, parents[x]});
    }
  }
  return marks;
}

// The focus keeps every marked node with its path to the root, up to its room for changed
// entries, folds the rest into stubs, keeps the root of every tree with a mark while it has
// room, and accounts for every node.
TEST(FocusScene, KeepsEveryMarkAndAccountsForEveryNode) {
  std::mt19937 random(11);
  for (int round = 0; round < 80; ++round) {
    const int n = 1 + static_cast<int>(random() % (round % 5 == 4 ? 3000 : 300));
    const std::vector<int> parents = randomForest(random, n, static_cast<ForestKind>(round % 3));
    // Few changed entries, or (for the wider item numbers and the folds) as many as nodes.
    const Marks marks = randomMarks(random, parents, round % 4 == 3 ? n : round % 5);
    const Scene scene = focusScene(parents.data(), n, marks);
    std::vector<int> rootOf(static_cast<std::size_t>(n));
    for (int x = 0; x < n; ++x) {
      int root = x;
      for (; parents[root] != root; root = parents[root]) {
      }
      rootOf[x] = root;
    }
    std::vector<bool> kept(static_cast<std::size_t>(n));
    std::vector<bool> markedTree(static_cast<std::size_t>(n));
    long long stubbed = 0;
    long long folded = 0;
    for (int v = 0; v < scene.size(); ++v) {
      if (scene.isStub(v)) {
        EXPECT_GT(scene.hidden[v], 0);
        stubbed += scene.hidden[v];
        folded += scene.hiddenChanged.empty() ? 0 : scene.hiddenChanged[v];
      } else {
        kept[scene.node[v]] = true;
        EXPECT_EQ(scene.itemOf(scene.node[v]), v);
        const int p = scene.parent[v];
        EXPECT_EQ(scene.node[p], parents[scene.node[v]]) << "the parent kept";
      }
    }
    const auto expectKept = [&](int x, const char* what) {
      markedTree[rootOf[x]] = true;
      for (int y = x;; y = parents[y]) {
        EXPECT_TRUE(kept[y]) << what << " " << x << ", on its path " << y;
        if (parents[y] == y) {
          break;
        }
      }
    };
    for (const Walk& walk : marks.walks) {
      expectKept(walk.from, "asked");
    }
    if (marks.newLink) {
      expectKept(marks.newLink->child, "the new link's child");
    }
    long long keptChanged = 0;
    long long leftOut = 0;  // changed entries in trees without room
    for (int x : marks.changed) {
      keptChanged += kept[x] ? 1 : 0;
      if (kept[rootOf[x]]) {
        markedTree[rootOf[x]] = true;
      } else {
        ++leftOut;
      }
    }
    EXPECT_EQ(keptChanged + folded + leftOut, static_cast<long long>(marks.changed.size()));
    EXPECT_EQ(scene.foldedChanged, folded);
    EXPECT_EQ(scene.undrawnChanged, leftOut);
    if (leftOut > 0) {  // trees are left out only once the room for them is used up
      EXPECT_GE(std::count(kept.begin(), kept.end(), true), kMostFocusNodes + kMostFoldedTrees);
    }
    if (folded == 0) {
      for (int x : marks.changed) {
        expectKept(x, "changed");
      }
      for (const OldLink& old : marks.oldLinks) {
        expectKept(old.parent, "an old parent");
      }
    }
    long long treesUnmarked = 0;
    for (int x = 0; x < n; ++x) {
      treesUnmarked += parents[x] == x && !markedTree[x] ? 1 : 0;
    }
    EXPECT_EQ(std::count(kept.begin(), kept.end(), true) + stubbed + scene.undrawnNodes, n);
    EXPECT_EQ(scene.undrawnTrees, treesUnmarked);
  }
  // More walked nodes than two bytes number: a chain of 70,000 asked at its foot, and one
  // more node below its root.
  std::vector<int> parents = chain(70000);
  parents.push_back(69999);
  const Scene scene = focusScene(parents.data(), 70001, Marks{{{0, 69999}}});
  ASSERT_EQ(scene.size(), 70001);
  EXPECT_TRUE(scene.isStub(70000));
  EXPECT_EQ(scene.parent[70000], 69999);
  EXPECT_EQ(scene.hidden[70000], 1);
}

// With nothing marked the focus keeps the largest trees whole while they fit in its room, the
// lower root first among equals; a tree too large for it keeps its root and the top below it,
// 12 nodes a depth at most.
TEST(FocusScene, KeepsTheLargestTreesWhenNothingIsMarked) {
  struct Case {
    const char* name;
    std::vector<int> parents;
    std::vector<int> kept;
    long long undrawnTrees;
  };
  // Trees of sizes 1 (root 0), 3 (root 3), 2 (root 5) and 3 (root 8).
  const std::vector<int> four = {0, 3, 3, 3, 5, 5, 8, 8, 8};
  std::vector<int> big = chain(kMostFocusNodes + 50);  // one chain, then a single node
  big.push_back(static_cast<int>(big.size()));
  std::vector<int> top(static_cast<std::size_t>(kMostFocusNodes + 1), 0);        // a wide star
  const std::vector<int> starKept = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // 12 a depth
  const std::vector<Case> cases = {
      {"all fit", four, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 0},
      {"a single node", {0}, {0}, 0},
      {"a star wider than the room", top, starKept, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.parents.size());
    const Scene scene = largestTreesScene(c.parents.data(), n);
    EXPECT_TRUE(scene.focus && scene.largest);
    EXPECT_EQ(std::vector<int>(scene.node.begin(), scene.node.begin() + scene.nodeItems), c.kept);
    EXPECT_EQ(scene.undrawnTrees, c.undrawnTrees);
  }
  // The chain is larger than the room: it keeps its root and what lies next below, and the
  // single node, which would fit, is not drawn, since it is not among the largest.
  const Scene chained = largestTreesScene(big.data(), static_cast<int>(big.size()));
  ASSERT_GT(chained.nodeItems, 0);
  EXPECT_EQ(chained.node[static_cast<std::size_t>(chained.nodeItems) - 1], kMostFocusNodes + 49);
  EXPECT_EQ(chained.undrawnTrees, 1);
  EXPECT_EQ(chained.undrawnNodes, 1);
}

// Every line keeps within the width, whatever the marks: tree lines start with their depth
// where the branches leave no room, and walk lines break between two steps.
TEST(DrawTrees, KeepsEveryLineWithinTheWidth) {
  std::mt19937 random(17);
  for (const int width : {60, 80, 120}) {
    for (int round = 0; round < 30; ++round) {
      const int n = 1 + static_cast<int>(random() % 400);
      const std::vector<int> parents =
          round % 4 == 0 ? chain(n) : randomForest(random, n, static_cast<ForestKind>(round % 3));
      const Marks marks = randomMarks(random, parents, round % 5 == 0 ? n : 4);
      std::ostringstream text;
      drawTrees(text, parents.data(), n, marks, false,
                {.view = round % 2 == 0 ? View::kAuto : View::kFocus, .columns = width});
      for (const Walk& walk : marks.walks) {
        text << walkLine(parents.data(), walk.from, walk.steps, false, width) << '\n';
      }
      std::istringstream lines(text.str());
      for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(columns(line), static_cast<std::size_t>(width)) << line;
      }
    }
  }
}

// Within rows, the drawing shows what the marks touched and keeps the rows it is given: the
// trees that hold a marked node, whole when they fit, else in focus, else their first lines;
// the trees it has no room for and the untouched ones counted; every line cut to the columns.
TEST(DrawTrees, KeepsToItsRowsWhatTheMarksTouched) {
  //      4           5
  //    / | \         |
  //   0  1  3        2
  //         |
  //         6
  const std::vector<int> two = {4, 4, 5, 4, 4, 5, 3};
  const Marks none;
  const Marks walk{{{6, 2}}};
  const std::string walkKey = "(* asked, + on the walk from an asked node to its root)\n";
  // {0 ← 1}, 2, {3 ← 4}, 5
  const std::vector<int> singles = {0, 0, 2, 3, 3, 5};
  const Marks walk1{{{1, 1}}};
  const Marks threeTrees{{}, std::nullopt, {1, 2, 4}};  // changed entries in three trees
  // After unify 1 3 on {0 ← 1} and {2 ← 3}: root 2 went under root 0.
  const std::vector<int> unified = {0, 0, 0, 2, 4};
  Marks unify{{{1, 1}, {3, 1}}};
  unify.newLink = NewLink{2, 0, 2, 2};
  // 10 went under 0, the other nodes alone.
  const std::vector<int> tenUnder = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
  Marks tenLinked{{{10, 1}}};
  tenLinked.newLink = NewLink{10, 0, 1, 1};
  Marks unifyAndChange = unify;
  unifyAndChange.changed = {3};
  const std::vector<int> deep = chain(6);  // 0 → 1 → ... → 5
  struct Case {
    const char* what;
    const std::vector<int>& parents;
    Marks marks;
    int rows;
    int columns;
    bool untouched;
    bool colour;
    std::string drawn;
  } cases[] = {
      {"nothing marked: every tree that fits, roots without sizes", two, none, 9, 40, true, false,
       "4\n├── 0\n├── 1\n└── 3\n    └── 6\n5\n└── 2\n"},
      {"nothing marked, few rows: the first tree's first lines", two, none, 4, 40, true, false,
       "4\n├── 0\n… and 3 more nodes of this tree\n… and 1 more tree (2 nodes)\n"},
      {"the touched tree whole", two, walk, 10, 80, true, false,
       "4 +\n├── 0\n├── 1\n└── 3 +\n    └── 6 *\nuntouched: 1 tree (2 nodes)\n" + walkKey},
      {"no untouched line unless asked", two, walk, 10, 80, false, false,
       "4 +\n├── 0\n├── 1\n└── 3 +\n    └── 6 *\n" + walkKey},
      {"the touched tree in focus", two, walk, 6, 80, true, false,
       "4 +\n├── 3 +\n│   └── 6 *\n└── … 2 more nodes\nuntouched: 1 tree (2 nodes)\n" + walkKey},
      {"the focus's first lines", two, walk, 5, 80, true, false,
       "4 +\n├── 3 +\n… and 3 more nodes of this tree\nuntouched: 1 tree (2 nodes)\n" + walkKey},
      {"a key broken and cut to the columns", two, walk, 7, 30, true, false,
       "4 +\n├── 3 +\n│   └── 6 *\n└── … 2 more nodes\nuntouched: 1 tree (2 nodes)\n"
       "(* asked,\n+ on the walk from an asked n…\n"},
      {"single-node groups and other trees untouched", singles, walk1, 10, 80, true, false,
       "0 +\n└── 1 *\nuntouched: 2 single-node groups and 1 other tree (2 nodes)\n" + walkKey},
      {"touched trees beyond the rows counted", singles, threeTrees, 6, 80, true, false,
       "0\n└── 1 ← changed\n2 ← changed\n… and 1 more touched tree (2 nodes)\n"
       "untouched: 1 single-node group\n(← changed: an entry the command changed)\n"},
      {"the smallest drawing: 3 rows at least", singles, threeTrees, 1, 80, true, false,
       "… and 2 more nodes of this tree\n… and 2 more touched trees (3 nodes)\n"
       "untouched: 1 single-node group\n(← changed: an entry the command changed)\n"},
      {"coloured marks, a cut line uncoloured", unified, unifyAndChange, 10, 20, true, true,
       "\x1b[35m0 +\x1b[0m\n├── \x1b[1;31m1 *\x1b[0m\n"
       "└── \x1b[35m2 +\x1b[0m\x1b[1;32m ← new link\x1b[0m\n[depth 2] └── 3 * ←…\n"
       "untouched: 1 single…\n(* asked,\n+ on the walk from …\n← new link: the lin…\n"
       "← changed: an entry…\n"},
      {"a coloured line that fills the columns", tenUnder, tenLinked, 10, 19, false, true,
       "\x1b[35m0 +\x1b[0m\n└── \x1b[1;31m10 *\x1b[0m\x1b[1;32m ← new link\x1b[0m\n(* asked,\n"
       "+ on the walk from…\n← new link: the li…\n"},
      {"the depth where branches leave under 15 columns", deep, none, 10, 23, false, false,
       "5\n└── 4\n    └── 3\n[depth 3] └── 2\n[depth 4] └── 1\n[depth 5] └── 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(drawingOf(c.parents, c.marks, c.colour,
                        {.columns = c.columns, .rows = c.rows, .untouchedLine = c.untouched}),
              c.drawn);
  }
}

// Within rows, the branches go 24 levels deep at most, however wide the lines may be.
TEST(DrawTrees, KeepsItsBranchesWithin24LevelsInRows) {
  const std::vector<int> parents = chain(30);
  std::vector<std::string> lines;
  std::istringstream text(drawingOf(parents, {}, false, {.columns = 300, .rows = 40}));
  for (std::string line; std::getline(text, line);) {
    lines.push_back(line);
  }
  ASSERT_EQ(lines.size(), 30u);
  EXPECT_TRUE(lines[24].ends_with("    └── 5")) << lines[24];
  EXPECT_EQ(lines[25], "[depth 25] └── 4");
}

// Within rows, whatever the forest and the marks, the drawing takes no more rows than it is
// given, nor any line more columns. Below the trees it has at most 7 lines (the key's five
// parts, the touched trees not drawn, the untouched ones), and at least one line for a tree.
TEST(DrawTrees, TakesNoMoreThanItsRowsAndColumns) {
  std::mt19937 random(23);
  for (int round = 0; round < 120; ++round) {
    const int n = 1 + static_cast<int>(random() % 3000);
    const std::vector<int> parents =
        round % 5 == 0 ? chain(n) : randomForest(random, n, static_cast<ForestKind>(round % 3));
    const Marks marks = round % 7 == 0 ? Marks{} : randomMarks(random, parents, round % 4 * 300);
    const int rows = 8 + static_cast<int>(random() % 40);
    const int width = 1 + static_cast<int>(random() % 150);
    const std::string text = drawingOf(parents, marks, round % 2 == 0,
                                       {.columns = width, .rows = rows, .untouchedLine = true});
    std::istringstream lines(text);
    int taken = 0;
    for (std::string line; std::getline(lines, line); ++taken) {
      if (line.find('\x1b') == std::string::npos) {
        EXPECT_LE(columns(line), static_cast<std::size_t>(width)) << line;
      }
    }
    EXPECT_LE(taken, rows) << text;
  }
}

// For drawingStoppedAt: a drawing that is never told to stop.
constexpr int kNeverStopped = std::numeric_limits<int>::max();

// The drawing of `parents` with `marks` under `options` (not coloured), which asks whether to
// stop as it goes and is told to on its `stopAt`th question; `asks` counts its questions. O(n).
std::string drawingStoppedAt(const std::vector<int>& parents, const Marks& marks,
                             DrawOptions options, int stopAt, int& asks) {
  asks = 0;
  options.stopped = [&asks, stopAt] { return ++asks >= stopAt; };
  return drawingOf(parents, marks, false, options);
}

// Within rows, a drawing asked to stop ends where it is: it writes nothing from the pass that
// is told to stop on; one that is never told draws as though it were not asked.
TEST(DrawTrees, EndsWithinRowsWhenToldToStop) {
  std::mt19937 random(5);
  const std::vector<int> parents = randomForest(random, 3000, ForestKind::kUnionBySize);
  const Marks marks = randomMarks(random, parents, 600);
  const DrawOptions options{.columns = 80, .rows = 20, .untouchedLine = true};
  const std::string whole = drawingOf(parents, marks, false, options);
  int asked = 0;
  EXPECT_EQ(drawingStoppedAt(parents, marks, options, kNeverStopped, asked), whole);
  ASSERT_GT(asked, 1);
  for (int stopAt = 1; stopAt <= asked; ++stopAt) {
    SCOPED_TRACE(stopAt);
    int asks = 0;
    EXPECT_EQ(drawingStoppedAt(parents, marks, options, stopAt, asks), "");
    EXPECT_EQ(asks, stopAt);
  }
}

// A drawing of a large forest asks whether to stop within each of its passes over the nodes,
// not only between them, so that a Ctrl-C stops it soon; told to stop in the middle, it ends
// there and returns, having written no more than the start of its lines. Within rows and
// whole (in focus), every node changed, as after the lab's random.
TEST(DrawTrees, AsksWithinEachPassOverALargeForest) {
  constexpr int kNodes = 1 << 19;
  std::mt19937 random(8);
  const std::vector<int> parents = randomForest(random, kNodes, ForestKind::kRandomLinks);
  Marks marks;
  marks.changed.resize(kNodes);
  std::iota(marks.changed.begin(), marks.changed.end(), 0);
  const struct Case {
    const char* name;
    DrawOptions options;
  } cases[] = {
      {"within rows", {.columns = 80, .rows = 20, .untouchedLine = true}},
      {"whole", {.columns = 80}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string whole = drawingOf(parents, marks, false, c.options);
    int asked = 0;
    EXPECT_EQ(drawingStoppedAt(parents, marks, c.options, kNeverStopped, asked), whole);
    // Four passes over the nodes at least, each asking once every kCountBetweenChecks nodes.
    EXPECT_GE(asked, 4 * kNodes / static_cast<int>(StopCheck::kCountBetweenChecks));
    int asks = 0;
    const std::string stopped = drawingStoppedAt(parents, marks, c.options, asked / 2, asks);
    EXPECT_EQ(asks, asked / 2);
    EXPECT_TRUE(whole.starts_with(stopped));
    EXPECT_LT(stopped.size(), whole.size());
  }
}

}  // namespace
}  // namespace unionfind::drawing
