// The picture's geometry, without its SVG: where the nodes go in a small forest, the lanes of
// walks that share a link, the shelves that trees wrap into, and the key's rows.

#include "drawing/picture_geometry.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "forests.hpp"

namespace unionfind::drawing {
namespace {

// Pictures of small forests, drawn whole with the marks shown, under a caption of one line.
class PictureGeometryTest : public testing::Test {
 protected:
  const PictureGeometry& geometryOf(std::vector<int> parents, Marks marks = {}) {
    parents_ = std::move(parents);
    geometry_ = pictureGeometry(parents_.data(), marks,
                                wholeScene(parents_.data(), static_cast<int>(parents_.size())),
                                "a caption", true);
    return geometry_;
  }

 private:
  std::vector<int> parents_;
  PictureGeometry geometry_;
};

// Walks from each of `from` up to the root.
Marks walksFrom(const std::vector<int>& parents, const std::vector<int>& from) {
  Marks marks;
  for (int x : from) {
    long long steps = 0;
    for (int y = x; parents[static_cast<std::size_t>(y)] != y;
         y = parents[static_cast<std::size_t>(y)]) {
      ++steps;
    }
    marks.walks.push_back({x, steps});
  }
  return marks;
}

// With no label beside a node and no walk, a circle has radius 15, two nodes of a row are a slot
// of 42 apart and two rows 66. The caption's line and the key's one row take the top 66 pixels,
// then the size strip (22) and a radius: the first row's centres are at y = 103. A tree's box
// starts at x = 82, and its slot 0 is a radius (15) in, unless its size label sticks out further.
struct PositionsCase {
  const char* name;
  std::vector<int> parents;
  std::vector<Point> centres;  // by node
};

TEST_F(PictureGeometryTest, PlacesTheNodesOfASmallForest) {
  const std::vector<PositionsCase> cases = {
      {"one node", {0}, {{97, 103}}},
      // The second single node stands as close to the first as nodes of a row do.
      {"two single nodes", {0, 1}, {{97, 103}, {139, 103}}},
      // The root is centred over its first and last child, a row above them.
      {"a root and two children", {2, 2, 2}, {{97, 169}, {139, 169}, {118, 103}}},
      // "size 3" (43.2 px) is wider than the circle, so the box starts 6.6 px left of it.
      {"a chain of three", {1, 2, 2}, {{103.6, 235}, {103.6, 169}, {103.6, 103}}},
      // The tree of root 3 starts a slot after the box of root 1's tree (43.2 px).
      {"two trees of two nodes",
       {1, 1, 3, 3},
       {{103.6, 169}, {103.6, 103}, {188.8, 169}, {188.8, 103}}},
  };
  for (const PositionsCase& c : cases) {
    SCOPED_TRACE(c.name);
    const PictureGeometry& g = geometryOf(c.parents);
    EXPECT_EQ(g.radius, 15);
    EXPECT_EQ(g.slot, 42);
    EXPECT_EQ(g.row, 66);
    ASSERT_EQ(g.centres.size(), c.centres.size());
    for (std::size_t v = 0; v < c.centres.size(); ++v) {
      SCOPED_TRACE("node " + std::to_string(v));
      EXPECT_NEAR(g.centres[v].x, c.centres[v].x, 1e-9);
      EXPECT_NEAR(g.centres[v].y, c.centres[v].y, 1e-9);
    }
  }
}

TEST_F(PictureGeometryTest, PutsTheSizeAboveTheRootAndTheDepthsAtTheLeft) {
  const PictureGeometry& g = geometryOf({2, 2, 2});
  ASSERT_EQ(g.sizeLabels.size(), 1U);
  EXPECT_EQ(g.sizeLabels[0].label.text, "size 3");
  EXPECT_EQ(g.sizeLabels[0].label.at, (Point{118, 103 - 15 - 8}));
  ASSERT_EQ(g.shelves.size(), 1U);
  EXPECT_EQ(g.shelves[0], (Shelf{66, 2}));
  ASSERT_EQ(g.depthLabels.size(), 2U);
  EXPECT_EQ(g.depthLabels[0].at, (Point{kMargin, baselineOf(103)}));
  EXPECT_EQ(g.depthLabels[1].at, (Point{kMargin, baselineOf(169)}));
  // The link from node 0 is an elbow from its circle's top to a bar half a row below its
  // parent, then up into the parent's circle.
  const Elbow link = linkElbow(g, 0);
  EXPECT_EQ(link.x, 97);
  EXPECT_EQ(link.top, 169 - 15);
  EXPECT_EQ(link.bar, 103 + 33);
  EXPECT_EQ(link.parentX, 118);
  EXPECT_EQ(link.parentBottom, 103 + 15);
}

// Walk 1 from node 0 and walk 2 from node 1 both take the link 1 → 2 of the chain 0 → 1 → 2.
TEST_F(PictureGeometryTest, GivesWalksThatShareALinkALaneEach) {
  const std::vector<int> chain = {1, 2, 2};
  const PictureGeometry& g = geometryOf(chain, walksFrom(chain, {0, 1}));
  ASSERT_EQ(g.walks.size(), 2U);
  // In the order drawn: walk 1's steps from 0 and from 1, then walk 2's step from 1.
  ASSERT_EQ(g.lanes.size(), 3U);
  EXPECT_EQ(g.lanes[0].walk, 0);
  EXPECT_EQ(g.lanes[0].child, 0);
  EXPECT_EQ(g.lanes[1].walk, 0);
  EXPECT_EQ(g.lanes[1].child, 1);
  EXPECT_EQ(g.lanes[2].walk, 1);
  EXPECT_EQ(g.lanes[2].child, 1);

  const Lane& first = g.lanes[1];
  const Lane& second = g.lanes[2];
  const Point one = g.centres[1];
  const Point two = g.centres[2];
  // The two lanes of the shared link run side by side, kLaneGap apart, around the link.
  EXPECT_DOUBLE_EQ(second.path.x - first.path.x, kLaneGap);
  EXPECT_DOUBLE_EQ((first.path.x + second.path.x) / 2, one.x);
  EXPECT_DOUBLE_EQ(second.path.parentX - first.path.parentX, kLaneGap);
  EXPECT_DOUBLE_EQ((first.path.parentX + second.path.parentX) / 2, two.x);
  EXPECT_DOUBLE_EQ(std::abs(second.path.bar - first.path.bar), kLaneGap);
  EXPECT_DOUBLE_EQ((first.path.bar + second.path.bar) / 2, two.y + g.row / 2);
  // Each starts on its child's circle and ends on its parent's.
  for (const Lane& lane : g.lanes) {
    const Point child = g.centres[static_cast<std::size_t>(lane.child)];
    const Point parent = g.centres[static_cast<std::size_t>(chain[lane.child])];
    EXPECT_NEAR(std::hypot(lane.path.x - child.x, lane.path.top - child.y), g.radius, 1e-9);
    EXPECT_LT(lane.path.top, child.y);
    EXPECT_NEAR(std::hypot(lane.path.parentX - parent.x, lane.path.parentBottom - parent.y),
                g.radius, 1e-9);
    EXPECT_GT(lane.path.parentBottom, parent.y);
  }
  // Only a lane that reaches its parent alone ends in an arrowhead.
  EXPECT_TRUE(g.lanes[0].arrowhead);
  EXPECT_FALSE(first.arrowhead);
  EXPECT_FALSE(second.arrowhead);
  // Each walk is labelled at its asked node, and node 1 is asked by the second question.
  ASSERT_EQ(g.findLabels.size(), 2U);
  EXPECT_EQ(g.findLabels[1].item, 1);
  EXPECT_EQ(g.findLabels[1].text.text, "find(1) = 2 (1 step)");
  ASSERT_EQ(g.findLabels[1].badges.size(), 1U);
  EXPECT_EQ(g.findLabels[1].badges[0].question, 2);
  EXPECT_DOUBLE_EQ(g.findLabels[1].badges[0].box.x, one.x + g.radius + kLabelStart);
}

// Lanes that come from two children into one parent reach it in the order they leave, so
// that neither crosses the other.
TEST_F(PictureGeometryTest, BringsLanesFromTwoChildrenInSideBySide) {
  const std::vector<int> forest = {2, 2, 2};
  const PictureGeometry& g = geometryOf(forest, walksFrom(forest, {0, 1}));
  ASSERT_EQ(g.lanes.size(), 2U);
  const Lane& left = g.lanes[0].child == 0 ? g.lanes[0] : g.lanes[1];
  const Lane& right = g.lanes[0].child == 0 ? g.lanes[1] : g.lanes[0];
  EXPECT_DOUBLE_EQ(left.path.x, g.centres[0].x);
  EXPECT_DOUBLE_EQ(right.path.x, g.centres[1].x);
  EXPECT_DOUBLE_EQ(right.path.parentX - left.path.parentX, kLaneGap);
  EXPECT_LT(left.path.parentX, g.centres[2].x);
  EXPECT_GT(right.path.parentX, g.centres[2].x);
}

// Five walks up one chain take its last link together: the rows make room for five lanes.
TEST_F(PictureGeometryTest, WidensTheRowsForTheWidestBundleOfLanes) {
  const std::vector<int> chain = {1, 2, 3, 4, 5, 5};
  const PictureGeometry& g = geometryOf(chain, walksFrom(chain, {0, 1, 2, 3, 4}));
  EXPECT_EQ(widestBundle(g.scene, lanesOf(g.walks)), 5);
  EXPECT_EQ(g.row, 2 * g.radius + 4 * kLaneGap + 20);
  EXPECT_EQ(g.slot, 42);
  for (std::size_t v = 0; v + 1 < chain.size(); ++v) {
    EXPECT_DOUBLE_EQ(g.centres[v].y - g.centres[v + 1].y, g.row);
  }
}

// Shelves of boxes: each tree after the one before and a gap, until the next would go past
// start + limit; a tree wider than that has a shelf of its own.
struct ShelvesCase {
  const char* name;
  std::vector<double> widths;
  std::vector<int> rows;
  double limit;
  std::vector<int> shelfOf;
  std::vector<int> shelfRows;
};

TEST(PictureGeometryShelves, WrapsTreesIntoShelves) {
  const std::vector<ShelvesCase> cases = {
      {"no trees", {}, {}, 300, {}, {}},
      {"one tree", {100}, {3}, 300, {0}, {3}},
      // 100 + 10 + 100 + 10 + 100 = 320: the third box ends right at the limit.
      {"three that fit exactly", {100, 100, 100}, {1, 2, 1}, 320, {0, 0, 0}, {2}},
      {"three, one pixel too many", {100, 100, 100}, {1, 2, 1}, 319, {0, 0, 1}, {2, 1}},
      {"a tree wider than the limit", {50, 500, 50}, {1, 4, 2}, 200, {0, 1, 2}, {1, 4, 2}},
      {"the widest first", {500, 50, 50}, {4, 1, 2}, 200, {0, 1, 1}, {4, 2}},
  };
  for (const ShelvesCase& c : cases) {
    SCOPED_TRACE(c.name);
    const double start = 7;
    const double gap = 10;
    const std::vector<double> gaps(c.widths.size(), gap);
    const Shelving shelving = shelveTrees(c.widths, c.rows, gaps, start, c.limit);
    EXPECT_EQ(shelving.shelfOf, c.shelfOf);
    EXPECT_EQ(shelving.shelfRows, c.shelfRows);
    ASSERT_EQ(shelving.rightOf.size(), c.shelfRows.size());
    for (std::size_t t = 0; t < c.widths.size(); ++t) {
      const bool firstOnShelf = t == 0 || shelving.shelfOf[t] != shelving.shelfOf[t - 1];
      EXPECT_EQ(shelving.leftOf[t],
                firstOnShelf ? start : shelving.leftOf[t - 1] + c.widths[t - 1] + gap);
      // A box goes past the limit only when it is alone on its shelf.
      const bool alone = firstOnShelf && (t + 1 == c.widths.size() ||
                                          shelving.shelfOf[t + 1] != shelving.shelfOf[t]);
      if (!alone) {
        EXPECT_LE(shelving.leftOf[t] + c.widths[t], start + c.limit);
      }
    }
  }
}

// Sixty single nodes: boxes of 30, 12 apart from x = 82, in shelves about 1.5 times as wide as
// the shelves are tall in all: 60 × 42 × 78 square pixels give shelves of 543 pixels, 13 nodes to
// a shelf, each shelf a size strip, a circle and a gap below the one before.
TEST_F(PictureGeometryTest, WrapsManyTreesIntoShelvesWithinTheWidestShelf) {
  std::vector<int> singles(60);
  std::iota(singles.begin(), singles.end(), 0);
  // As a page draws them: every node a circle, for its frames to mark.
  const PictureGeometry g =
      pictureGeometry(singles.data(), {}, wholeScene(singles.data(), 60), "a caption", false);
  ASSERT_EQ(g.shelves.size(), 5U);
  for (std::size_t s = 1; s < g.shelves.size(); ++s) {
    EXPECT_DOUBLE_EQ(g.shelves[s].top - g.shelves[s - 1].top,
                     kSizeStrip + 2 * g.radius + kShelfGap);
  }
  std::vector<int> perShelf(g.shelves.size(), 0);
  for (std::size_t v = 0; v < singles.size(); ++v) {
    const Point c = g.centres[v];
    EXPECT_LE(c.x + g.radius, 82 + 543.3);
    const auto shelf = std::find_if(g.shelves.begin(), g.shelves.end(), [&](const Shelf& s) {
      return c.y == s.top + kSizeStrip + g.radius;
    });
    ASSERT_NE(shelf, g.shelves.end()) << "node " << v;
    ++perShelf[static_cast<std::size_t>(shelf - g.shelves.begin())];
  }
  EXPECT_EQ(perShelf, (std::vector<int>{13, 13, 13, 13, 8}));
  EXPECT_EQ(g.centres[13].x, g.centres[0].x);
  EXPECT_EQ(g.centres[1].x - g.centres[0].x, 30 + kSingleGap);
}

// Single nodes of consecutive numbers, kShortestRun or more of them, unmarked and without a
// label, are drawn as one run, "6–19: one node each", in order among the trees, and their
// circles are left out; marked ones stay circles and split the runs.
TEST(PictureGeometryRuns, DrawsManySingleNodesAsRunsInOrder) {
  struct Case {
    const char* name;
    std::vector<int> parents;
    std::vector<int> changed;       // marked as changed entries, without a label
    std::vector<std::string> runs;  // in order
    std::vector<int> circles;       // the nodes still drawn as circles, in order
  };
  const auto singles = [](int n) {
    std::vector<int> parents(static_cast<std::size_t>(n));
    std::iota(parents.begin(), parents.end(), 0);
    return parents;
  };
  std::vector<int> twoTrees = singles(20);  // 1 under 0, 19 under 18
  twoTrees[1] = 0;
  twoTrees[19] = 18;
  const std::vector<Case> cases = {
      {"twenty single nodes", singles(20), {}, {"0–19: one node each"}, {}},
      {"too few for a run", singles(kShortestRun - 1), {}, {}, {0, 1, 2, 3, 4}},
      {"a changed entry splits the run",
       singles(20),
       {7},
       {"0–6: one node each", "8–19: one node each"},
       {7}},
      {"between trees", twoTrees, {}, {"2–17: one node each"}, {0, 1, 18, 19}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.parents.size());
    Marks marks;
    marks.changed = c.changed;
    const PictureGeometry g = pictureGeometry(c.parents.data(), marks,
                                              wholeScene(c.parents.data(), n), "a caption", true);
    std::vector<std::string> runs;
    for (const PlacedText& run : g.runs) {
      runs.push_back(run.text);
    }
    EXPECT_EQ(runs, c.runs);
    std::vector<int> circles;
    for (int v = 0; v < n; ++v) {
      if (g.inRun.empty() || g.inRun[static_cast<std::size_t>(v)] == 0) {
        circles.push_back(g.scene.node[static_cast<std::size_t>(v)]);
      }
    }
    EXPECT_EQ(circles, c.circles);
    // In order: each run starts right of, or below, what comes before it in node order.
    for (std::size_t r = 0; r < g.runs.size(); ++r) {
      const Box box = textBox(g.runs[r], false);
      for (std::size_t other = 0; other < g.runs.size(); ++other) {
        EXPECT_TRUE(other == r || !overlap(box, textBox(g.runs[other], false)));
      }
      for (const Box& item : itemBoxes(g)) {
        EXPECT_FALSE(overlap(box, item));
      }
    }
    for (int v = 1; v < n; ++v) {
      const Point a = g.centres[static_cast<std::size_t>(v - 1)];
      const Point b = g.centres[static_cast<std::size_t>(v)];
      if (c.parents[static_cast<std::size_t>(v)] == v &&
          c.parents[static_cast<std::size_t>(v - 1)] == v - 1) {
        EXPECT_TRUE(a.y < b.y || (a.y == b.y && a.x <= b.x)) << "node " << v;
      }
    }
  }
}

// A star of 30 leaves has them in a grid of 12 columns, row by row in order below its root; the
// links of the lower rows go up a trunk half a slot left of their column and join the first
// row's bar; every row is labelled with the depth of its nodes.
TEST_F(PictureGeometryTest, WrapsTheLeavesOfAStarIntoAGrid) {
  std::vector<int> star(31, 30);
  EXPECT_EQ(gridColumns(12, 42, 66), 0);
  EXPECT_EQ(gridColumns(30, 42, 66), 12);
  EXPECT_EQ(gridColumns(2000, 42, 66), 69);  // √(1.5 × 2000 × 66 / 42) = 68.7
  const PictureGeometry& g = geometryOf(star);
  const Point root = g.centres[30];
  const Point first = g.centres[0];
  for (int leaf = 0; leaf < 30; ++leaf) {
    SCOPED_TRACE("leaf " + std::to_string(leaf));
    EXPECT_DOUBLE_EQ(g.centres[leaf].x, first.x + (leaf % 12) * g.slot);
    EXPECT_DOUBLE_EQ(g.centres[leaf].y, root.y + (1 + leaf / 12) * g.row);
    const Elbow link = linkElbow(g, leaf);
    EXPECT_DOUBLE_EQ(link.bar, g.centres[leaf].y - g.row / 2);
    EXPECT_DOUBLE_EQ(link.trunkX, leaf < 12 ? 0 : g.centres[leaf].x - g.slot / 2);
    EXPECT_DOUBLE_EQ(link.topBar, leaf < 12 ? 0 : root.y + g.row / 2);
  }
  EXPECT_DOUBLE_EQ(root.x, first.x + 5.5 * g.slot) << "over the middle of the first row";
  std::vector<int> depths;
  for (const DepthLabel& label : g.depthLabels) {
    depths.push_back(label.depth);
  }
  EXPECT_EQ(depths, (std::vector<int>{0, 1, 1, 1}));
}

// From 50 nodes on no picture is more than three times as wide as it is tall, for forests of
// single nodes, stars (as compress all leaves them), chains, random links, union by size, and
// each of those last two compressed: wide trees with many children that are not leaves have
// bands.
TEST(PictureGeometryAspect, KeepsLargePicturesWithinThreeTimesAsWideAsTall) {
  std::mt19937 random(5);
  for (const int n : {50, 200, 2000}) {
    std::vector<int> singles(static_cast<std::size_t>(n));
    std::iota(singles.begin(), singles.end(), 0);
    std::vector<int> stars(static_cast<std::size_t>(n));  // five stars
    for (int x = 0; x < n; ++x) {
      stars[static_cast<std::size_t>(x)] = x % 5;
    }
    std::vector<int> chains(static_cast<std::size_t>(n));  // four chains
    for (int x = 0; x < n; ++x) {
      chains[static_cast<std::size_t>(x)] = x < 4 ? x : x - 4;
    }
    const std::vector<int> links = randomForest(random, n, ForestKind::kRandomLinks);
    const std::vector<int> bySize = randomForest(random, n, ForestKind::kUnionBySize);
    // Each entry points at its root, as compress all leaves it.
    const auto compressed = [](std::vector<int> parents) {
      for (int& p : parents) {
        while (parents[static_cast<std::size_t>(p)] != p) {
          p = parents[static_cast<std::size_t>(p)];
        }
      }
      return parents;
    };
    const std::vector<std::pair<const char*, std::vector<int>>> forests = {
        {"single nodes", singles},
        {"one star", std::vector<int>(static_cast<std::size_t>(n), n - 1)},
        {"five stars", stars},
        {"four chains", chains},
        {"random links", links},
        {"random links, compressed", compressed(links)},
        {"union by size", bySize},
        {"union by size, compressed", compressed(bySize)},
    };
    for (const auto& [name, parents] : forests) {
      SCOPED_TRACE(std::string(name) + ", " + std::to_string(n) + " nodes");
      const PictureGeometry g = chosenGeometry(parents.data(), n, {}, "a caption", {});
      EXPECT_LE(g.width, 3 * g.height);
      if (n == 200 && std::string(name) == "five stars") {
        EXPECT_LE(g.width, 2000);
      }
    }
  }
}

// A focus on nothing is not blank: it draws the largest trees and its caption says so, without
// speaking of questions.
TEST(PictureGeometryFocus, ShowsTheLargestTreesWhenNothingIsMarked) {
  const std::vector<int> parents = {0, 2, 2, 3, 3, 3};  // trees of 1, 2 and 3 nodes
  DrawOptions options;
  options.view = View::kFocus;
  const PictureGeometry g = chosenGeometry(parents.data(), 6, {}, "a caption", options);
  EXPECT_EQ(g.scene.nodeItems, 6);
  std::vector<std::string> lines;
  for (const PlacedText& line : g.captionLines) {
    lines.push_back(line.text);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "a caption",
                       "Focus: nothing is marked, so only the largest trees; +k stands for k more "
                       "nodes.",
                       "Not drawn: 0 trees, 0 nodes."}));
}

// Compresses the walk from x in `parents`: every node on it below its root's child now points at
// the root. Gives the marks of that: the changed entries and their old links.
Marks compressFrom(std::vector<int>& parents, int x) {
  int root = x;
  while (parents[static_cast<std::size_t>(root)] != root) {
    root = parents[static_cast<std::size_t>(root)];
  }
  Marks marks;
  for (int y = x; parents[static_cast<std::size_t>(y)] != root;) {
    const int up = parents[static_cast<std::size_t>(y)];
    marks.changed.push_back(y);
    marks.oldLinks.push_back({y, up});
    parents[static_cast<std::size_t>(y)] = root;
    y = up;
  }
  std::sort(marks.changed.begin(), marks.changed.end());
  sortByNode(marks.oldLinks);
  return marks;
}

// All trees in one shelf, left to right, as a page arranges them: without room for labels.
Arrangement inOneShelf(const std::vector<int>& parents) {
  Arrangement arrangement;
  int rows = 0;
  for (const TreeBox& box : measureTrees(parents.data(), static_cast<int>(parents.size()))) {
    arrangement.shelfOf.push_back(0);
    arrangement.leftOf.push_back(arrangement.width);
    arrangement.width += box.width;
    rows = std::max(rows, box.rows);
  }
  arrangement.shelfRows = {rows};
  return arrangement;
}

// No label's box meets a circle, a stub, a walk's arrowhead or another label: "was P" moves beside,
// below, left of or above its node, or goes where there is no room, and the footnote counts it;
// past kMostOldLinksDrawn old links none is drawn, and the caption says so.
TEST(PictureGeometryLabels, CoverNoNodeAndNoOtherLabel) {
  std::mt19937 random(9);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const int n = 5 + static_cast<int>(random() % 120);
    std::vector<int> parents = randomForest(random, n, static_cast<ForestKind>(round % 3));
    Marks marks;
    for (int k = 0; k < 1 + round % 4; ++k) {
      const Marks more = compressFrom(parents, static_cast<int>(random() % n));
      marks.changed.insert(marks.changed.end(), more.changed.begin(), more.changed.end());
      marks.oldLinks.insert(marks.oldLinks.end(), more.oldLinks.begin(), more.oldLinks.end());
    }
    std::sort(marks.changed.begin(), marks.changed.end());
    marks.changed.erase(std::unique(marks.changed.begin(), marks.changed.end()),
                        marks.changed.end());
    sortByNode(marks.oldLinks);
    // Where the old parents' links were walked, the walk's labels take part too.
    marks.walks.push_back({static_cast<int>(random() % n), 0});
    // And a walk of its steps, whose arrowheads no label covers.
    const Marks walk = walksFrom(parents, {static_cast<int>(random() % n)});
    marks.walks.push_back(walk.walks.front());
    const Arrangement arranged = inOneShelf(parents);
    for (const bool page : {false, true}) {
      const PictureGeometry g =
          pictureGeometry(parents.data(), marks, wholeScene(parents.data(), n), "a caption", !page,
                          page ? &arranged : nullptr);
      const std::vector<Box> items = itemBoxes(g);
      const std::vector<Box> labels = labelBoxes(g);
      for (std::size_t a = 0; a < labels.size(); ++a) {
        for (const Box& item : items) {
          EXPECT_FALSE(overlap(labels[a], item)) << "label " << a << (page ? " on a page" : "");
        }
        for (std::size_t b = a + 1; b < labels.size(); ++b) {
          EXPECT_FALSE(overlap(labels[a], labels[b])) << "labels " << a << " and " << b;
        }
      }
      for (const Lane& lane : g.lanes) {
        if (!lane.arrowhead) {
          continue;
        }
        const Box head = {lane.path.parentX - 5, lane.path.parentBottom, 10, 10};
        for (const Box& label : labels) {
          EXPECT_FALSE(overlap(head, label)) << "the arrowhead into the parent of " << lane.child;
        }
        for (int v = 0; v < g.scene.size(); ++v) {
          if (v != g.scene.parent[static_cast<std::size_t>(lane.child)]) {
            EXPECT_FALSE(overlap(head, items[static_cast<std::size_t>(v)])) << "item " << v;
          }
        }
      }
      EXPECT_EQ(g.unlabelledOldLinks > 0, !g.footnote.text.empty());
    }
  }
  // A star of 60 leaves, each of which was under the leaf before: too many old links to draw.
  std::vector<int> star(61, 60);
  Marks many;
  for (int x = 1; x < 60; ++x) {
    many.changed.push_back(x);
    many.oldLinks.push_back({x, x - 1});
  }
  const PictureGeometry g =
      pictureGeometry(star.data(), many, wholeScene(star.data(), 61), "a caption", true);
  EXPECT_TRUE(g.oldLinks.empty());
  EXPECT_EQ(g.undrawnOldLinks, 59);
  EXPECT_EQ(g.captionLines.back().text,
            "The old links of 59 changed entries are not drawn: too many to tell apart.");
}

// The key names the walks' styles that the picture uses.
struct KeyCase {
  int walks;
  std::vector<std::string_view> kinds;
};

TEST_F(PictureGeometryTest, KeysTheMarksThatThePictureUses) {
  const std::vector<std::string_view> plain = {"root", "node", "link"};
  const std::vector<std::string_view> walked = {"root", "node", "link", "asked",
                                                "walk", "step", "find"};
  const auto with = [](std::vector<std::string_view> kinds,
                       std::initializer_list<std::string_view> more) {
    kinds.insert(kinds.end(), more);
    return kinds;
  };
  const std::vector<KeyCase> cases = {
      {0, plain},
      {1, walked},
      {6, walked},
      {7, with(walked, {"dashed"})},
      {13, with(walked, {"dashed", "dotted"})},
      {19, with(walked, {"dashed", "dotted", ""})},
  };
  std::vector<int> singles(25);
  std::iota(singles.begin(), singles.end(), 0);
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.walks) + " walks");
    Marks marks;
    for (int w = 0; w < c.walks; ++w) {
      marks.walks.push_back({w, 0});
    }
    const PictureGeometry& g = geometryOf(singles, marks);
    std::vector<std::string_view> kinds;
    for (const std::vector<KeyEntry>& row : g.keyRows) {
      for (const KeyEntry& entry : row) {
        kinds.push_back(entry.kind);
      }
    }
    EXPECT_EQ(kinds, c.kinds);
    // Each row within the limit, unless it holds one entry.
    for (const std::vector<KeyEntry>& row : g.keyRows) {
      double width = 0;
      for (const KeyEntry& entry : row) {
        width += keyEntryWidth(entry.meaning);
      }
      EXPECT_TRUE(row.size() == 1 || width <= g.keyLimit) << width;
    }
  }
}

// Entries whose meanings are ten characters long take 52 + 72 = 124 pixels each.
struct WrapCase {
  const char* name;
  int entries;
  double limit;
  std::vector<std::size_t> rowSizes;
};

TEST(PictureGeometryKey, WrapsTheKeyIntoRows) {
  const std::vector<WrapCase> cases = {
      {"two to a row exactly", 5, 248, {2, 2, 1}},
      {"one to a row", 3, 247.5, {1, 1, 1}},
      {"an entry wider than the limit", 2, 100, {1, 1}},
      {"all in one", 4, 1560, {4}},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<KeyEntry> entries;
    for (int e = 0; e < c.entries; ++e) {
      entries.push_back({"node", "0123456789"});
    }
    EXPECT_DOUBLE_EQ(keyEntryWidth("0123456789"), 124);
    const std::vector<std::vector<KeyEntry>> rows = wrapKey(entries, c.limit);
    std::vector<std::size_t> sizes;
    for (const std::vector<KeyEntry>& row : rows) {
      sizes.push_back(row.size());
    }
    EXPECT_EQ(sizes, c.rowSizes);
  }
}

TEST(PictureGeometryKey, PlacesTheKeyRowByRow) {
  std::vector<std::vector<KeyEntry>> rows = {{{"size", "nodes in the tree"}, {"root", "root"}},
                                             {{"", "a note without a sample"}}};
  placeKey(rows, 50);
  const KeyEntry& size = rows[0][0];
  EXPECT_EQ(size.sample.left, kMargin);
  EXPECT_EQ(size.sample.y, 50);
  // The size's sample is a text, so its meaning starts 20 pixels further on, and so does the
  // next entry.
  EXPECT_EQ(size.text, (Point{kMargin + kKeySample + 20, baselineOf(50)}));
  // A sample's text, "size S", "+k" or a badge's number, stands on its meaning's baseline.
  EXPECT_EQ(size.sample.baseline(), size.text.y);
  EXPECT_EQ(size.sample.badge().number.y, size.text.y);
  const KeyEntry& root = rows[0][1];
  EXPECT_DOUBLE_EQ(root.sample.left, kMargin + keyEntryWidth("nodes in the tree") + 20);
  EXPECT_DOUBLE_EQ(root.sample.middle(), root.sample.left + 12);
  EXPECT_DOUBLE_EQ(root.text.x, root.sample.left + kKeySample);
  const KeyEntry& note = rows[1][0];
  EXPECT_EQ(note.sample.y, 50 + kKeyLine);
  EXPECT_EQ(note.text, (Point{kMargin, baselineOf(50 + kKeyLine)}));
}

// measureTrees gives each tree's box with a slot's gap (a single node's with kSingleGap) and its
// shelf's height, as the geometry has them.
TEST_F(PictureGeometryTest, MeasuresTheTreesAsTheGeometryPlacesThem) {
  const std::vector<int> forest = {1, 2, 2, 3, 5, 5};
  const PictureGeometry& g = geometryOf(forest);
  const std::vector<TreeBox> boxes = measureTrees(forest.data(), static_cast<int>(forest.size()));
  ASSERT_EQ(boxes.size(), 3U);
  ASSERT_EQ(g.trees.size(), 3U);
  const std::vector<int> roots = {2, 3, 5};
  const std::vector<int> rows = {3, 1, 2};
  for (std::size_t t = 0; t < boxes.size(); ++t) {
    SCOPED_TRACE("tree " + std::to_string(t));
    EXPECT_EQ(boxes[t].root, roots[t]);
    EXPECT_EQ(boxes[t].rows, rows[t]);
    EXPECT_EQ(boxes[t].width, g.trees[t].boxWidth + (t == 1 ? kSingleGap : g.slot));
    EXPECT_EQ(boxes[t].height, kSizeStrip + 2 * g.radius + (rows[t] - 1) * g.row + kShelfGap);
  }
  // The trees follow one another, a box and its gap apart.
  for (std::size_t t = 1; t < boxes.size(); ++t) {
    EXPECT_DOUBLE_EQ(g.trees[t].origin.x - g.trees[t].boxLeft,
                     g.trees[t - 1].origin.x - g.trees[t - 1].boxLeft + boxes[t - 1].width);
  }
}

}  // namespace
}  // namespace unionfind::drawing
