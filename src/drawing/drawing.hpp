#pragma once
// Drawing a checked forest: as text in the style of tree(1), or as an SVG picture.
//
// The trees come in increasing root order and each node's children in increasing order. The
// nodes that were asked about, and the nodes on their walks to the root, are marked. A forest
// too large to show whole gets the focus view (see Scene in layout.hpp): only the trees that
// hold an asked node, and in them only the walks, with the other nodes counted in stubs.
//
// The SVG picture, for a page that restyles it by id and class:
//   <circle id="node-K" class="node [root] [walk wI] [asked]">  node K; wI (I = 0 to 5) is
//       the palette colour of the lowest-numbered walk through it ("walk" alone gives w0's)
//   <path id="link-K" class="link [walk wI]">  the link from node K up to its parent, an
//       elbow with an arrowhead at the parent; plain links come first, walk links after them
//   <g id="stub-K" class="stub">  the folded children of walked node K: a link, a box and "+k"
//   <g id="find-K" class="find wI">  the label of asked node K: the walk's number in a badge
//       of the walk's own colour wI, and "find(K) = R (S steps)"
//   <text class="size">  "size S" above each root of a tree of two or more nodes
//   <text class="depth">  "depth D" at the left of each row
//   <text class="number [root]">  the number inside a node's circle
//   <g class="key">, <text class="caption">  the key of the marks used, and the caption

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/layout.hpp"

namespace unionfind::drawing {

// Above this many nodes the text drawing shows the focus view.
constexpr int kMostTextNodes = 2000;
// A picture that would be larger than this many pixels a side at full size shows the focus.
constexpr double kLargestFullPicture = 4096;

// For a page whose pictures keep each tree where it was from one table to the next, the trees'
// boxes, and a way to set them where the page says (DrawOptions::arrangement).

// A tree's box in the whole picture without marks: its root, the width it takes in a shelf (the
// gap to the next box included), the height of a shelf of its rows (the gap below included),
// and its rows.
struct TreeBox {
  int root;
  double width;
  double height;
  int rows;
};

// The boxes of the trees of parent[0, n), a checked forest, in increasing root order. O(n).
std::vector<TreeBox> measureTrees(const int* parent, int n);

// Where the trees of a whole picture go: the shelves from the top, each with its rows; by tree
// in increasing root order, its shelf and its box's left edge from the start of the shelves;
// and the shelves' width. Every shelf is drawn, so that all pictures of one set of shelves and
// one width have one size.
struct Arrangement {
  std::vector<int> shelfRows;
  std::vector<int> shelfOf;
  std::vector<double> leftOf;
  double width = 0;
};

enum class View {
  kAuto,   // the whole forest when it fits, else the focus
  kFocus,  // the focus, whatever the size
  kFull,   // every node, whatever the size
};
struct DrawOptions {
  View view = View::kAuto;
  // Off: the marks only choose what the focus keeps, and the picture shows none of them, for a
  // page that marks each of its frames itself.
  bool showMarks = true;
  // When set, the whole forest is drawn, its trees where the arrangement says, whatever its
  // size; it must have a shelf and a left edge for each tree.
  const Arrangement* arrangement = nullptr;
};

// The trees as text: each root at the start of a line, each child below its parent behind
// "├── " or, for the last child, "└── "; past depth 24 a line starts "[depth D] " instead of
// the branches above it, so no line is wider than 120 columns. Marked nodes get " *" (asked)
// or " +" (on a walk), and colour when `colour` is set. In focus a stub reads "… k more
// nodes", and one line sums up the trees without a question. O(n).
void drawTrees(std::ostream& out, const int* parent, int n, const Marks& marks, bool colour,
               const DrawOptions& options = {});

// One standalone SVG document of the trees, with `caption` above them, the key of the marks,
// and each question's label. Never scaled down unless options.view is kFull. O(n).
void drawPicture(std::ostream& out, const int* parent, int n, const Marks& marks,
                 std::string_view caption, const DrawOptions& options = {});

// The walk of `steps` parent steps from `node` (its depth), as "3 → 2 → 0 (2 steps)". A walk
// of more than 20 steps shows its first and its last ten nodes with " → …" between. With
// `colour`, the asked node and the rest of the walk are coloured as in drawTrees. O(steps).
std::string walkLine(const int* parent, int node, long long steps, bool colour = false);

}  // namespace unionfind::drawing
