#pragma once
// Drawing a checked forest: as text in the style of tree(1), or as an SVG picture.
//
// The trees come in increasing root order and each node's children in increasing order. The
// nodes that were asked about, and the nodes on their walks to the root, are marked.

#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace unionfind::view {

// Each node's children, in increasing order, and the roots, in increasing order. O(N).
class Children {
 public:
  Children(const int* parent, int n);
  std::span<const int> of(int x) const;
  const std::vector<int>& roots() const { return roots_; }

 private:
  std::vector<int> start_;  // the children of x are list_[start_[x], start_[x + 1])
  std::vector<int> list_;
  std::vector<int> roots_;
};

// Where a node goes in the picture: x in leaf slots from the left, row its depth.
struct Place {
  double x;
  int row;
};

// The picture's layout: the leaves of each tree take the next slots from left to right (half a
// slot is left between trees), and each parent is centred over its first and last child. Two
// nodes in one row are at least a slot apart. O(N).
std::vector<Place> layOut(const int* parent, int n);

// What the drawings mark: asked[x] for a node asked about, walked[x] for a node on the walk of
// one. Both empty when there is nothing to mark.
struct Marks {
  std::vector<bool> asked;
  std::vector<bool> walked;
};

// The trees as text: each root at the start of a line, each child below its parent behind
// "├── " or, for the last child, "└── ". Marked nodes get " *" (asked) or " +" (on a walk),
// and colour when `colour` is set. O(N).
void drawTrees(std::ostream& out, const int* parent, int n, const Marks& marks, bool colour);

// One standalone SVG document of the trees, with `caption` above them. O(N).
void drawPicture(std::ostream& out, const int* parent, int n, const Marks& marks,
                 std::string_view caption);

// The walk of `steps` parent steps from `node` (its depth), as "3 → 2 → 0 (2 steps)". A walk
// of more than 20 steps shows its first and its last ten nodes with " → …" between. O(steps).
std::string walkLine(const int* parent, int node, long long steps);

}  // namespace unionfind::view
