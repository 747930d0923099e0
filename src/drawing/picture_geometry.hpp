#pragma once
// Where every part of the SVG picture goes, computed apart from its text: the circles' centres,
// the lanes of the walks' steps, the trees' boxes and shelves, the labels, the key's rows and
// the caption's lines, as plain data in the picture's pixels. picture.cpp only writes them.
//
//   PictureGeometry g = pictureGeometry(parent, marks, wholeScene(parent, n), "a caption", true);
//   g.centres[v];  // where item v's circle (or stub box) is centred
//   g.lanes;       // each walk's steps, in the order drawn
//   g.shelves;     // the rows of trees, from the top
//
// Each helper below says what it needs, what it gives and what it costs; one that takes a
// PictureGeometry reads only the members it names.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/drawing.hpp"
#include "drawing/scene.hpp"

namespace unionfind::drawing {

// The sizes of the picture, in pixels.
inline constexpr double kMargin = 20;
inline constexpr double kDepthColumn = 62;  // "depth 12" at the left of each row
inline constexpr double kSizeStrip = 22;    // room above a shelf's roots for "size S"
inline constexpr double kShelfGap = 26;     // between two shelves
inline constexpr double kWidestShelf = 1600;
inline constexpr double kLabelStart = 6;  // from a node's circle to its label
inline constexpr double kBadgeHeight = 18;
inline constexpr double kBadgeGap = 3;
inline constexpr double kStubHeight = 22;
// Walks that share a link are drawn side by side, this far apart, as lines that share a street
// on a transit map.
inline constexpr double kLaneGap = 5;
inline constexpr double kKeySample = 34;  // room for one key entry's sample
inline constexpr double kCaptionLine = 20;
inline constexpr double kKeyLine = 34;
// From the middle of a line of 12 px text to its baseline.
inline constexpr double kTextDrop = 4;

// The walks' styles: walks 1 to 6 in six colours, solid; 7 to 12 dashed; 13 to 18 dotted; from
// walk 19 the styles come round again. A walk's style s is colour s % kWalkColourCount and
// pattern s / kWalkColourCount.
inline constexpr int kWalkColourCount = 6;
inline constexpr int kWalkPatternCount = 3;
inline constexpr int kWalkStyleCount = kWalkColourCount * kWalkPatternCount;

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};
struct Box {
  double x = 0;  // left
  double y = 0;  // top
  double width = 0;
  double height = 0;
  friend bool operator==(const Box&, const Box&) = default;
};

// One walk as the picture draws it: the items from its asked item up to where it ended.
struct WalkPath {
  int from;  // its asked item
  long long steps;
  std::vector<int> questions;  // the questions (1, 2, ...) that took this walk
  std::vector<int> items;      // from, its parent, ..., the item the walk ended at
  int style;                   // its colour and pattern, 0 to kWalkStyleCount - 1
};

// The path of a link or of a walk's step from a child up to its parent, an elbow: from the
// child's circle at (x, top) up to the bar, along it to parentX, up into the parent's circle at
// parentBottom.
struct Elbow {
  double x;
  double top;
  double bar;
  double parentX;
  double parentBottom;
  // From a star grid's lower row or a lower band: along the bar to trunkX, left of the grid, up
  // to topBar, the bar of the grid's first row, then along it to parentX; 0 for other paths.
  double trunkX = 0;
  double topBar = 0;
};

// One walk's step from item `child` up to its parent, in a lane of its own: its path beside
// the other lanes of the link, ending in an arrowhead when it is the only line that reaches the
// parent.
struct Lane {
  int walk;   // index into the walks
  int child;  // item
  Elbow path = {};
  bool arrowhead = false;
};

// A tree's place: its root item, its nodes (those in stubs included), its rows, its box (its
// width, and the distance from its left edge to the centre of slot 0; the box holds the tree
// and the size label above its root), and where its slot 0 and row 0 are.
struct TreePlace {
  int root;
  long long nodes;
  int rows;
  double boxWidth;
  double boxLeft;
  Point origin;
  int shelf = 0;
};

// A shelf of trees: the y of its top and its rows.
struct Shelf {
  double top;
  int rows;
  friend bool operator==(const Shelf&, const Shelf&) = default;
};

// A text and where it starts (for a label anchored at its middle, where its middle is), at its
// baseline.
struct PlacedText {
  std::string text;
  Point at;
};

// "depth D" at the left of a shelf's row: the depth of the nodes in it (a wrapped star's
// leaves fill several rows of one depth).
struct DepthLabel {
  int row;
  int depth;
  Point at;
};

// "size S" above the root of tree `tree`, its middle at `at`.
struct SizeLabel {
  int tree;
  PlacedText label;
};

// A question's badge: its box, the radius of its rounded corners, and where its number's
// middle stands on the baseline.
struct Badge {
  int question;
  Box box;
  double corner;
  Point number;
};

// The label of walk `walk` at its asked item: a badge for each question that took it, then
// "find(6) = 11 (4 steps)".
struct FindLabel {
  int walk;
  int item;
  std::vector<Badge> badges;
  PlacedText text;
};

// A stub's box at item `item` and its count "+k", its middle on the baseline at `count`.
struct StubPlace {
  int item;
  Box box;
  Point count;
};

// Changed item `item`'s old link: a curve from its circle's bottom through `control` to its old
// parent's bottom, and "was P" beside it.
struct OldLinkCurve {
  int item;
  Point from;
  Point control;
  Point to;
  PlacedText label;
};

// Where a key entry's sample goes: it spans [left, right()] (24 px) on the line y; a circle is
// centred at (middle(), y), a box's top is top(), a text's baseline is baseline(); badge() is
// the sample of a question, question 1's badge. Each place is derived from left and y, in O(1).
struct KeySample {
  double left = 0;
  double y = 0;

  double middle() const { return left + 12; }
  double right() const { return left + 24; }
  double top() const { return y - 9; }
  double baseline() const { return y + 4; }
  Badge badge() const {
    return {1,
            {left + 3, y - kBadgeHeight / 2, kBadgeHeight, kBadgeHeight},
            kBadgeHeight / 2,
            {middle(), baseline()}};
  }
};

// One entry of the key: the kind of sample drawn ("root", "link", ..., or "" for none), what it
// means, and where both go.
struct KeyEntry {
  std::string_view kind;
  std::string meaning;
  KeySample sample = {};
  Point text = {};
};

// Everything the SVG picture shows, and where.
struct PictureGeometry {
  // What is drawn.
  Scene scene;
  bool showMarks = true;
  std::vector<std::uint8_t> bits;  // by item: its ItemMark bits; empty when marks are not shown
  std::vector<WalkPath> walks;     // one for each asked item, in the order first asked
  std::vector<int> walkAt;         // by item: the walk asked there, or -1 (empty without walks)
  std::vector<int> oldParent;      // by item: the item of its old parent, or -1 (empty without
                                   // old links)
  std::vector<double> trunkOf;     // by item: the x of its grid's trunk for a leaf in a star
                                   // grid's lower row, else 0 (empty without such rows)
  std::string title;               // the caption as given
  std::vector<char> inRun;         // by item: a single node drawn in a run's text, not as a
                                   // circle (empty without runs)

  // The sizes of the nodes' cells.
  double radius = 15;  // of a node's circle
  double slot = 42;    // between two neighbours' centres in a row, at least
  double row = 66;     // between two rows' centres

  // Where everything goes.
  std::vector<TreePlace> trees;  // in root order
  std::vector<Point> centres;    // by item
  std::vector<Shelf> shelves;
  double keyLimit = kWidestShelf - 2 * kMargin;  // the widest row of the key
  std::vector<PlacedText> captionLines;
  std::vector<std::vector<KeyEntry>> keyRows;
  std::vector<Lane> lanes;  // in the order drawn: by walk, then child item
  std::vector<DepthLabel> depthLabels;
  std::vector<StubPlace> stubs;        // by item
  std::vector<OldLinkCurve> oldLinks;  // by item
  long long undrawnOldLinks = 0;       // more than kMostOldLinksDrawn: none is drawn
  long long unlabelledOldLinks = 0;    // old links whose "was P" found no free place
  PlacedText footnote;                 // below the trees: what was left out, or ""
  std::vector<SizeLabel> sizeLabels;   // by tree
  std::vector<FindLabel> findLabels;   // by walk
  std::vector<PlacedText> runs;        // "12–199: one node each", in the order of their nodes
  double width = 0;                    // the picture's own size, its viewBox
  double height = 0;
  double scale = 1;       // at most 1: the document shows the picture scaled down by this,
  double shownWidth = 0;  // at this size
  double shownHeight = 0;

  // Whether item v shows `mark`. O(1).
  bool has(int v, ItemMark mark) const {
    return !bits.empty() && (bits[static_cast<std::size_t>(v)] & mark) != 0;
  }
  // The walk asked at item v, or null. O(1).
  const WalkPath* walkFrom(int v) const {
    return walkAt.empty() || walkAt[static_cast<std::size_t>(v)] < 0
               ? nullptr
               : &walks[static_cast<std::size_t>(walkAt[static_cast<std::size_t>(v)])];
  }
};

// The whole computation.

// Needs parent[0, n) (the forest that `scene` shows), its marks, the scene, a caption, whether
// the marks are shown, and an arrangement or none; gives the geometry of the scene's picture at
// full size, the trees where the arrangement says or else in shelves of their own.
// O(items + the walks' steps + lanes log lanes).
PictureGeometry pictureGeometry(const int* parent, const Marks& marks, Scene scene,
                                std::string_view caption, bool showMarks,
                                const Arrangement* arrangement = nullptr);

// Needs what drawPicture needs; gives the geometry of the picture that it draws: the whole
// forest where it fits in kLargestFullPicture pixels a side (or is arranged), else the focus,
// and scaled down to 32,000 pixels a side (only for View::kFull). O(n + the picture's items).
PictureGeometry chosenGeometry(const int* parent, int n, const Marks& marks,
                               std::string_view caption, const DrawOptions& options);

// Needs the trees; gives each tree's box as measureTrees gives it. O(trees).
std::vector<TreeBox> treeBoxes(const PictureGeometry& g);

// Positions derived from the centres on demand, so that the geometry keeps one point an item.

// Needs a text and whether it is anchored at its middle; gives its box, at 12 px, from its
// estimated width. O(1).
Box textBox(const PlacedText& text, bool middle);
// Needs the centres, radius, stubs and runs; gives the box of each item's circle or stub, an
// empty one for a node drawn in a run's text. O(items).
std::vector<Box> itemBoxes(const PictureGeometry& g);
// Needs the labels; gives the boxes of every label: the runs, "size S", the badges, the find texts
// and "was P". O(labels).
std::vector<Box> labelBoxes(const PictureGeometry& g);
// Needs the lanes; gives the box of each lane's arrowhead, its tip at the lane's end, in the
// order of the lanes that have one. O(lanes).
std::vector<Box> arrowheadBoxes(const PictureGeometry& g);
// Whether two boxes share more than an edge; an empty box meets nothing. O(1).
constexpr bool overlap(const Box& a, const Box& b) {
  return a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0 && a.x < b.x + b.width &&
         b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Needs the scene, radius, row, centres and trunks; gives non-root item v's link. O(1).
Elbow linkElbow(const PictureGeometry& g, int v);
// Needs a text's middle line y; gives its baseline. O(1).
constexpr double baselineOf(double y) {
  return y + kTextDrop;
}

// The helpers, each on its own.

// Needs the scene; gives the radius of the circles: the least, from 15 up, that holds every
// node's number and every stub's "+k". O(items).
double radiusFor(const Scene& scene);

// A node with more than kMostUnwrappedLeaves children that are leaves has those leaves in a
// grid, in order, so that a picture of stars or wide trees is not a long strip: the first
// gridColumns of them in the row below it among its other children, as usual, and each later
// one below the leaf gridColumns before it. The links of the lower rows go up a trunk half a
// slot left of their column and join the first row's bar.
inline constexpr int kMostUnwrappedLeaves = 12;
// Needs a node's count of leaf children and the cells' slot and row; gives the columns of their
// grid, kMostUnwrappedLeaves at least, for a grid about 1.5 times as wide as it is tall; 0 for
// kMostUnwrappedLeaves leaves or fewer, which stay in one row. O(1).
int gridColumns(std::size_t leaves, double slot, double row);
// Needs the scene, its items and the cells' slot and row; gives the parents for the layout: the
// scene's, except that a leaf in a grid's lower rows hangs under the leaf above it, so that the
// tidy layout stacks each column. O(items).
std::vector<int> gridParents(const Scene& scene, const Children& items, double slot, double row);

// Needs the walks; gives the lanes of their steps, by child item and then walk, not placed.
// O(lanes log lanes).
std::vector<Lane> lanesOf(const std::vector<WalkPath>& walks);

// Needs the scene and lanes by child item; gives the most lanes that meet at one item, coming
// up from its children or leaving it, at least 1. O(items + lanes).
int widestBundle(const Scene& scene, std::span<const Lane> lanes);

// Needs the scene, the centres and row, and lanes by child item; places them: the lanes of one
// child side by side around its centre, kLaneGap apart; those that reach one parent side by side
// in the order they leave their children; a lane going right has its bar above those that start
// right of it, and one going left above those that start left of it, so that no bar crosses
// another lane's upright part. A lane with a trunk (path.trunkX set) comes to its parent from
// there, its top bar (path.topBar) half a row below the parent. O(lanes log lanes).
void placeLanes(const Scene& scene, std::span<const Point> centres, double row,
                std::span<Lane> lanes);

// Needs the trees' box widths, rows and the gap after each box in root order, where a shelf
// starts and how wide it may be; gives the shelves, left to right in root order, each as wide
// as `limit` at most unless it holds one tree. O(trees).
struct Shelving {
  std::vector<int> shelfOf;     // by tree
  std::vector<double> leftOf;   // by tree: its box's left edge, `start` for a shelf's first
  std::vector<int> shelfRows;   // by shelf
  std::vector<double> rightOf;  // by shelf: its last box's right edge
};
Shelving shelveTrees(std::span<const double> boxWidth, std::span<const int> rows,
                     std::span<const double> gapAfter, double start, double limit);

// Needs the trees' box widths, the height of a shelf of each one's rows and the widest shelf;
// gives the width of shelves for a picture about kShelvesAspect times as wide as its shelves
// are tall: at least kNarrowestShelves and the widest box, at most `widest` unless the widest box
// is wider. O(trees).
inline constexpr double kShelvesAspect = 1.5;
inline constexpr double kNarrowestShelves = 480;
double shelvesLimit(std::span<const double> boxWidth, std::span<const double> height,
                    double widest);
// Between two single nodes in a shelf: they stand as close as the nodes of a row.
inline constexpr double kSingleGap = 12;

// Needs a key entry's meaning; gives its width in a row of the key. O(its length).
double keyEntryWidth(std::string_view meaning);

// Needs the key's entries and the widest row; gives them in rows, each as wide as `limit` at
// most unless it holds one entry, not placed. O(entries).
std::vector<std::vector<KeyEntry>> wrapKey(std::vector<KeyEntry> entries, double limit);

// Needs the key's rows and the y of the first row's middle; places each entry's sample and text
// from kMargin on, rows kKeyLine apart. O(entries).
void placeKey(std::vector<std::vector<KeyEntry>>& rows, double firstY);

}  // namespace unionfind::drawing
