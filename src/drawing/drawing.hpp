#pragma once
// Drawing a checked forest: as text in the style of tree(1), or as an SVG picture.
//
// The trees come in increasing root order and each node's children in increasing order. The
// marks (marks.hpp) show what an operation did, with one meaning each in every drawing. A
// forest too large to show whole gets the focus view (see Scene in scene.hpp): only the trees
// that hold a mark, and in them only the marked nodes and their paths to the root, with the
// other nodes counted in stubs.
//
// The SVG picture, for a page that restyles it by id and class:
//   <circle id="node-K" class="node [root] [walk] [asked wI] [changed]">  node K: on a walk
//       (a light fill), asked (a ring in its walk's colour wI, I = 0 to 5), a changed entry
//   <path id="link-K" class="link [changed | new-link]">  the link from node K up to its
//       parent, an elbow with an arrowhead at the parent; a page marks it "walk" too
//   <g id="stub-K" class="stub [changed]">  the folded children of kept node K: a link, a box
//       and "+k"; "changed" when changed entries are folded into it
//   <g id="old-link-K" class="old-link">  node K's old link, dashed, to its old parent, and
//       "was P" beside K
//   <path class="step wI [dashed | dotted]" data-walk="J">  one step of walk J (from 1), in a
//       lane of its own where walks share a link
//   <g id="find-K" class="find wI [dashed | dotted]" data-walk="J">  the label of asked node K,
//       the start of walk J: a badge for each question that asked it, numbered in question
//       order, and "find(K) = R (S steps)"
//   <text class="size">  "size S" above each root of a tree of two or more nodes
//   <text class="depth">  "depth D" at the left of each row
//   <text class="number [root]">  the number inside a node's circle
//   <g class="key">, <text class="caption">  the key of the marks used, and the caption

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/layout.hpp"

namespace unionfind::drawing {

// Above this many nodes the text drawing shows the focus view.
constexpr int kMostTextNodes = 2000;
// A picture that would be larger than this many pixels a side at full size shows the focus.
constexpr double kLargestFullPicture = 4096;
// A picture draws the old links of changed entries only when it has this many at most: more
// cannot be told apart, and its caption says they are not drawn (a page's picture, that a page
// draws each one in its own frame). A narration that lists them can ask the same.
constexpr std::size_t kMostOldLinksDrawn = 40;

// For a page whose pictures keep each tree where it was from one table to the next, the trees'
// boxes, and a way to set them where the page says (DrawOptions::arrangement).

// A tree's box in the whole picture without marks: its root, the width it takes in a shelf (the
// gap to the next box included: a single node's is as narrow as between nodes of a row), the height
// of a shelf of its rows (the gap below included), and its rows.
struct TreeBox {
  int root;
  double width;
  double height;
  int rows;
};

// The boxes of the trees of parent[0, n), a checked forest, in increasing root order. O(n).
std::vector<TreeBox> measureTrees(const int* parent, int n);

// Single-node trees of the consecutive nodes first to last, drawn as one text, "12–199: one
// node each", in place of their circles; a picture without an arrangement draws so each
// kShortestRun or more unmarked ones.
struct NodeRun {
  int first;
  int last;
  friend bool operator==(const NodeRun&, const NodeRun&) = default;
};
constexpr int kShortestRun = 6;

// The width that `run` takes in a shelf, as TreeBox::width gives a tree's, where a single
// node's is `singleWidth`. O(1).
double runWidth(const NodeRun& run, double singleWidth);

// Where the trees of a whole picture go: the shelves from the top, each with its rows and the
// rows of room it takes (its rows when shelfRoom is empty; more leaves a blank below it, so that
// the shelves below stay where they were); by tree in increasing root order, its shelf and its
// box's left edge from the start of the shelves; and the shelves' width. Every shelf is drawn,
// so that all pictures of one set of shelves and one width have one size.
struct Arrangement {
  std::vector<int> shelfRows;
  std::vector<int> shelfRoom;  // by shelf, at least its rows; or empty
  std::vector<int> shelfOf;
  std::vector<double> leftOf;
  double width = 0;
  // The single-node trees drawn as one text each run, increasing, no two adjacent; the trees of
  // a run have its shelf and left edge.
  std::vector<NodeRun> runs;
};

// The terminal colours of the marks in a text drawing, each readable on dark and light.
inline constexpr std::string_view kAskedColour = "\x1b[1;31m";    // bold red
inline constexpr std::string_view kWalkColour = "\x1b[35m";       // magenta
inline constexpr std::string_view kNewLinkColour = "\x1b[1;32m";  // bold green
inline constexpr std::string_view kChangedColour = "\x1b[1;36m";  // bold cyan
inline constexpr std::string_view kNoColour = "\x1b[0m";

enum class View {
  kAuto,   // the whole forest when it fits, else the focus
  kFocus,  // the focus, whatever the size
  kFull,   // every node, whatever the size
};
struct DrawOptions {
  View view = View::kAuto;
  // Off: the marks only choose what the focus keeps, and the picture shows none of them but
  // the old links, for a page that marks each of its frames itself.
  bool showMarks = true;
  // When set, the whole forest is drawn, its trees where the arrangement says, whatever its
  // size; it must have a shelf and a left edge for each tree.
  const Arrangement* arrangement = nullptr;
  // The text drawing's width in columns.
  int columns = 80;
  // When above 0, the text drawing keeps to this many rows (3 at least) for a screen that
  // shows what a command touched: see drawTrees.
  int rows = 0;
  // With rows: a line for the trees that hold no marked node, "untouched: 1990 single-node
  // groups and 3 other trees (25 nodes)".
  bool untouchedLine = false;
  // When set, the text drawing asks it as it goes, every StopCheck::kCountBetweenChecks nodes
  // of each pass over the forest; once it says stop, the drawing ends there, leaving out what
  // it has not written.
  std::function<bool()> stopped = nullptr;
};

// The trees as text: each root at the start of a line, each child below its parent behind
// "├── " or, for the last child, "└── "; where the branches would leave no room for the rest
// of a line within options.columns, it starts "[depth D] " instead of them. Each root of two
// or more nodes shows its size, "18 (size 15)"; marked nodes get " *" (asked), " +" (on a
// walk), " ← new link" or " ← changed" (", was under P" for an old link), and colour when
// `colour` is set. In focus a stub reads "… k more nodes", and one line sums up the trees
// without a mark. A last line is the key of the marks shown, when there are any.
//
// With options.rows above 0 it keeps to those rows instead, and each line to options.columns,
// cut to end in "…" where it is wider (uncoloured then); options.view is not asked. It draws
// the trees that hold a marked node (every tree when nothing is marked) in increasing root
// order, the first always and each other one that fits in rows - 2 lines with those before;
// "… and k more touched trees (m nodes)" counts the others. The trees drawn are whole when they
// fit, else in focus on their marked nodes (when there are any), else their first lines and
// "… and k more nodes of this tree". The untouched line and the key follow; the lines that
// count trees not drawn break between words instead of being cut, so that they keep their
// counts, going on four columns in. Roots show no
// size, and the branches leave 15 columns for each node and go 24 levels deep at most, so
// that where a line starts does not hang on its marks. O(n).
void drawTrees(std::ostream& out, const int* parent, int n, const Marks& marks, bool colour,
               const DrawOptions& options = {});

// The key of the marks that `bits` (ItemMark bits, as itemMarks gives them) hold, as drawTrees
// writes it: in parentheses, broken between its parts into lines of at most `columns`; "" when
// nothing is marked. O(bits).
std::string keyLine(const Marks& marks, const std::vector<std::uint8_t>& bits, std::size_t columns);

// A number of holders, trees or +k boxes, and the nodes they hold between them.
struct Holders {
  long long count = 0;
  long long nodes = 0;
};

// What a picture holds, for a line that tells of it: the nodes drawn as circles, and in
// focus the +k boxes with the nodes they stand for, and the trees left out with their nodes.
struct PictureContents {
  long long nodes = 0;
  bool focus = false;
  Holders boxes;
  Holders treesLeftOut;
};

// One standalone SVG document of the trees, with `caption` above them, the key of the marks,
// and each question's label; returns what it holds. Never scaled down unless options.view is
// kFull. O(n).
PictureContents drawPicture(std::ostream& out, const int* parent, int n, const Marks& marks,
                            std::string_view caption, const DrawOptions& options = {});

// The walk of `steps` parent steps from `node`, as "3 → 2 → 0 (2 steps)". A walk of more than
// 20 steps shows its first and its last ten nodes with " → …" between. With `colour`, the
// asked node and the rest of the walk are coloured as in drawTrees. When `columns` is above 0
// the walk is broken into lines of at most that many columns, between two steps, each line
// after the first four columns in. O(steps).
std::string walkLine(const int* parent, int node, long long steps, bool colour = false,
                     int columns = 0);
// The same for the walk whose nodes are `path`, from the asked node to the last one reached.
// Needs a path of at least one node. O(its length).
std::string walkLine(std::span<const int> path, bool colour = false, int columns = 0);
// The same, appended to `text`. O(the path's length).
void appendWalkLine(std::string& text, std::span<const int> path, bool colour = false,
                    int columns = 0);

}  // namespace unionfind::drawing
