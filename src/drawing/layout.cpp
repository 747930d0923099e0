#include "drawing/layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace unionfind::drawing {

namespace {

// Walker's method in the linear form of Buchheim, Jünger and Leipert, over arrays by item.
// Their recursive first walk becomes one explicit stack; each subtree is fitted against its
// left siblings (apportion) as soon as it is done, before its right sibling is begun.
class TidyLayout {
 public:
  TidyLayout(const Children& items, std::span<const double> room, std::size_t count)
      : items_(items), room_(room), states_(count) {
    for (std::size_t v = 0; v < count; ++v) {
      states_[v].ancestor = static_cast<int>(v);
      const std::span<const int> below = items.of(static_cast<int>(v));
      for (std::size_t i = 0; i < below.size(); ++i) {
        state(below[i]).parent = static_cast<int>(v);
        state(below[i]).number = static_cast<int>(i);
      }
    }
  }

  // The first walk over the tree of `root`, children before their parent. O(its items).
  void firstWalk(int root) {
    struct Frame {
      int item;
      std::size_t nextChild;
    };
    std::vector<Frame> stack = {{root, 0}};
    while (!stack.empty()) {
      Frame& top = stack.back();
      const std::span<const int> below = items_.of(top.item);
      if (top.nextChild < below.size()) {
        if (top.nextChild == 0) {
          state(top.item).defaultAncestor = below.front();
        }
        stack.push_back({below[top.nextChild++], 0});
        continue;
      }
      const int v = top.item;
      stack.pop_back();
      place(v);
      if (!stack.empty()) {
        const int p = stack.back().item;
        state(p).defaultAncestor = apportion(v, state(p).defaultAncestor);
      }
    }
  }

  // The second walk: each item's x is its preliminary x plus the modifiers above it. Appends
  // the tree's items in preorder to `order`. O(its items).
  void secondWalk(int root, std::vector<Place>& places, std::vector<int>& order) {
    struct Frame {
      int item;
      double modSum;
      int row;
    };
    std::vector<Frame> stack = {{root, 0, 0}};
    while (!stack.empty()) {
      const Frame f = stack.back();
      stack.pop_back();
      places[at(f.item)] = {state(f.item).prelim + f.modSum, f.row};
      order.push_back(f.item);
      const std::span<const int> below = items_.of(f.item);
      for (std::size_t i = below.size(); i-- > 0;) {
        stack.push_back({below[i], f.modSum + state(f.item).mod, f.row + 1});
      }
    }
  }

  double room(int v) const { return room_.empty() ? 0 : room_[at(v)]; }

 private:
  // What the method keeps of each item: Buchheim, Jünger and Leipert's prelim, mod, shift,
  // change, thread and ancestor, with its place among its siblings.
  struct State {
    int parent = -1;  // -1 for a root
    int number = 0;   // the index among its siblings
    double prelim = 0;
    double mod = 0;
    double shift = 0;
    double change = 0;
    int thread = -1;  // the next item on a contour, for an item without children
    int ancestor = 0;
    int defaultAncestor = -1;  // for a parent, while its children are walked
  };

  static std::size_t at(int v) { return static_cast<std::size_t>(v); }
  State& state(int v) { return states_[at(v)]; }
  const State& state(int v) const { return states_[at(v)]; }

  // The least distance from the centre of `left` to that of `right`, its neighbour in a row.
  double distance(int left) const { return 1 + room(left); }

  int leftSibling(int v) const {
    const int p = state(v).parent;
    return p < 0 || state(v).number == 0 ? -1 : items_.of(p)[at(state(v).number - 1)];
  }
  int nextLeft(int v) const {
    const std::span<const int> below = items_.of(v);
    return below.empty() ? state(v).thread : below.front();
  }
  int nextRight(int v) const {
    const std::span<const int> below = items_.of(v);
    return below.empty() ? state(v).thread : below.back();
  }

  // Sets v's preliminary x once its children are done.
  void place(int v) {
    const int left = leftSibling(v);
    const std::span<const int> below = items_.of(v);
    if (below.empty()) {
      state(v).prelim = left < 0 ? 0 : state(left).prelim + distance(left);
      return;
    }
    executeShifts(v);
    const double midpoint = (state(below.front()).prelim + state(below.back()).prelim) / 2;
    if (left < 0) {
      state(v).prelim = midpoint;
    } else {
      state(v).prelim = state(left).prelim + distance(left);
      state(v).mod = state(v).prelim - midpoint;
    }
  }

  // Moves the subtree of v right until its left contour clears the right contour of its left
  // siblings' subtrees, and threads the shorter contour on. Returns the new default ancestor.
  int apportion(int v, int defaultAncestor) {
    const int w = leftSibling(v);
    if (w < 0) {
      return defaultAncestor;
    }
    int insideRight = v;                                   // v_i^+
    int outsideRight = v;                                  // v_o^+
    int insideLeft = w;                                    // v_i^-
    int outsideLeft = items_.of(state(v).parent).front();  // v_o^-
    double sumInsideRight = state(insideRight).mod;
    double sumOutsideRight = state(outsideRight).mod;
    double sumInsideLeft = state(insideLeft).mod;
    double sumOutsideLeft = state(outsideLeft).mod;
    while (nextRight(insideLeft) >= 0 && nextLeft(insideRight) >= 0) {
      insideLeft = nextRight(insideLeft);
      insideRight = nextLeft(insideRight);
      outsideLeft = nextLeft(outsideLeft);
      outsideRight = nextRight(outsideRight);
      state(outsideRight).ancestor = v;
      const double gap = (state(insideLeft).prelim + sumInsideLeft) -
                         (state(insideRight).prelim + sumInsideRight) + distance(insideLeft);
      if (gap > 0) {
        const int from = state(state(insideLeft).ancestor).parent == state(v).parent
                             ? state(insideLeft).ancestor
                             : defaultAncestor;
        moveSubtree(from, v, gap);
        sumInsideRight += gap;
        sumOutsideRight += gap;
      }
      sumInsideLeft += state(insideLeft).mod;
      sumInsideRight += state(insideRight).mod;
      sumOutsideLeft += state(outsideLeft).mod;
      sumOutsideRight += state(outsideRight).mod;
    }
    if (nextRight(insideLeft) >= 0 && nextRight(outsideRight) < 0) {
      state(outsideRight).thread = nextRight(insideLeft);
      state(outsideRight).mod += sumInsideLeft - sumOutsideRight;
    }
    if (nextLeft(insideRight) >= 0 && nextLeft(outsideLeft) < 0) {
      state(outsideLeft).thread = nextLeft(insideRight);
      state(outsideLeft).mod += sumInsideRight - sumOutsideLeft;
      defaultAncestor = v;
    }
    return defaultAncestor;
  }

  // Moves the subtree of `right` by `gap`, and spreads the move evenly over the subtrees
  // between `left` and `right` (applied later by executeShifts).
  void moveSubtree(int left, int right, double gap) {
    const double between = state(right).number - state(left).number;
    state(right).change -= gap / between;
    state(right).shift += gap;
    state(left).change += gap / between;
    state(right).prelim += gap;
    state(right).mod += gap;
  }

  void executeShifts(int v) {
    double shift = 0;
    double change = 0;
    const std::span<const int> below = items_.of(v);
    for (std::size_t i = below.size(); i-- > 0;) {
      const int w = below[i];
      state(w).prelim += shift;
      state(w).mod += shift;
      change += state(w).change;
      shift += state(w).shift + change;
    }
  }

  const Children& items_;
  std::span<const double> room_;
  std::vector<State> states_;  // by item
};

}  // namespace

Layout layOut(const Children& items, std::span<const double> room) {
  const auto count = static_cast<std::size_t>(items.size());
  Layout layout;
  layout.places.resize(count);
  TidyLayout tidy(items, room, count);
  std::vector<int> order;  // one tree's items in preorder
  for (int root : items.roots()) {
    tidy.firstWalk(root);
    order.clear();
    tidy.secondWalk(root, layout.places, order);
    double left = layout.places[static_cast<std::size_t>(root)].x;
    double right = left;
    int rows = 0;
    for (int v : order) {
      const Place& p = layout.places[static_cast<std::size_t>(v)];
      left = std::min(left, p.x);
      right = std::max(right, p.x + tidy.room(v));
      rows = std::max(rows, p.row + 1);
    }
    for (int v : order) {
      layout.places[static_cast<std::size_t>(v)].x -= left;
    }
    layout.width.push_back(right - left);
    layout.rows.push_back(rows);
  }
  return layout;
}

namespace {

// A banded subtree as a block: its width and rows, and where its root stands in it.
struct Block {
  double width = 0;
  int rows = 0;
  double rootX = 0;
};

// Needs the items and each one's parent among them; gives them in preorder. O(items).
std::vector<int> preorder(const Children& items) {
  std::vector<int> order;
  std::vector<int> stack(items.roots().rbegin(), items.roots().rend());
  while (!stack.empty()) {
    const int v = stack.back();
    stack.pop_back();
    order.push_back(v);
    const std::span<const int> below = items.of(v);
    stack.insert(stack.end(), below.rbegin(), below.rend());
  }
  return order;
}

}  // namespace

Layout layOutBanded(const Children& items, std::span<const double> room, double rowSlots) {
  Layout whole = layOut(items, room);
  const auto count = static_cast<std::size_t>(items.size());
  const auto at = [](int v) { return static_cast<std::size_t>(v); };
  const std::vector<int> order = preorder(items);
  // The band width of each item's tree, or 0 for a tree without bands.
  std::vector<double> bandWidth(count, 0);
  std::vector<char> banded(count, 0);  // the nodes whose children go in bands
  bool any = false;
  for (std::size_t t = 0; t < items.roots().size(); ++t) {
    const double width = whole.width[t];
    const double tall = whole.rows[t] * rowSlots;
    if (width > kMostBandSlots && width > 1.5 * tall) {
      bandWidth[at(items.roots()[t])] = std::max(kMostBandSlots, std::sqrt(1.5 * width * tall));
      banded[at(items.roots()[t])] = 1;
      any = true;
    }
  }
  if (!any) {
    return whole;
  }
  for (int v : order) {
    for (int c : items.of(v)) {
      bandWidth[at(c)] = bandWidth[at(v)];
    }
  }
  // Lay out the subtrees below banded nodes on their own, and band those still too wide, until
  // every one fits or is a leaf.
  std::vector<int> parent(count);
  Layout parts;
  std::vector<int> treeAt(count, -1);  // by root item of parts
  for (bool more = true; more;) {
    for (int v : order) {
      for (int c : items.of(v)) {
        parent[at(c)] = banded[at(v)] != 0 ? c : v;
      }
    }
    for (int r : items.roots()) {
      parent[at(r)] = r;
    }
    const Children detached(parent.data(), items.size());
    parts = layOut(detached, room);
    for (std::size_t t = 0; t < detached.roots().size(); ++t) {
      treeAt[at(detached.roots()[t])] = static_cast<int>(t);
    }
    more = false;
    // Only the children of nodes banded before this pass are roots of `parts`; those banded in
    // it have their children looked at in the next pass.
    const std::vector<char> bandedInParts = banded;
    for (int v : order) {
      for (int c : bandedInParts[at(v)] != 0 ? items.of(v) : std::span<const int>{}) {
        if (banded[at(c)] == 0 && !items.of(c).empty() &&
            parts.width[at(treeAt[at(c)])] > bandWidth[at(c)]) {
          banded[at(c)] = 1;
          more = true;
        }
      }
    }
  }
  // Each banded node's block from its children's, deepest first: bands left to right a slot
  // apart, each below the deepest row of the one above, the node centred over its first band.
  std::vector<Block> block(count);
  std::vector<Place> offset(count, {0, 0});  // by child of a banded node: its block's place
  std::vector<char> lower(count, 0);         // by child of a banded node: in a lower band
  for (auto v = order.rbegin(); v != order.rend(); ++v) {
    const std::span<const int> below = items.of(*v);
    if (banded[at(*v)] == 0) {
      const int tree = treeAt[at(*v)];
      if (tree >= 0) {
        block[at(*v)] = {parts.width[at(tree)], parts.rows[at(tree)], parts.places[at(*v)].x};
      }
      continue;
    }
    Place next = {0, 1};  // where the next child's block goes
    int bandRows = 0;
    int band = 0;
    for (int c : below) {
      const Block& b = block[at(c)];
      if (next.x > 0 && next.x + b.width > bandWidth[at(c)]) {
        next = {0, next.row + bandRows};
        bandRows = 0;
        ++band;
      }
      offset[at(c)] = next;
      lower[at(c)] = band > 0 ? 1 : 0;
      next.x += b.width + 1;
      bandRows = std::max(bandRows, b.rows);
    }
    // The trunk of the lower bands takes the first half slot.
    const double trunkRoom = band > 0 ? 0.5 : 0;
    double firstX = 0;
    double lastX = 0;
    double width = 0;
    for (int c : below) {
      offset[at(c)].x += trunkRoom;
      const double rootX = offset[at(c)].x + block[at(c)].rootX;
      if (lower[at(c)] == 0) {
        firstX = c == below.front() ? rootX : firstX;
        lastX = rootX;
      }
      width = std::max(width, offset[at(c)].x + block[at(c)].width);
    }
    const double rootX = (firstX + lastX) / 2;
    const double ownRoom = room.empty() ? 0 : room[at(*v)];
    block[at(*v)] = {std::max(width, rootX + ownRoom), next.row + bandRows, rootX};
  }
  // Every item's place: its own in its block, moved by the blocks that hold it.
  Layout layout;
  layout.places.resize(count);
  layout.trunk.assign(count, -1);
  struct Frame {
    int item;
    Place frame;  // where the block that the item's place is measured in stands
  };
  for (std::size_t t = 0; t < items.roots().size(); ++t) {
    const int root = items.roots()[t];
    std::vector<Frame> stack = {{root, {0, 0}}};
    while (!stack.empty()) {
      const Frame f = stack.back();
      stack.pop_back();
      const bool bands = banded[at(f.item)] != 0;
      const Place own = bands ? Place{block[at(f.item)].rootX, 0} : parts.places[at(f.item)];
      layout.places[at(f.item)] = {f.frame.x + own.x, f.frame.row + own.row};
      for (int c : items.of(f.item)) {
        if (!bands) {
          stack.push_back({c, f.frame});
          continue;
        }
        stack.push_back({c, {f.frame.x + offset[at(c)].x, f.frame.row + offset[at(c)].row}});
        if (lower[at(c)] != 0) {
          layout.trunk[at(c)] = f.frame.x;
        }
      }
    }
    const bool bands = banded[at(root)] != 0;
    layout.width.push_back(bands ? block[at(root)].width : whole.width[t]);
    layout.rows.push_back(bands ? block[at(root)].rows : whole.rows[t]);
  }
  return layout;
}

}  // namespace unionfind::drawing
