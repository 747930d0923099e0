// The drawings: the text drawing, the tidy layout and the focus scene.

#include "drawing/drawing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "drawing/layout.hpp"
#include "forests.hpp"

namespace unionfind::drawing {
namespace {

TEST(DrawTrees, DrawsEachTreeBelowItsRootWithMarks) {
  //      4           5
  //    / | \         |
  //   0  1  3        2
  //         |
  //         6
  const std::vector<int> parents = {4, 4, 5, 4, 4, 5, 3};
  Marks marks{std::vector<bool>(7), std::vector<bool>(7)};
  marks.asked[6] = true;
  for (int x : {6, 3, 4}) {
    marks.walked[x] = true;
  }
  std::ostringstream plain;
  drawTrees(plain, parents.data(), 7, marks, false);
  EXPECT_EQ(plain.str(),
            "4 +\n"
            "├── 0\n"
            "├── 1\n"
            "└── 3 +\n"
            "    └── 6 *\n"
            "5\n"
            "└── 2\n");

  std::ostringstream coloured;
  drawTrees(coloured, parents.data(), 7, marks, true);
  EXPECT_NE(coloured.str().find("\x1b[1;31m6 *\x1b[0m"), std::string::npos) << coloured.str();
  EXPECT_NE(coloured.str().find("\x1b[35m4 +\x1b[0m"), std::string::npos) << coloured.str();
  EXPECT_EQ(walkLine(parents.data(), 6, 2, true),
            "\x1b[1;31m6\x1b[0m\x1b[35m → 3 → 4\x1b[0m (2 steps)");

  std::ostringstream focus;
  drawTrees(focus, parents.data(), 7, marks, false, {View::kFocus});
  EXPECT_EQ(focus.str(),
            "4 +\n"
            "├── 3 +\n"
            "│   └── 6 *\n"
            "└── … 2 more nodes\n"
            "… 1 more tree without a question (2 nodes)\n");

  // A parent that is not a last child keeps its line going down to its later siblings.
  const std::vector<int> deeper = {3, 0, 3, 3};
  std::ostringstream text;
  drawTrees(text, deeper.data(), 4, {}, false);
  EXPECT_EQ(text.str(),
            "3\n"
            "├── 0\n"
            "│   └── 1\n"
            "└── 2\n");
}

// The width of a line of text in terminal columns (one a code point).
std::size_t columns(std::string_view line) {
  return static_cast<std::size_t>(std::count_if(line.begin(), line.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
  }));
}

TEST(DrawTrees, KeepsDeepLinesWithin120Columns) {
  const std::vector<int> parents = chain(300);
  std::ostringstream text;
  drawTrees(text, parents.data(), 300, {}, false);
  std::istringstream lines(text.str());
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

// The focus draws the walks of the trees with a question and accounts for every other node.
TEST(FocusScene, AccountsForEveryNode) {
  std::mt19937 random(11);
  for (int round = 0; round < 60; ++round) {
    const int n = 1 + static_cast<int>(random() % 300);
    const std::vector<int> parents = randomForest(random, n, static_cast<ForestKind>(round % 3));
    Marks marks{std::vector<bool>(n), std::vector<bool>(n)};
    // A few questions, or (for the wider item numbers) one for every node.
    for (int q = round % 4 == 3 ? n : static_cast<int>(random() % 4); q > 0; --q) {
      int x = static_cast<int>(random() % static_cast<unsigned>(n));
      marks.asked[x] = true;
      for (marks.walked[x] = true; parents[x] != x; marks.walked[x] = true) {
        x = parents[x];
      }
    }
    const Scene scene = focusScene(parents.data(), n, marks);
    const int walked = static_cast<int>(std::count(marks.walked.begin(), marks.walked.end(), true));
    long long stubbed = 0;
    for (int v = 0; v < scene.size(); ++v) {
      if (scene.isStub(v)) {
        EXPECT_GT(scene.hidden[v], 0);
        stubbed += scene.hidden[v];
      } else {
        EXPECT_TRUE(marks.walked[scene.node[v]]);
        const int p = scene.parent[v];
        EXPECT_EQ(scene.node[p], parents[scene.node[v]]) << "the parent kept";
      }
    }
    long long rootsUnasked = 0;
    for (int x = 0; x < n; ++x) {
      rootsUnasked += parents[x] == x && !marks.walked[x] ? 1 : 0;
    }
    EXPECT_EQ(walked + stubbed + scene.undrawnNodes, n);
    EXPECT_EQ(scene.undrawnTrees, rootsUnasked);
  }
  // More walked nodes than two bytes number: a chain of 70,000 asked at its foot, and one
  // more node below its root.
  std::vector<int> parents = chain(70000);
  parents.push_back(69999);
  Marks marks{std::vector<bool>(70001), std::vector<bool>(70001, true)};
  marks.walked[70000] = false;
  marks.asked[0] = true;
  const Scene scene = focusScene(parents.data(), 70001, marks);
  ASSERT_EQ(scene.size(), 70001);
  EXPECT_TRUE(scene.isStub(70000));
  EXPECT_EQ(scene.parent[70000], 69999);
  EXPECT_EQ(scene.hidden[70000], 1);
}

}  // namespace
}  // namespace unionfind::drawing
