#pragma once
// What the drawings show of a forest.
//
// A Scene is the forest as drawn: either every node, or the focus on the questions (only the
// trees that hold an asked node, and in them only the nodes on walks, with the other nodes
// below each walked node folded into one stub). layOut (layout.hpp) places its trees.

#include <span>
#include <vector>

namespace unionfind::drawing {

// Each node's children, in increasing order, and the roots, in increasing order. O(N).
class Children {
 public:
  Children(const int* parent, int n);
  std::span<const int> of(int x) const;
  const std::vector<int>& roots() const { return roots_; }
  int size() const { return static_cast<int>(start_.size()) - 1; }

 private:
  std::vector<int> start_;  // the children of x are list_[start_[x], start_[x + 1])
  std::vector<int> list_;
  std::vector<int> roots_;
};

// What the drawings mark: asked[x] for a node asked about, walked[x] for a node on the walk of
// one (the asked node and its root included). Both empty when there is nothing to mark.
// `questions` may list the asked nodes in the order they were asked, which numbers the walks;
// when it is empty they are numbered in increasing node order.
struct Marks {
  std::vector<bool> asked;
  std::vector<bool> walked;
  std::vector<int> questions = {};
};

bool isSet(const std::vector<bool>& marks, int x);

// The forest as drawn. Its items are numbered 0 to size()-1 and form a forest of their own
// (`parent`); item v shows the forest's node `node[v]`, or is a stub when node[v] is kStub.
// A stub is the last child of a walked node and stands for `hidden[v]` nodes below it.
struct Scene {
  static constexpr int kStub = -1;
  std::vector<int> node;
  std::vector<int> parent;
  std::vector<long long> hidden;  // empty when there are no stubs
  bool focus = false;
  long long undrawnTrees = 0;  // in focus: the trees without a question, and their nodes
  long long undrawnNodes = 0;
  int size() const { return static_cast<int>(node.size()); }
  bool isStub(int v) const { return node[static_cast<std::size_t>(v)] == kStub; }
};

// Every node of the forest, each as the item of its own number. O(n).
Scene wholeScene(const int* parent, int n);

// The focus: the walked nodes in increasing order, then one stub for each walked node that
// has other children, counting the nodes below it that are on no walk. parent[0, n) must be a
// checked forest and every walk complete up to its root. O(n) time, 4 bytes a node besides
// the scene.
Scene focusScene(const int* parent, int n, const Marks& marks);

// The focus scene when `focus` is set, else the whole one.
Scene sceneOf(const int* parent, int n, const Marks& marks, bool focus);

// The items of each tree in preorder, trees in increasing root order and children in
// increasing order, each with its depth. Iterative, so a chain of any length is fine.
struct Visit {
  int item;
  int depth;
  bool lastChild;  // the last of its parent's children (roots count as last)
  int tree;        // the index of its tree in root order
};
template <typename Visitor>
void inPreorder(const Children& items, Visitor visit) {
  std::vector<Visit> stack;
  for (std::size_t tree = 0; tree < items.roots().size(); ++tree) {
    stack.push_back({items.roots()[tree], 0, true, static_cast<int>(tree)});
    while (!stack.empty()) {
      const Visit at = stack.back();
      stack.pop_back();
      visit(at);
      const std::span<const int> below = items.of(at.item);
      for (std::size_t i = below.size(); i-- > 0;) {
        stack.push_back({below[i], at.depth + 1, i + 1 == below.size(), at.tree});
      }
    }
  }
}

}  // namespace unionfind::drawing
