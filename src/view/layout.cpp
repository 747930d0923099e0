#include "layout.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>

namespace unionfind::view {

bool isSet(const std::vector<bool>& marks, int x) {
  return !marks.empty() && marks[static_cast<std::size_t>(x)];
}

Children::Children(const int* parent, int n) : start_(static_cast<std::size_t>(n) + 1, 0) {
  for (int x = 0; x < n; ++x) {
    if (parent[x] == x) {
      roots_.push_back(x);
    } else {
      ++start_[static_cast<std::size_t>(parent[x]) + 1];
    }
  }
  for (std::size_t x = 1; x < start_.size(); ++x) {
    start_[x] += start_[x - 1];
  }
  list_.resize(static_cast<std::size_t>(start_.back()));
  std::vector<int> filled(start_.begin(), start_.end() - 1);
  for (int x = 0; x < n; ++x) {
    if (parent[x] != x) {
      list_[static_cast<std::size_t>(filled[static_cast<std::size_t>(parent[x])]++)] = x;
    }
  }
}

std::span<const int> Children::of(int x) const {
  const auto at = static_cast<std::size_t>(x);
  return std::span<const int>(list_).subspan(static_cast<std::size_t>(start_[at]),
                                             static_cast<std::size_t>(start_[at + 1] - start_[at]));
}

Scene wholeScene(const int* parent, int n) {
  Scene scene;
  scene.node.resize(static_cast<std::size_t>(n));
  std::iota(scene.node.begin(), scene.node.end(), 0);
  scene.parent.assign(parent, parent + n);
  return scene;
}

namespace {

// Completes the focus once scene.node holds the walked nodes, each its own item. Item is an
// unsigned type that numbers them all and two marks more: the narrowest such type keeps the
// array below in cache for a few questions, where each node costs one look-up at a random
// place in it.
template <typename Item>
void foldAround(const int* parent, int n, Scene& scene) {
  // drawnBy[x]: the item that accounts for x in the drawing: x's own item when x is walked,
  // else the item of the nearest walked node above it, whose stub holds x; kNone in a tree
  // without a question.
  constexpr Item kUnknown = std::numeric_limits<Item>::max();
  constexpr Item kNone = kUnknown - 1;
  std::vector<Item> drawnBy(static_cast<std::size_t>(n), kUnknown);
  const int walked = scene.size();
  for (int item = 0; item < walked; ++item) {
    drawnBy[static_cast<std::size_t>(scene.node[static_cast<std::size_t>(item)])] =
        static_cast<Item>(item);
  }
  // From the highest node down, a table whose parents lie above their nodes needs one step a
  // node; any other walk stops at the first node already known.
  for (int x = n - 1; x >= 0; --x) {
    const int up = parent[x];
    if (up > x && drawnBy[static_cast<std::size_t>(x)] == kUnknown) {  // up is known already
      drawnBy[static_cast<std::size_t>(x)] = drawnBy[static_cast<std::size_t>(up)];
      continue;
    }
    int top = x;
    while (drawnBy[static_cast<std::size_t>(top)] == kUnknown && parent[top] != top) {
      top = parent[top];
    }
    if (drawnBy[static_cast<std::size_t>(top)] == kUnknown) {
      drawnBy[static_cast<std::size_t>(top)] = kNone;  // a root without a question
      ++scene.undrawnTrees;
    }
    const Item owner = drawnBy[static_cast<std::size_t>(top)];
    for (int at = x; drawnBy[static_cast<std::size_t>(at)] == kUnknown; at = parent[at]) {
      drawnBy[static_cast<std::size_t>(at)] = owner;
    }
  }
  // Each node counts for the item that accounts for it; a walked node then takes itself off.
  std::vector<long long> below(static_cast<std::size_t>(walked), 0);
  long long undrawn = 0;
  for (int x = 0; x < n; ++x) {
    const Item item = drawnBy[static_cast<std::size_t>(x)];
    if (item == kNone) {
      ++undrawn;
    } else {
      ++below[item];
    }
  }
  scene.undrawnNodes = undrawn;
  scene.parent.resize(static_cast<std::size_t>(walked));
  for (int item = 0; item < walked; ++item) {
    const int x = scene.node[static_cast<std::size_t>(item)];
    --below[static_cast<std::size_t>(item)];
    scene.parent[static_cast<std::size_t>(item)] = drawnBy[static_cast<std::size_t>(parent[x])];
  }
  scene.hidden.assign(static_cast<std::size_t>(walked), 0);
  for (int item = 0; item < walked; ++item) {
    if (below[static_cast<std::size_t>(item)] > 0) {
      scene.node.push_back(Scene::kStub);
      scene.parent.push_back(item);
      scene.hidden.push_back(below[static_cast<std::size_t>(item)]);
    }
  }
}

}  // namespace

Scene focusScene(const int* parent, int n, const Marks& marks) {
  Scene scene;
  scene.focus = true;
  // std::find steps over a word of unmarked nodes at a time.
  const auto first = marks.walked.begin();
  const auto last = marks.walked.end();
  for (auto at = std::find(first, last, true); at != last; at = std::find(at + 1, last, true)) {
    scene.node.push_back(static_cast<int>(at - first));
  }
  const std::size_t walked = scene.node.size();
  if (walked == 0) {  // nothing to draw: every tree goes uncounted
    for (int x = 0; x < n; ++x) {
      scene.undrawnTrees += parent[x] == x ? 1 : 0;
    }
    scene.undrawnNodes = n;
  } else if (walked < std::numeric_limits<std::uint8_t>::max() - 1) {
    foldAround<std::uint8_t>(parent, n, scene);
  } else if (walked < std::numeric_limits<std::uint16_t>::max() - 1) {
    foldAround<std::uint16_t>(parent, n, scene);
  } else {
    foldAround<std::uint32_t>(parent, n, scene);
  }
  return scene;
}

namespace {

// Walker's method in the linear form of Buchheim, Jünger and Leipert, over arrays by item.
// Their recursive first walk becomes one explicit stack; each subtree is fitted against its
// left siblings (apportion) as soon as it is done, before its right sibling is begun.
class TidyLayout {
 public:
  TidyLayout(const Children& items, std::span<const double> room, std::size_t count)
      : items_(items),
        room_(room),
        parent_(count, -1),
        number_(count, 0),
        prelim_(count, 0),
        mod_(count, 0),
        shift_(count, 0),
        change_(count, 0),
        thread_(count, -1),
        ancestor_(count),
        defaultAncestor_(count, -1) {
    std::iota(ancestor_.begin(), ancestor_.end(), 0);
    for (std::size_t v = 0; v < count; ++v) {
      const std::span<const int> below = items.of(static_cast<int>(v));
      for (std::size_t i = 0; i < below.size(); ++i) {
        parent_[static_cast<std::size_t>(below[i])] = static_cast<int>(v);
        number_[static_cast<std::size_t>(below[i])] = static_cast<int>(i);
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
          defaultAncestor_[at(top.item)] = below.front();
        }
        stack.push_back({below[top.nextChild++], 0});
        continue;
      }
      const int v = top.item;
      stack.pop_back();
      place(v);
      if (!stack.empty()) {
        const int p = stack.back().item;
        defaultAncestor_[at(p)] = apportion(v, defaultAncestor_[at(p)]);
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
      places[at(f.item)] = {prelim_[at(f.item)] + f.modSum, f.row};
      order.push_back(f.item);
      const std::span<const int> below = items_.of(f.item);
      for (std::size_t i = below.size(); i-- > 0;) {
        stack.push_back({below[i], f.modSum + mod_[at(f.item)], f.row + 1});
      }
    }
  }

  double room(int v) const { return room_.empty() ? 0 : room_[at(v)]; }

 private:
  static std::size_t at(int v) { return static_cast<std::size_t>(v); }

  // The least distance from the centre of `left` to that of `right`, its neighbour in a row.
  double distance(int left) const { return 1 + room(left); }

  int leftSibling(int v) const {
    const int p = parent_[at(v)];
    return p < 0 || number_[at(v)] == 0 ? -1 : items_.of(p)[at(number_[at(v)] - 1)];
  }
  int nextLeft(int v) const {
    const std::span<const int> below = items_.of(v);
    return below.empty() ? thread_[at(v)] : below.front();
  }
  int nextRight(int v) const {
    const std::span<const int> below = items_.of(v);
    return below.empty() ? thread_[at(v)] : below.back();
  }

  // Sets v's preliminary x once its children are done.
  void place(int v) {
    const int left = leftSibling(v);
    const std::span<const int> below = items_.of(v);
    if (below.empty()) {
      prelim_[at(v)] = left < 0 ? 0 : prelim_[at(left)] + distance(left);
      return;
    }
    executeShifts(v);
    const double midpoint = (prelim_[at(below.front())] + prelim_[at(below.back())]) / 2;
    if (left < 0) {
      prelim_[at(v)] = midpoint;
    } else {
      prelim_[at(v)] = prelim_[at(left)] + distance(left);
      mod_[at(v)] = prelim_[at(v)] - midpoint;
    }
  }

  // Moves the subtree of v right until its left contour clears the right contour of its left
  // siblings' subtrees, and threads the shorter contour on. Returns the new default ancestor.
  int apportion(int v, int defaultAncestor) {
    const int w = leftSibling(v);
    if (w < 0) {
      return defaultAncestor;
    }
    int insideRight = v;                                  // v_i^+
    int outsideRight = v;                                 // v_o^+
    int insideLeft = w;                                   // v_i^-
    int outsideLeft = items_.of(parent_[at(v)]).front();  // v_o^-
    double sumInsideRight = mod_[at(insideRight)];
    double sumOutsideRight = mod_[at(outsideRight)];
    double sumInsideLeft = mod_[at(insideLeft)];
    double sumOutsideLeft = mod_[at(outsideLeft)];
    while (nextRight(insideLeft) >= 0 && nextLeft(insideRight) >= 0) {
      insideLeft = nextRight(insideLeft);
      insideRight = nextLeft(insideRight);
      outsideLeft = nextLeft(outsideLeft);
      outsideRight = nextRight(outsideRight);
      ancestor_[at(outsideRight)] = v;
      const double gap = (prelim_[at(insideLeft)] + sumInsideLeft) -
                         (prelim_[at(insideRight)] + sumInsideRight) + distance(insideLeft);
      if (gap > 0) {
        const int from = parent_[at(ancestor_[at(insideLeft)])] == parent_[at(v)]
                             ? ancestor_[at(insideLeft)]
                             : defaultAncestor;
        moveSubtree(from, v, gap);
        sumInsideRight += gap;
        sumOutsideRight += gap;
      }
      sumInsideLeft += mod_[at(insideLeft)];
      sumInsideRight += mod_[at(insideRight)];
      sumOutsideLeft += mod_[at(outsideLeft)];
      sumOutsideRight += mod_[at(outsideRight)];
    }
    if (nextRight(insideLeft) >= 0 && nextRight(outsideRight) < 0) {
      thread_[at(outsideRight)] = nextRight(insideLeft);
      mod_[at(outsideRight)] += sumInsideLeft - sumOutsideRight;
    }
    if (nextLeft(insideRight) >= 0 && nextLeft(outsideLeft) < 0) {
      thread_[at(outsideLeft)] = nextLeft(insideRight);
      mod_[at(outsideLeft)] += sumInsideRight - sumOutsideLeft;
      defaultAncestor = v;
    }
    return defaultAncestor;
  }

  // Moves the subtree of `right` by `gap`, and spreads the move evenly over the subtrees
  // between `left` and `right` (applied later by executeShifts).
  void moveSubtree(int left, int right, double gap) {
    const double between = number_[at(right)] - number_[at(left)];
    change_[at(right)] -= gap / between;
    shift_[at(right)] += gap;
    change_[at(left)] += gap / between;
    prelim_[at(right)] += gap;
    mod_[at(right)] += gap;
  }

  void executeShifts(int v) {
    double shift = 0;
    double change = 0;
    const std::span<const int> below = items_.of(v);
    for (std::size_t i = below.size(); i-- > 0;) {
      const int w = below[i];
      prelim_[at(w)] += shift;
      mod_[at(w)] += shift;
      change += change_[at(w)];
      shift += shift_[at(w)] + change;
    }
  }

  const Children& items_;
  std::span<const double> room_;
  std::vector<int> parent_;  // -1 for a root
  std::vector<int> number_;  // the index among its siblings
  std::vector<double> prelim_;
  std::vector<double> mod_;
  std::vector<double> shift_;
  std::vector<double> change_;
  std::vector<int> thread_;  // the next item on a contour, for an item without children
  std::vector<int> ancestor_;
  std::vector<int> defaultAncestor_;  // by parent, while its children are walked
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

}  // namespace unionfind::view
