#pragma once
// What the drawings show of a forest.
//
// A Scene is the forest as drawn: either every node, or the focus on the marks (only the trees
// that hold a mark of any kind, and in them only the marked nodes and the paths from them to
// their roots, with the other nodes below each kept node folded into one stub). layOut
// (layout.hpp) places its trees.

#include <cstdint>
#include <span>
#include <vector>

#include "drawing/marks.hpp"
#include "drawing/stop_check.hpp"

namespace unionfind::drawing {

// Each node's children, in increasing order, and the roots, in increasing order; `stop` is
// asked as it goes. O(N).
class Children {
 public:
  Children(const int* parent, int n, const StopCheck& stop = StopCheck());
  std::span<const int> of(int x) const;
  const std::vector<int>& roots() const { return roots_; }
  int size() const { return static_cast<int>(start_.size()) - 1; }

 private:
  std::vector<int> start_;  // the children of x are list_[start_[x], start_[x + 1])
  std::vector<int> list_;
  std::vector<int> roots_;
};

// The forest as drawn. Its items are numbered 0 to size()-1 and form a forest of their own
// (`parent`); item v shows the forest's node `node[v]`, or is a stub when node[v] is kStub.
// The items that show nodes come first, in increasing node order. A stub is the last child
// of a kept node and stands for `hidden[v]` nodes below it, `hiddenChanged[v]` of them
// changed entries that the focus had no room for.
struct Scene {
  static constexpr int kStub = -1;
  std::vector<int> node;
  std::vector<int> parent;
  std::vector<long long> hidden;         // by item; empty when there are no stubs
  std::vector<long long> hiddenChanged;  // by item; empty when no changed entry is folded
  int nodeItems = 0;                     // the items that show nodes
  bool focus = false;
  bool largest = false;        // in focus: nothing was marked, so the largest trees are kept
  long long undrawnTrees = 0;  // in focus: the trees not drawn, and their nodes
  long long undrawnNodes = 0;
  long long undrawnChanged = 0;  // in focus: changed entries in trees not drawn, for lack of room
  long long foldedChanged = 0;   // in focus: the changed entries folded into stubs
  int size() const { return static_cast<int>(node.size()); }
  bool isStub(int v) const { return node[static_cast<std::size_t>(v)] == kStub; }
  // The item that shows node x, or -1 when none does. O(log items).
  int itemOf(int x) const;
};

// Every node of the forest, each as the item of its own number. O(n).
Scene wholeScene(const int* parent, int n);

// The room of a focus for the changed entries: while it keeps fewer than kMostFocusNodes
// nodes, a changed entry is kept with its path to the root; past that it is folded into a
// stub, and its tree keeps at least its root while the focus keeps fewer than kMostFocusNodes
// + kMostFoldedTrees nodes. A tree with a changed entry but no room is not drawn. The walks and
// the new link are always kept whole.
constexpr int kMostFocusNodes = 200;
constexpr int kMostFoldedTrees = 100;

// The focus: the kept nodes in increasing order, then one stub for each kept node that has
// other children, counting the nodes below it that are not kept. The kept nodes are the nodes
// of every walk and both ends of the new link, each with the path from it to its root, and the
// changed entries with the ends of their old links, in increasing order, as the room above
// allows. parent[0, n) must be a checked forest and the marks must name its nodes; `stop` is
// asked as it goes. O(n) time, at most 5 bytes a node besides the scene.
Scene focusScene(const int* parent, int n, const Marks& marks, const StopCheck& stop = StopCheck());

// What an item shows of the marks, as bits. An asked item is the start of a walk; an item on
// a walk is any node a walk stepped through or ended at.
enum ItemMark : std::uint8_t {
  kAsked = 1,
  kOnWalk = 2,
  kNewLinkChild = 4,  // its link is the new link
  kChanged = 8,
};
// The marks of each item of `scene`, a scene of parent[0, n); `stop` is asked as it goes.
// O(items + the marks + the walks' steps that no earlier walk took, times log items in focus).
std::vector<std::uint8_t> itemMarks(const Scene& scene, const int* parent, const Marks& marks,
                                    const StopCheck& stop = StopCheck());

// The focus for a picture of a forest without marks: the largest trees (the lower root first
// among equals), whole while they fit in kMostFocusNodes nodes, and of the first one that does
// not fit, when no tree is kept yet, its root and, four depths down, the first 12 children in
// increasing order of the nodes kept a depth above. Sets `largest`. parent[0, n) must be a
// checked forest. O(n) time, about 9 bytes a node besides the scene.
Scene largestTreesScene(const int* parent, int n);

// The focus scene when `focus` is set, else the whole one.
Scene sceneOf(const int* parent, int n, const Marks& marks, bool focus);

// The items of each tree in preorder, trees in increasing root order and children in
// increasing order, each with its depth, `stop` asked as it goes. Iterative, so a chain of any
// length is fine.
struct Visit {
  int item;
  int depth;
  bool lastChild;  // the last of its parent's children (roots count as last)
  int tree;        // the index of its tree in root order
};
template <typename Visitor>
void inPreorder(const Children& items, Visitor visit, const StopCheck& stop = StopCheck()) {
  std::vector<Visit> stack;
  std::size_t visited = 0;
  for (std::size_t tree = 0; tree < items.roots().size(); ++tree) {
    stack.push_back({items.roots()[tree], 0, true, static_cast<int>(tree)});
    while (!stack.empty()) {
      const Visit at = stack.back();
      stack.pop_back();
      stop.at(visited++);
      visit(at);
      const std::span<const int> below = items.of(at.item);
      for (std::size_t i = below.size(); i-- > 0;) {
        stack.push_back({below[i], at.depth + 1, i + 1 == below.size(), at.tree});
      }
    }
  }
}

}  // namespace unionfind::drawing
