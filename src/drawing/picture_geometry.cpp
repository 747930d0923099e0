#include "drawing/picture_geometry.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <initializer_list>
#include <numeric>
#include <string>
#include <unordered_map>
#include <utility>

#include "common/counted.hpp"
#include "drawing/layout.hpp"

namespace unionfind::drawing {

using common::counted;

namespace {

std::size_t at(int v) {
  return static_cast<std::size_t>(v);
}

int digits(long long value) {
  int count = 1;
  for (; value >= 10; value /= 10) {
    ++count;
  }
  return count;
}

// Text widths are estimated: 12 px DejaVu Sans, whose digits are 7.6 px wide, averages about
// 7.2 px a character in these labels; bold digits are 8.4 px wide.
constexpr double kCharWidth = 7.2;
constexpr double kDigitWidth = 7.7;
constexpr double kBoldDigitWidth = 8.4;
// Needs a text; gives its estimated width at 12 px. O(1).
double textWidth(std::string_view text) {
  return kCharWidth * static_cast<double>(text.size());
}

// Needs the row height; gives how far below two nodes an old link between them curves, at most:
// nearly half a row. O(1).
double oldLinkDip(double row) {
  return row * 0.45;
}

// Needs a question's number; gives the width of its badge: at least a circle, wider for more
// digits. O(digits).
double badgeWidth(int number) {
  return std::max(kBadgeHeight, kBoldDigitWidth * digits(number) + 8);
}

// Needs the scene and its items; fills the trees' roots and node counts (stubs' hidden nodes
// included) and gives each item's tree. O(items).
std::vector<int> countTrees(const Scene& scene, const Children& items,
                            std::vector<TreePlace>& trees) {
  std::vector<int> treeOf(at(scene.size()));
  inPreorder(items, [&](const Visit& visit) {
    treeOf[at(visit.item)] = visit.tree;
    if (visit.depth == 0) {
      trees.push_back({visit.item, 0, 0, 0, 0, {}});
    }
    trees.back().nodes += scene.isStub(visit.item) ? scene.hidden[at(visit.item)] : 1;
  });
  return treeOf;
}

// Needs the scene and the marks; fills g.walks, one for each asked item that the scene shows,
// numbered in the order first asked, each with the questions that asked it, and g.walkAt.
// O(the walks' steps + walks log items).
void collectWalks(PictureGeometry& g, const Marks& marks) {
  const Scene& scene = g.scene;
  g.walkAt.assign(at(scene.size()), -1);
  for (std::size_t q = 0; q < marks.walks.size(); ++q) {
    const Walk& walk = marks.walks[q];
    const int from = scene.itemOf(walk.from);
    if (from < 0) {
      continue;
    }
    int& index = g.walkAt[at(from)];
    if (index < 0) {
      index = static_cast<int>(g.walks.size());
      WalkPath path{from, walk.steps, {}, {from}, index % kWalkStyleCount};
      for (long long step = 0; step < walk.steps; ++step) {
        path.items.push_back(scene.parent[at(path.items.back())]);
      }
      g.walks.push_back(std::move(path));
    }
    g.walks[at(index)].questions.push_back(static_cast<int>(q) + 1);
  }
}

// Needs the scene and the marks; gives by item the item of its old parent, or -1; empty when
// the marks have no old links. O(items + old links log items).
std::vector<int> oldParentsOf(const Scene& scene, const Marks& marks) {
  std::vector<int> oldParent;
  if (marks.oldLinks.empty()) {
    return oldParent;
  }
  oldParent.assign(at(scene.size()), -1);
  for (const OldLink& old : marks.oldLinks) {
    const int item = scene.itemOf(old.node);
    const int parent = scene.itemOf(old.parent);
    if (item >= 0 && parent >= 0) {
      oldParent[at(item)] = parent;
    }
  }
  return oldParent;
}

// Needs g.scene and g.walks; gives item v's find label, "find(6) = 11 (4 steps)", or "" when no
// walk was asked there. O(digits).
std::string findText(const PictureGeometry& g, int v) {
  const WalkPath* walk = g.walkFrom(v);
  if (walk == nullptr) {
    return "";
  }
  return "find(" + std::to_string(g.scene.node[at(v)]) +
         ") = " + std::to_string(g.scene.node[at(walk->items.back())]) + " (" +
         counted(walk->steps, "step", "steps") + ")";
}

// Needs g.scene and g.oldParent; gives item v's "was 5", or "" when it has no old link.
// O(digits).
std::string oldParentText(const PictureGeometry& g, int v) {
  if (g.oldParent.empty() || g.oldParent[at(v)] < 0) {
    return "";
  }
  return "was " + std::to_string(g.scene.node[at(g.oldParent[at(v)])]);
}

// Needs g.walks; gives the width of item v's badges, the gaps after them included. O(badges).
double badgesWidth(const PictureGeometry& g, int v) {
  const WalkPath* walk = g.walkFrom(v);
  if (walk == nullptr) {
    return 0;
  }
  double width = 0;
  for (int q : walk->questions) {
    width += badgeWidth(q) + kBadgeGap;
  }
  return width;
}

// Needs g.scene, g.walks and g.oldParent; gives the width of item v's label: its badges, its
// find text and its old parent, 0 when it has none. O(its label).
double labelWidth(const PictureGeometry& g, int v) {
  const std::string find = findText(g, v);
  const std::string old = oldParentText(g, v);
  if (find.empty() && old.empty()) {
    return 0;
  }
  double width = badgesWidth(g, v) + textWidth(find);
  if (!old.empty()) {
    width += (find.empty() ? 0 : 10) + textWidth(old);
  }
  return width;
}

std::string sizeText(long long nodes) {
  return "size " + std::to_string(nodes);
}

// Needs g.radius, g.slot, the layout and the trees' roots and nodes; fills each tree's rows and
// box: its width, and the distance from its left edge to the centre of its slot 0; the box
// holds the tree and the size label above its root. O(trees).
void measureBoxes(PictureGeometry& g, const Layout& layout) {
  for (std::size_t t = 0; t < g.trees.size(); ++t) {
    TreePlace& tree = g.trees[t];
    const double rootX = g.radius + layout.places[at(tree.root)].x * g.slot;
    double boxLeft = 0;
    double boxRight = layout.width[t] * g.slot + 2 * g.radius;
    if (tree.nodes >= 2) {
      const double half = textWidth(sizeText(tree.nodes)) / 2;
      boxLeft = std::min(boxLeft, rootX - half);
      boxRight = std::max(boxRight, rootX + half);
    }
    tree.rows = layout.rows[t];
    tree.boxLeft = g.radius - boxLeft;
    tree.boxWidth = boxRight - boxLeft;
  }
}

// Needs g.radius and g.row; gives the height of a shelf of `rows` rows, the gap below it
// included. O(1).
double shelfHeight(const PictureGeometry& g, int rows) {
  return kSizeStrip + 2 * g.radius + (rows - 1) * g.row + kShelfGap;
}

// Needs the caption, the marks and g.scene, g.showMarks; gives the caption's lines, not placed.
// O(their length).
std::vector<PlacedText> captionTexts(const PictureGeometry& g, const Marks& marks) {
  const Scene& scene = g.scene;
  std::vector<PlacedText> lines = {{g.title, {}}};
  if (g.showMarks && !marks.note.empty()) {
    lines.push_back({marks.note, {}});
  }
  if (g.undrawnOldLinks > 0) {
    // A page's table shows each changed entry's old parent, and its frames name the first ones.
    lines.push_back({"The old links of " +
                         counted(g.undrawnOldLinks, "changed entry", "changed entries") +
                         (g.showMarks ? " are not drawn: too many to tell apart."
                                      : " are not drawn: too many to tell apart; the table "
                                        "shows each old parent, and the text of each frame "
                                        "names the first " +
                                            std::to_string(kMostOldLinksDrawn) + "."),
                     {}});
  }
  if (scene.largest) {
    lines.push_back(
        {"Focus: nothing is marked, so only the largest trees; +k stands for k more "
         "nodes.",
         {}});
    lines.push_back({"Not drawn: " + counted(scene.undrawnTrees, "tree", "trees") + ", " +
                         counted(scene.undrawnNodes, "node", "nodes") + ".",
                     {}});
  } else if (scene.focus) {
    const bool walksOnly = marks.changed.empty() && !marks.newLink;
    lines.push_back({walksOnly ? "Focus: only the trees with a question, and in them only the "
                                 "walks; +k stands for k more nodes."
                               : "Focus: only the trees with a mark, and in them only the marked "
                                 "nodes and their paths to the root; +k stands for k more nodes.",
                     {}});
    if (scene.undrawnChanged == 0) {
      lines.push_back({"Not drawn: " + counted(scene.undrawnTrees, "tree", "trees") +
                           (walksOnly ? " without a question, " : " without a mark, ") +
                           counted(scene.undrawnNodes, "node", "nodes") + ".",
                       {}});
    } else {
      lines.push_back({"Not drawn: " + counted(scene.undrawnTrees, "tree", "trees") + ", " +
                           counted(scene.undrawnNodes, "node", "nodes") + ", " +
                           std::to_string(scene.undrawnChanged) +
                           " of them changed entries, for which there was no room.",
                       {}});
    }
    if (scene.foldedChanged > 0) {
      lines.push_back(
          {"Folded: " + counted(scene.foldedChanged, "changed entry", "changed entries") +
               ", counted in the +k boxes with a dark border.",
           {}});
    }
  }
  return lines;
}

// Needs g.showMarks, g.bits, g.walks, g.oldParent, g.scene and the trees' nodes; gives the
// key's entries, the marks used and the parts drawn, not placed; without marks shown (a page,
// which keys its marks once beside its pictures) only the parts drawn. O(items).
std::vector<KeyEntry> keyEntries(const PictureGeometry& g) {
  std::vector<KeyEntry> entries = {
      {"root", "root"}, {"node", "node"}, {"link", "link to its parent"}};
  if (!g.walks.empty()) {
    entries.push_back({"asked", "asked"});
    entries.push_back({"walk", "on a walk"});
    entries.push_back({"step", "a walk's step"});
    entries.push_back({"find", "walk 1 and its question"});
    const auto walks = static_cast<int>(g.walks.size());
    if (walks > kWalkColourCount) {
      entries.push_back({"dashed", "walks 7 to 12"});
    }
    if (walks > 2 * kWalkColourCount) {
      entries.push_back({"dotted", "walks 13 to 18"});
    }
    if (walks > kWalkStyleCount) {
      entries.push_back({"", "from walk 19 the styles repeat: the badges tell the walks apart"});
    }
  }
  const auto anyItem = [&](ItemMark mark) {
    return std::any_of(g.bits.begin(), g.bits.end(),
                       [&](std::uint8_t bits) { return g.showMarks && (bits & mark) != 0; });
  };
  if (anyItem(kNewLinkChild)) {
    entries.push_back({"new link", "new link (unify)"});
  }
  if (anyItem(kChanged) || (g.showMarks && g.scene.foldedChanged + g.scene.undrawnChanged > 0)) {
    entries.push_back({"changed", "changed entry"});
  }
  if (g.showMarks && !g.oldParent.empty()) {
    entries.push_back({"old link", "the link it had"});
  }
  if (std::find(g.scene.node.begin(), g.scene.node.end(), Scene::kStub) != g.scene.node.end()) {
    entries.push_back({"stub", "k more nodes"});
  }
  // A page's pictures have one key whatever their trees, so that they have one size.
  if (!g.showMarks || std::any_of(g.trees.begin(), g.trees.end(),
                                  [](const TreePlace& tree) { return tree.nodes >= 2; })) {
    entries.push_back({"size", "nodes in the tree"});
  }
  return entries;
}

// Needs g.keyRows; gives the widest row of the key. O(entries).
double keyWidth(const PictureGeometry& g) {
  double widest = 0;
  for (const std::vector<KeyEntry>& row : g.keyRows) {
    double rowWidth = 0;
    for (const KeyEntry& entry : row) {
      rowWidth += keyEntryWidth(entry.meaning);
    }
    widest = std::max(widest, rowWidth);
  }
  return widest;
}

// Needs g.captionLines; gives the width that the caption takes, the margins included.
// O(lines).
double captionWidth(const PictureGeometry& g) {
  double widest = 0;
  for (const PlacedText& line : g.captionLines) {
    widest = std::max(widest, 7.8 * static_cast<double>(line.text.size()));
  }
  return 2 * kMargin + widest;
}

// Needs g.captionLines and g.keyRows; gives the height of the caption and the key above the
// trees. O(1).
double topHeight(const PictureGeometry& g) {
  return 12 + kCaptionLine * static_cast<double>(g.captionLines.size()) +
         kKeyLine * static_cast<double>(g.keyRows.size());
}

// "12–199: one node each"
std::string runText(int first, int last) {
  return std::to_string(first) + "–" + std::to_string(last) + ": one node each";
}

}  // namespace

double runWidth(const NodeRun& run, double singleWidth) {
  return textWidth(runText(run.first, run.last)) + singleWidth;
}

namespace {

// Needs the trees, g.scene and `runs`, increasing and none adjacent; marks the items of their
// nodes in g.inRun and puts their texts, not placed, in g.runs. O(items + runs).
void setRuns(PictureGeometry& g, const std::vector<NodeRun>& runs) {
  if (runs.empty()) {
    return;
  }
  g.inRun.assign(at(g.scene.size()), 0);
  for (const NodeRun& run : runs) {
    g.runs.push_back({runText(run.first, run.last), {}});
  }
  auto run = runs.begin();
  for (const TreePlace& tree : g.trees) {
    const int node = g.scene.node[at(tree.root)];
    while (run != runs.end() && run->last < node) {
      ++run;
    }
    if (run != runs.end() && run->first <= node) {
      g.inRun[at(tree.root)] = 1;
    }
  }
}

// Needs g.scene, g.bits, g.radius and the trees' nodes and boxes; gathers each kShortestRun or
// more single-node trees of consecutive nodes, unmarked and without labels, into a run: g.inRun
// marks their items, g.runs holds the run's text (not placed), and the first tree's box becomes
// the text's. Gives by tree the tree whose box holds it: itself, or its run's first. O(trees).
std::vector<int> gatherRuns(PictureGeometry& g) {
  std::vector<int> holder(g.trees.size());
  std::iota(holder.begin(), holder.end(), 0);
  const auto plain = [&](std::size_t t) {
    const TreePlace& tree = g.trees[t];
    return tree.nodes == 1 && !g.scene.isStub(tree.root) && tree.boxWidth <= 2 * g.radius &&
           (g.bits.empty() || g.bits[at(tree.root)] == 0);
  };
  const auto nodeOf = [&](std::size_t t) { return g.scene.node[at(g.trees[t].root)]; };
  for (std::size_t t = 0; t < g.trees.size();) {
    std::size_t end = t;
    while (end < g.trees.size() && plain(end) && (end == t || nodeOf(end) == nodeOf(end - 1) + 1)) {
      ++end;
    }
    if (end - t < static_cast<std::size_t>(kShortestRun)) {
      t = std::max(end, t + 1);
      continue;
    }
    if (g.inRun.empty()) {
      g.inRun.assign(at(g.scene.size()), 0);
    }
    g.runs.push_back({runText(nodeOf(t), nodeOf(end - 1)), {}});
    g.trees[t].boxWidth = textWidth(g.runs.back().text);
    for (std::size_t k = t; k < end; ++k) {
      g.inRun[at(g.trees[k].root)] = 1;
      holder[k] = static_cast<int>(t);
    }
    t = end;
  }
  return holder;
}

// Needs the trees' boxes and rows, g.radius, g.slot, g.row, g.oldParent, the caption and the
// key and each tree's holder (gatherRuns); sets the trees in shelves, left to right in root
// order, a run's trees where its text starts, single nodes close together, each
// shelf no wider than kWidestShelf (or shelvesLimit, where that would make the picture more than
// three times as wide as tall) or than its one tree, and the picture's size.
// O(trees).
void setShelves(PictureGeometry& g, const std::vector<int>& holder) {
  std::vector<double> boxWidth;  // by box: a tree's, or a run's
  std::vector<int> rows;
  std::vector<double> gapAfter;
  std::vector<double> taken;  // by box: the box and the gap after it
  std::vector<double> height;
  std::vector<std::size_t> boxOf;  // by tree
  for (std::size_t t = 0; t < g.trees.size(); ++t) {
    if (holder[t] != static_cast<int>(t)) {
      boxOf.push_back(boxOf[at(holder[t])]);
      continue;
    }
    boxOf.push_back(boxWidth.size());
    const TreePlace& tree = g.trees[t];
    boxWidth.push_back(tree.boxWidth);
    rows.push_back(tree.rows);
    // A single node without a label stands as close to the next tree as nodes of a row.
    const bool single = tree.nodes == 1 && tree.boxWidth <= 2 * g.radius;
    gapAfter.push_back(single ? kSingleGap : g.slot);
    taken.push_back(tree.boxWidth + gapAfter.back());
    height.push_back(shelfHeight(g, tree.rows));
  }
  const double start = kMargin + kDepthColumn;
  // A tree wider than the widest shelf widens them all.
  const double widest =
      std::max(kWidestShelf - start - kMargin,
               boxWidth.empty() ? 0 : *std::max_element(boxWidth.begin(), boxWidth.end()));
  // Old links curve below their nodes, at most this far.
  const double oldLinkRoom = g.oldParent.empty() ? 0 : oldLinkDip(g.row) + 4;
  // The widest shelves, unless they make the picture more than three times as wide as tall;
  // then shelves for a picture about kShelvesAspect times as wide.
  Shelving shelving = shelveTrees(boxWidth, rows, gapAfter, start, widest);
  double tall = topHeight(g);
  double wide = 0;
  for (std::size_t s = 0; s < shelving.shelfRows.size(); ++s) {
    tall += shelfHeight(g, shelving.shelfRows[s]) + oldLinkRoom;
    wide = std::max(wide, shelving.rightOf[s] + kMargin);
  }
  if (wide > 3 * tall) {
    shelving = shelveTrees(boxWidth, rows, gapAfter, start, shelvesLimit(taken, height, widest));
  }
  double top = topHeight(g);
  g.width = 0;
  for (std::size_t s = 0; s < shelving.shelfRows.size(); ++s) {
    const int shelfRows = shelving.shelfRows[s];
    g.shelves.push_back({top, shelfRows});
    top += kSizeStrip + 2 * g.radius + (shelfRows - 1) * g.row + oldLinkRoom + kShelfGap;
    g.width = std::max(g.width, shelving.rightOf[s] + kMargin);
  }
  for (std::size_t t = 0; t < g.trees.size(); ++t) {
    const std::size_t box = boxOf[t];
    g.trees[t].shelf = shelving.shelfOf[box];
    g.trees[t].origin = {shelving.leftOf[box] + g.trees[t].boxLeft,
                         g.shelves[at(shelving.shelfOf[box])].top + kSizeStrip + g.radius};
  }
  g.width = std::max({g.width, captionWidth(g), keyWidth(g) + 2 * kMargin});
  g.width = std::ceil(g.width);
  g.height = top;
}

// Needs the trees' boxes, g.radius, g.row, the caption and the key (wrapped within
// g.keyLimit); sets the trees where `arrangement` says, and the picture's size. Every shelf
// keeps room for the old links that curve below its nodes, whether this picture has any or not,
// so that all pictures of one arrangement have one size; the picture is at most three times as
// wide as tall. Needs one shelf and one left edge for
// each tree. O(trees + shelves).
void setArranged(PictureGeometry& g, const Arrangement& arrangement) {
  assert(arrangement.shelfOf.size() == g.trees.size() &&
         arrangement.leftOf.size() == g.trees.size());
  const double start = kMargin + kDepthColumn;
  double top = topHeight(g);
  for (std::size_t s = 0; s < arrangement.shelfRows.size(); ++s) {
    const int rows = arrangement.shelfRows[s];
    g.shelves.push_back({top, rows});
    top += shelfHeight(g, arrangement.shelfRoom.empty() ? rows : arrangement.shelfRoom[s]) +
           oldLinkDip(g.row) + 4;
  }
  for (std::size_t t = 0; t < g.trees.size(); ++t) {
    g.trees[t].shelf = arrangement.shelfOf[t];
    g.trees[t].origin = {start + arrangement.leftOf[t] + g.trees[t].boxLeft,
                         g.shelves[at(arrangement.shelfOf[t])].top + kSizeStrip + g.radius};
  }
  g.width = std::ceil(
      std::max({start + arrangement.width + kMargin, captionWidth(g), keyWidth(g) + 2 * kMargin}));
  // A blank below the shelves where they are few and wide, so that the picture is at most three
  // times as wide as tall.
  g.height = std::max(top, std::ceil(g.width / 3));
}

// Needs g.scene, g.radius, g.centres, g.bits and the placed g.lanes; sets where each lane
// meets the circles (beside them where the lanes are wider than the circle) and whether it ends
// in an arrowhead: when it is the only one that reaches its parent, and the new link's
// arrowhead is not there; then orders the lanes by walk. O(items + lanes log lanes).
void finishLanes(PictureGeometry& g) {
  if (g.lanes.empty()) {
    return;
  }
  const Scene& scene = g.scene;
  const auto edge = [&](double dx) {
    return std::sqrt(std::max(0.0, g.radius * g.radius - dx * dx));
  };
  std::vector<int> reaching(at(scene.size()), 0);
  for (const Lane& lane : g.lanes) {
    ++reaching[at(scene.parent[at(lane.child)])];
  }
  for (int v = 0; v < scene.size(); ++v) {
    if (g.has(v, kNewLinkChild)) {
      ++reaching[at(scene.parent[at(v)])];
    }
  }
  for (Lane& lane : g.lanes) {
    const int parent = scene.parent[at(lane.child)];
    const Point child = g.centres[at(lane.child)];
    const Point up = g.centres[at(parent)];
    lane.path.top = child.y - edge(lane.path.x - child.x);
    lane.path.parentBottom = up.y + edge(lane.path.parentX - up.x);
    lane.arrowhead = reaching[at(parent)] == 1;
    if (lane.path.trunkX == 0 && !g.trunkOf.empty() && g.trunkOf[at(lane.child)] != 0) {
      // Up the trunk beside the others, and along the first row's bar at this lane's height.
      lane.path.trunkX = g.trunkOf[at(lane.child)] + (lane.path.x - child.x);
      lane.path.topBar = lane.path.bar - (child.y - up.y) + g.row;
    }
  }
  std::stable_sort(g.lanes.begin(), g.lanes.end(),
                   [](const Lane& a, const Lane& b) { return a.walk < b.walk; });
}

// Needs g.scene, g.slot, g.centres, g.trees, the layout's parents, the layout and each item's
// tree; sets g.trunkOf: for each leaf in a grid's lower rows, half a slot left of its column,
// where the layout keeps the nodes beside the column a slot away; for each child in a lower
// band, the trunk left of its bands. O(items).
void setTrunks(PictureGeometry& g, const std::vector<int>& placedParents, const Layout& layout,
               const std::vector<int>& treeOf) {
  const Scene& scene = g.scene;
  if (std::equal(placedParents.begin(), placedParents.end(), scene.parent.begin()) &&
      layout.trunk.empty()) {
    return;
  }
  g.trunkOf.assign(at(scene.size()), 0);
  for (int v = 0; v < scene.size(); ++v) {
    if (placedParents[at(v)] != scene.parent[at(v)]) {
      g.trunkOf[at(v)] = g.centres[at(v)].x - g.slot / 2;
    } else if (!layout.trunk.empty() && layout.trunk[at(v)] >= 0) {
      g.trunkOf[at(v)] = g.trees[at(treeOf[at(v)])].origin.x + layout.trunk[at(v)] * g.slot;
    }
  }
}

// Needs g.scene, g.centres, g.row, g.trunkOf, the layout and g.lanes; sets, for each lane from
// a child in a lower band, its trunk and its bar below: the trunks of one parent's lanes side
// by side kLaneGap apart, those from deeper rows further left and, in a row, in the order of
// their children (lanes by child and walk, as lanesOf gives them); in a row, the bar of a lane from
// further right higher. So no lane's bar or trunk crosses another's. O(lanes log lanes).
void placeBandLanes(PictureGeometry& g, const Layout& layout) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < g.lanes.size(); ++i) {
    if (!layout.trunk.empty() && layout.trunk[at(g.lanes[i].child)] >= 0) {
      order.push_back(i);
    }
  }
  const auto parentOf = [&](std::size_t i) { return g.scene.parent[at(g.lanes[i].child)]; };
  const auto y = [&](std::size_t i) { return g.centres[at(g.lanes[i].child)].y; };
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (parentOf(a) != parentOf(b)) {
      return parentOf(a) < parentOf(b);
    }
    const double xa = g.centres[at(g.lanes[a].child)].x;
    const double xb = g.centres[at(g.lanes[b].child)].x;
    return y(a) != y(b) ? y(a) > y(b) : xa != xb ? xa < xb : a < b;
  });
  for (std::size_t i = 0; i < order.size();) {
    std::size_t end = i;
    for (; end < order.size() && parentOf(order[end]) == parentOf(order[i]); ++end) {
    }
    for (std::size_t k = i; k < end; ++k) {
      Lane& lane = g.lanes[order[k]];
      lane.path.trunkX =
          g.trunkOf[at(lane.child)] +
          (static_cast<double>(k - i) - static_cast<double>(end - i - 1) / 2) * kLaneGap;
    }
    for (std::size_t k = i; k < end;) {
      std::size_t rowEnd = k;
      for (; rowEnd < end && y(order[rowEnd]) == y(order[k]); ++rowEnd) {
      }
      for (std::size_t r = k; r < rowEnd; ++r) {
        const auto rank = static_cast<double>(rowEnd - 1 - r);  // the rightmost highest
        g.lanes[order[r]].path.bar =
            y(order[r]) - g.row / 2 + (rank - static_cast<double>(rowEnd - k - 1) / 2) * kLaneGap;
      }
      k = rowEnd;
    }
    i = end;
  }
}

// Needs g.runs, g.inRun and the centres; places each run's text where its first node's circle
// would stand, from the left of that circle, on its middle line. O(items).
void placeRuns(PictureGeometry& g) {
  std::size_t run = 0;
  for (int v = 0; v < g.scene.size() && run < g.runs.size(); ++v) {
    if (!g.inRun.empty() && g.inRun[at(v)] != 0 &&
        (v == 0 || g.inRun[at(v - 1)] == 0 || g.scene.node[at(v)] != g.scene.node[at(v - 1)] + 1)) {
      const Point c = g.centres[at(v)];
      g.runs[run++].at = {c.x - g.radius, baselineOf(c.y)};
    }
  }
}

// Needs g.shelves, the trees' shelves, g.radius, g.row, the layout and each item's tree and
// depth; sets "depth D" at the left of each shelf's rows: the depth of the items in the row,
// the row's own number when it is empty, and no label where the depths differ. O(items + rows).
void placeDepths(PictureGeometry& g, const Layout& layout, const std::vector<int>& treeOf,
                 const std::vector<int>& depthOf) {
  constexpr int kEmpty = -1;
  constexpr int kMixed = -2;
  std::vector<std::vector<int>> depths;  // by shelf and row
  for (const Shelf& shelf : g.shelves) {
    depths.emplace_back(at(shelf.rows), kEmpty);
  }
  for (int v = 0; v < g.scene.size(); ++v) {
    int& depth = depths[at(g.trees[at(treeOf[at(v)])].shelf)][at(layout.places[at(v)].row)];
    depth = depth == kEmpty || depth == depthOf[at(v)] ? depthOf[at(v)] : kMixed;
  }
  for (std::size_t s = 0; s < g.shelves.size(); ++s) {
    const Shelf& shelf = g.shelves[s];
    for (int row = 0; row < shelf.rows; ++row) {
      const int depth = depths[s][at(row)];
      if (depth != kMixed) {
        g.depthLabels.push_back({row,
                                 depth == kEmpty ? row : depth,
                                 {kMargin, shelf.top + kSizeStrip + g.radius + row * g.row + 4}});
      }
    }
  }
}

// Needs g.scene, g.radius and g.centres; sets each stub's box and count. O(items).
void placeStubs(PictureGeometry& g) {
  for (int v = 0; v < g.scene.size(); ++v) {
    if (g.scene.isStub(v)) {
      const Point c = g.centres[at(v)];
      const double boxWidth = 2 * g.radius;
      g.stubs.push_back(
          {v, {c.x - boxWidth / 2, c.y - kStubHeight / 2, boxWidth, kStubHeight}, {c.x, c.y + 4}});
    }
  }
}

// Needs g.scene, g.radius, g.row, g.centres, g.walks and g.oldParent; sets each old link's
// curve below the two nodes, and "was P" after the node's find label. O(items).
void placeOldLinks(PictureGeometry& g) {
  for (int v = 0; !g.oldParent.empty() && v < g.scene.size(); ++v) {
    const int old = g.oldParent[at(v)];
    if (old < 0) {
      continue;
    }
    const double fromX = g.centres[at(v)].x;
    const double fromY = g.centres[at(v)].y + g.radius;
    const double toX = g.centres[at(old)].x;
    const double toY = g.centres[at(old)].y + g.radius;
    const double dip = std::min(oldLinkDip(g.row), 12 + std::abs(toX - fromX) / 4);
    const std::string find = findText(g, v);
    g.oldLinks.push_back({v,
                          {fromX, fromY},
                          {(fromX + toX) / 2, std::max(fromY, toY) + 2 * dip},
                          {toX, toY},
                          {oldParentText(g, v),
                           {g.centres[at(v)].x + g.radius + kLabelStart + badgesWidth(g, v) +
                                (find.empty() ? 0 : textWidth(find) + 10),
                            g.centres[at(v)].y + 4}}});
  }
}

// Needs the trees, g.radius and g.centres; sets "size S" above each root of two or more nodes.
// O(trees).
void placeSizes(PictureGeometry& g) {
  for (std::size_t t = 0; t < g.trees.size(); ++t) {
    if (g.trees[t].nodes >= 2) {
      const Point root = g.centres[at(g.trees[t].root)];
      g.sizeLabels.push_back(
          {static_cast<int>(t), {sizeText(g.trees[t].nodes), {root.x, root.y - g.radius - 8}}});
    }
  }
}

// Needs g.scene, g.radius, g.centres and g.walks; sets each walk's label at its asked item: its
// badges in question order, then its find text. O(the walks' questions).
void placeFindLabels(PictureGeometry& g) {
  for (std::size_t index = 0; index < g.walks.size(); ++index) {
    const WalkPath& walk = g.walks[index];
    const int v = walk.from;
    const double y = g.centres[at(v)].y;
    double x = g.centres[at(v)].x + g.radius + kLabelStart;
    FindLabel label{static_cast<int>(index), v, {}, {}};
    for (int q : walk.questions) {
      const double width = badgeWidth(q);
      label.badges.push_back({q,
                              {x, y - kBadgeHeight / 2, width, kBadgeHeight},
                              kBadgeHeight / 2,
                              {x + width / 2, y + 4}});
      x += width + kBadgeGap;
    }
    label.text = {findText(g, v), {x + 1, y + 4}};
    g.findLabels.push_back(std::move(label));
  }
}

// Boxes in buckets of a grid of cells, to find those near a box. Each box goes in every cell it
// meets.
class BoxGrid {
 public:
  void add(const Box& box) {
    forCells(box, [&](long long cell) { cells_[cell].push_back(box); });
  }
  // Whether `box` meets a box added. O(the boxes in its cells).
  bool meets(const Box& box) const {
    bool found = false;
    forCells(box, [&](long long cell) {
      const auto at = cells_.find(cell);
      if (at != cells_.end() && !found) {
        found = std::any_of(at->second.begin(), at->second.end(),
                            [&](const Box& other) { return overlap(box, other); });
      }
    });
    return found;
  }

 private:
  static constexpr double kCell = 96;
  template <typename Visit>
  static void forCells(const Box& box, Visit visit) {
    const auto first = [](double v) { return static_cast<long long>(std::floor(v / kCell)); };
    for (long long cx = first(box.x); cx <= first(box.x + box.width); ++cx) {
      for (long long cy = first(box.y); cy <= first(box.y + box.height); ++cy) {
        visit(cx * (1LL << 32) + cy);
      }
    }
  }
  std::unordered_map<long long, std::vector<Box>> cells_;
};

// The boxes of the labels that stay where they are placed: the runs of single nodes, the sizes,
// and the find labels with their badges. O(labels).
std::vector<Box> fixedLabelBoxes(const PictureGeometry& g) {
  std::vector<Box> boxes;
  for (const PlacedText& run : g.runs) {
    boxes.push_back(textBox(run, false));
  }
  for (const SizeLabel& size : g.sizeLabels) {
    boxes.push_back(textBox(size.label, true));
  }
  for (const FindLabel& label : g.findLabels) {
    for (const Badge& badge : label.badges) {
      boxes.push_back(badge.box);
    }
    boxes.push_back(textBox(label.text, false));
  }
  return boxes;
}

// Needs the placed items, sizes, find labels and old links; moves each "was P" to the first
// place that meets no circle, stub, walk's arrowhead or other label: after the node's find label,
// below the node, left of it, above it to the right, or below it to the right; drops it where none
// is free, and counts it in unlabelledOldLinks and the footnote. O(items + labels).
void settleOldLabels(PictureGeometry& g) {
  if (g.oldLinks.empty()) {
    return;
  }
  BoxGrid taken;
  for (const std::vector<Box>& boxes : {itemBoxes(g), arrowheadBoxes(g), fixedLabelBoxes(g)}) {
    for (const Box& box : boxes) {
      taken.add(box);
    }
  }
  for (OldLinkCurve& old : g.oldLinks) {
    const Point c = g.centres[at(old.item)];
    const double width = textWidth(old.label.text);
    const double r = g.radius;
    const Point right = old.label.at;
    bool placed = false;
    for (const Point at : {right, Point{c.x - width / 2, c.y + r + 13},
                           Point{c.x - r - kLabelStart - width, c.y + 4},
                           Point{c.x + r * 0.7, c.y - r - 3}, Point{c.x + r, c.y + r + 13}}) {
      const Box box = textBox({old.label.text, at}, false);
      // A browser's box of a text is its font's whole height, a few pixels more than its
      // letters: a page's picture keeps its labels that far from the nodes and each other.
      const Box room = g.showMarks ? box : Box{box.x - 2, box.y - 3, box.width + 6, box.height + 5};
      if (box.x >= kMargin + kDepthColumn && box.x + box.width <= g.width && !taken.meets(room)) {
        old.label.at = at;
        taken.add(room);
        placed = true;
        break;
      }
    }
    if (!placed) {
      old.label.text.clear();
      ++g.unlabelledOldLinks;
    }
  }
  if (g.unlabelledOldLinks > 0) {
    g.footnote = {"No room beside the nodes for " +
                      counted(g.unlabelledOldLinks, "old parent's label", "old parents' labels") +
                      " (\"was P\"); their dashed links show them.",
                  {kMargin, g.height - 6}};
    g.height += kCaptionLine;
    g.footnote.at.y = g.height - 12;
  }
}

// Needs g.captionLines; places them from the top, and gives the y below the last. O(lines).
double placeCaption(PictureGeometry& g) {
  double y = 12;
  for (PlacedText& line : g.captionLines) {
    y += kCaptionLine;
    line.at = {kMargin, y - 6};
  }
  return y;
}

}  // namespace

double radiusFor(const Scene& scene) {
  int widest = 1;
  for (int v = 0; v < scene.size(); ++v) {
    widest = std::max(
        widest, scene.isStub(v) ? digits(scene.hidden[at(v)]) + 1 : digits(scene.node[at(v)]));
  }
  return std::max(15.0, std::ceil(kDigitWidth * widest / 2 + 4));
}

int gridColumns(std::size_t leaves, double slot, double row) {
  if (leaves <= static_cast<std::size_t>(kMostUnwrappedLeaves)) {
    return 0;
  }
  // c columns of k leaves are c slots wide and k / c rows tall: 1.5 times as wide as tall.
  const double columns = std::sqrt(1.5 * static_cast<double>(leaves) * row / slot);
  return std::max(kMostUnwrappedLeaves, static_cast<int>(std::ceil(columns)));
}

std::vector<int> gridParents(const Scene& scene, const Children& items, double slot, double row) {
  std::vector<int> parents = scene.parent;
  std::vector<int> leaves;
  for (int v = 0; v < scene.size(); ++v) {
    leaves.clear();
    for (int c : items.of(v)) {
      if (items.of(c).empty()) {
        leaves.push_back(c);
      }
    }
    const auto columns = static_cast<std::size_t>(gridColumns(leaves.size(), slot, row));
    for (std::size_t i = columns; columns > 0 && i < leaves.size(); ++i) {
      parents[at(leaves[i])] = leaves[i - columns];
    }
  }
  return parents;
}

std::vector<Lane> lanesOf(const std::vector<WalkPath>& walks) {
  std::vector<Lane> lanes;
  for (std::size_t w = 0; w < walks.size(); ++w) {
    const std::vector<int>& items = walks[w].items;
    for (std::size_t i = 0; i + 1 < items.size(); ++i) {
      lanes.push_back({static_cast<int>(w), items[i]});
    }
  }
  std::sort(lanes.begin(), lanes.end(), [](const Lane& a, const Lane& b) {
    return a.child != b.child ? a.child < b.child : a.walk < b.walk;
  });
  return lanes;
}

int widestBundle(const Scene& scene, std::span<const Lane> lanes) {
  int widest = 1;
  std::vector<int> arriving(at(scene.size()), 0);
  for (std::size_t i = 0; i < lanes.size();) {
    std::size_t end = i;
    for (; end < lanes.size() && lanes[end].child == lanes[i].child; ++end) {
    }
    widest = std::max(widest, static_cast<int>(end - i));
    arriving[at(scene.parent[at(lanes[i].child)])] += static_cast<int>(end - i);
    i = end;
  }
  for (int count : arriving) {
    widest = std::max(widest, count);
  }
  return widest;
}

void placeLanes(const Scene& scene, std::span<const Point> centres, double row,
                std::span<Lane> lanes) {
  // Where each lane leaves its child: the lanes of one child side by side around its centre.
  for (std::size_t i = 0; i < lanes.size();) {
    std::size_t end = i;
    for (; end < lanes.size() && lanes[end].child == lanes[i].child; ++end) {
    }
    const double first =
        centres[at(lanes[i].child)].x - static_cast<double>(end - i - 1) * kLaneGap / 2;
    for (std::size_t k = i; k < end; ++k) {
      lanes[k].path.x = first + static_cast<double>(k - i) * kLaneGap;
    }
    i = end;
  }
  // The lanes that reach one parent, in the order of where they leave their children, reach
  // it side by side in that order. A lane that goes right has its bar above those that start
  // right of it, and one that goes left above those that start left of it: so no lane's bar
  // crosses another lane's upright part.
  std::vector<std::size_t> order(lanes.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  const auto parentOf = [&](std::size_t i) { return scene.parent[at(lanes[i].child)]; };
  // A lane up a band's trunk comes to its parent's bar from the trunk.
  const auto entryX = [&](std::size_t i) {
    return lanes[i].path.trunkX != 0 ? lanes[i].path.trunkX : lanes[i].path.x;
  };
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return parentOf(a) != parentOf(b) ? parentOf(a) < parentOf(b) : entryX(a) < entryX(b);
  });
  for (std::size_t i = 0; i < order.size();) {
    std::size_t end = i;
    const int parent = parentOf(order[i]);
    for (; end < order.size() && parentOf(order[end]) == parent; ++end) {
    }
    const std::size_t count = end - i;
    const double first = centres[at(parent)].x - static_cast<double>(count - 1) * kLaneGap / 2;
    std::vector<std::size_t> right;
    std::vector<std::size_t> left;
    for (std::size_t k = i; k < end; ++k) {
      Lane& lane = lanes[order[k]];
      lane.path.parentX = first + static_cast<double>(k - i) * kLaneGap;
      if (lane.path.parentX > entryX(order[k])) {
        right.push_back(order[k]);
      } else {
        left.insert(left.begin(), order[k]);  // the rightmost first
      }
    }
    const double band = static_cast<double>(std::max(right.size(), left.size()) - 1) * kLaneGap;
    for (const std::vector<std::size_t>* side : {&right, &left}) {
      for (std::size_t rank = 0; rank < side->size(); ++rank) {
        Lane& lane = lanes[(*side)[rank]];
        // Half a row above the child: below the parent's row, or above a grid's lower row; for
        // a lane up a trunk, its top bar half a row below the parent.
        const bool trunk = lane.path.trunkX != 0;
        const double middle =
            trunk ? centres[at(parent)].y + row / 2 : centres[at(lane.child)].y - row / 2;
        (trunk ? lane.path.topBar : lane.path.bar) =
            middle - band / 2 + static_cast<double>(rank) * kLaneGap;
      }
    }
    i = end;
  }
}

double shelvesLimit(std::span<const double> boxWidth, std::span<const double> height,
                    double widest) {
  double area = 0;
  double widestBox = 0;
  for (std::size_t t = 0; t < boxWidth.size(); ++t) {
    area += boxWidth[t] * height[t];
    widestBox = std::max(widestBox, boxWidth[t]);
  }
  return std::max(widestBox,
                  std::clamp(std::sqrt(area * kShelvesAspect), kNarrowestShelves, widest));
}

Shelving shelveTrees(std::span<const double> boxWidth, std::span<const int> rows,
                     std::span<const double> gapAfter, double start, double limit) {
  Shelving shelving;
  double x = start;
  double right = start;
  int shelfRows = 0;
  const auto endShelf = [&] {
    shelving.shelfRows.push_back(shelfRows);
    shelving.rightOf.push_back(right);
    shelfRows = 0;
    x = start;
  };
  for (std::size_t t = 0; t < boxWidth.size(); ++t) {
    if (x > start && x + boxWidth[t] > start + limit) {
      endShelf();
    }
    shelving.shelfOf.push_back(static_cast<int>(shelving.shelfRows.size()));
    shelving.leftOf.push_back(x);
    shelfRows = std::max(shelfRows, rows[t]);
    x += boxWidth[t];
    right = x;
    x += gapAfter[t];
  }
  if (!boxWidth.empty()) {
    endShelf();
  }
  return shelving;
}

double keyEntryWidth(std::string_view meaning) {
  return kKeySample + textWidth(meaning) + 18;
}

std::vector<std::vector<KeyEntry>> wrapKey(std::vector<KeyEntry> entries, double limit) {
  std::vector<std::vector<KeyEntry>> rows(1);
  double x = 0;
  for (KeyEntry& entry : entries) {
    const double width = keyEntryWidth(entry.meaning);
    if (x > 0 && x + width > limit) {
      rows.emplace_back();
      x = 0;
    }
    rows.back().push_back(std::move(entry));
    x += width;
  }
  return rows;
}

void placeKey(std::vector<std::vector<KeyEntry>>& rows, double firstY) {
  double y = firstY;
  for (std::vector<KeyEntry>& row : rows) {
    double x = kMargin;
    for (KeyEntry& entry : row) {
      // The size's sample is a text, wider than the others.
      const double wider = entry.kind == "size" ? 20 : 0;
      entry.sample = {x, y};
      entry.text = {entry.kind.empty() ? x : x + kKeySample + wider, y + 4};
      x += keyEntryWidth(entry.meaning) + wider;
    }
    y += kKeyLine;
  }
}

PictureGeometry pictureGeometry(const int* parent, const Marks& marks, Scene scene,
                                std::string_view caption, bool showMarks,
                                const Arrangement* arrangement) {
  PictureGeometry g;
  g.scene = std::move(scene);
  g.showMarks = showMarks;
  g.title = std::string(caption);
  if (showMarks) {
    g.bits = itemMarks(g.scene, parent, marks);
  }
  // Every node's number, and every stub's "+k", fits inside a circle of this radius.
  g.radius = radiusFor(g.scene);
  std::vector<int> treeOf;
  std::vector<int> depthOf;        // by item
  std::vector<int> placedParents;  // by item: its parent in the layout
  Layout layout;
  {
    const Children items(g.scene.parent.data(), g.scene.size());
    treeOf = countTrees(g.scene, items, g.trees);
    if (showMarks) {
      collectWalks(g, marks);
      g.lanes = lanesOf(g.walks);
    }
    g.oldParent = oldParentsOf(g.scene, marks);
    const auto drawn = static_cast<std::size_t>(
        std::count_if(g.oldParent.begin(), g.oldParent.end(), [](int p) { return p >= 0; }));
    if (drawn > kMostOldLinksDrawn) {
      g.undrawnOldLinks = static_cast<long long>(drawn);
      g.oldParent.clear();
    }
    // Room for the widest bundle of lanes: between two nodes of a row, and between two rows.
    const double bundle = (widestBundle(g.scene, g.lanes) - 1) * kLaneGap;
    g.slot = std::max(2 * g.radius + 12, bundle + 16);
    g.row = 2 * g.radius + std::max(36.0, bundle + 20);
    std::vector<double> room(at(g.scene.size()), 0);
    for (int v = 0; v < g.scene.size(); ++v) {
      // Arranged trees keep the places that their boxes were measured with, without labels.
      if (arrangement == nullptr && labelWidth(g, v) > 0) {
        room[at(v)] = (labelWidth(g, v) + kLabelStart + 8) / g.slot;
      }
    }
    placedParents = gridParents(g.scene, items, g.slot, g.row);
    layout = layOutBanded(Children(placedParents.data(), g.scene.size()), room, g.row / g.slot);
    depthOf.assign(at(g.scene.size()), 0);
    inPreorder(items, [&](const Visit& visit) { depthOf[at(visit.item)] = visit.depth; });
  }
  measureBoxes(g, layout);
  // The key wraps within the trees' width when they are arranged, so that it does not make the
  // picture wider.
  if (arrangement != nullptr) {
    g.keyLimit = std::min(g.keyLimit, kMargin + kDepthColumn + arrangement->width - kMargin);
  }
  g.captionLines = captionTexts(g, marks);
  g.keyRows = wrapKey(keyEntries(g), g.keyLimit);
  if (arrangement != nullptr) {
    setArranged(g, *arrangement);
    setRuns(g, arrangement->runs);
  } else {
    // A page's pictures (without marks) draw every node, for its frames to mark.
    std::vector<int> holder(g.trees.size());
    std::iota(holder.begin(), holder.end(), 0);
    if (showMarks) {
      holder = gatherRuns(g);
    }
    setShelves(g, holder);
  }
  g.centres.resize(at(g.scene.size()));
  for (int v = 0; v < g.scene.size(); ++v) {
    const TreePlace& tree = g.trees[at(treeOf[at(v)])];
    g.centres[at(v)] = {tree.origin.x + layout.places[at(v)].x * g.slot,
                        tree.origin.y + layout.places[at(v)].row * g.row};
  }
  setTrunks(g, placedParents, layout, treeOf);
  placeBandLanes(g, layout);
  placeLanes(g.scene, g.centres, g.row, g.lanes);
  finishLanes(g);
  placeKey(g.keyRows, placeCaption(g) + kKeyLine / 2);
  placeDepths(g, layout, treeOf, depthOf);
  placeStubs(g);
  placeOldLinks(g);
  placeSizes(g);
  placeRuns(g);
  placeFindLabels(g);
  settleOldLabels(g);
  g.shownWidth = g.width * g.scale;
  g.shownHeight = g.height * g.scale;
  return g;
}

PictureGeometry chosenGeometry(const int* parent, int n, const Marks& marks,
                               std::string_view caption, const DrawOptions& options) {
  // Two nodes in one row are a slot of at least 42 pixels apart and two rows at least 66, so
  // a forest of more nodes than 4096 × 4096 pixels hold in such cells cannot fit.
  constexpr double kFewestPixelsANode = 42.0 * 66.0;
  if (options.arrangement != nullptr) {
    return pictureGeometry(parent, marks, wholeScene(parent, n), caption, options.showMarks,
                           options.arrangement);
  }
  bool focus = options.view == View::kFocus;
  if (options.view == View::kAuto) {
    focus = n * kFewestPixelsANode > kLargestFullPicture * kLargestFullPicture;
    if (!focus) {
      PictureGeometry whole =
          pictureGeometry(parent, marks, wholeScene(parent, n), caption, options.showMarks);
      if (whole.width <= kLargestFullPicture && whole.height <= kLargestFullPicture) {
        return whole;
      }
      focus = true;
    }
  }
  // A focus on nothing would be blank: it shows the largest trees instead.
  Scene scene = !focus          ? wholeScene(parent, n)
                : marks.empty() ? largestTreesScene(parent, n)
                                : focusScene(parent, n, marks);
  PictureGeometry g = pictureGeometry(parent, marks, std::move(scene), caption, options.showMarks);
  // Renderers such as rsvg-convert take at most 32767 pixels a side: a larger picture, which
  // only --full makes, is shown scaled down to that, and can be zoomed into.
  constexpr double kLargestSide = 32000;
  g.scale = std::min(1.0, kLargestSide / std::max(g.width, g.height));
  g.shownWidth = g.width * g.scale;
  g.shownHeight = g.height * g.scale;
  return g;
}

Box textBox(const PlacedText& text, bool middle) {
  const double width = textWidth(text.text);
  return {middle ? text.at.x - width / 2 : text.at.x, text.at.y - 10, width, 13};
}

std::vector<Box> itemBoxes(const PictureGeometry& g) {
  std::vector<Box> boxes;
  for (int v = 0; v < g.scene.size(); ++v) {
    const Point c = g.centres[at(v)];
    if (!g.inRun.empty() && g.inRun[at(v)] != 0) {
      boxes.push_back({c.x, c.y, 0, 0});  // drawn in its run's text, a label
      continue;
    }
    const double half = g.scene.isStub(v) ? kStubHeight / 2 : g.radius;
    boxes.push_back({c.x - g.radius, c.y - half, 2 * g.radius, 2 * half});
  }
  return boxes;
}

std::vector<Box> arrowheadBoxes(const PictureGeometry& g) {
  // The walks' arrowheads are 10 px long and wide, and point up into the parent.
  std::vector<Box> boxes;
  for (const Lane& lane : g.lanes) {
    if (lane.arrowhead) {
      boxes.push_back({lane.path.parentX - 5, lane.path.parentBottom, 10, 10});
    }
  }
  return boxes;
}

std::vector<Box> labelBoxes(const PictureGeometry& g) {
  std::vector<Box> boxes = fixedLabelBoxes(g);
  for (const OldLinkCurve& old : g.oldLinks) {
    if (!old.label.text.empty()) {
      boxes.push_back(textBox(old.label, false));
    }
  }
  return boxes;
}

std::vector<TreeBox> treeBoxes(const PictureGeometry& g) {
  std::vector<TreeBox> boxes;
  for (const TreePlace& tree : g.trees) {
    // A single node takes as little room as a node in a row.
    const double gap = tree.nodes == 1 ? kSingleGap : g.slot;
    boxes.push_back(
        {g.scene.node[at(tree.root)], tree.boxWidth + gap, shelfHeight(g, tree.rows), tree.rows});
  }
  return boxes;
}

Elbow linkElbow(const PictureGeometry& g, int v) {
  const int up = g.scene.parent[at(v)];
  const Point child = g.centres[at(v)];
  const Point parent = g.centres[at(up)];
  const double trunk = g.trunkOf.empty() ? 0 : g.trunkOf[at(v)];
  return {child.x,
          g.scene.isStub(v) ? child.y - kStubHeight / 2 : child.y - g.radius,
          child.y - g.row / 2,
          parent.x,
          parent.y + g.radius,
          trunk,
          trunk == 0 ? 0 : parent.y + g.row / 2};
}

std::vector<TreeBox> measureTrees(const int* parent, int n) {
  const Marks none;
  return treeBoxes(pictureGeometry(parent, none, wholeScene(parent, n), "", false));
}

}  // namespace unionfind::drawing
