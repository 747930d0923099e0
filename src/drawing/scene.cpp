#include "drawing/scene.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numeric>
#include <utility>

namespace unionfind::drawing {

Children::Children(const int* parent, int n, const StopCheck& stop)
    : start_(static_cast<std::size_t>(n) + 1, 0) {
  for (int x = 0; x < n; ++x) {
    stop.at(static_cast<std::size_t>(x));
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
    stop.at(static_cast<std::size_t>(x));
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

int Scene::itemOf(int x) const {
  if (!focus) {
    return x;  // every node, each as its own item
  }
  const auto first = node.begin();
  const auto last = first + nodeItems;
  const auto at = std::lower_bound(first, last, x);
  return at != last && *at == x ? static_cast<int>(at - first) : -1;
}

Scene wholeScene(const int* parent, int n) {
  Scene scene;
  scene.node.resize(static_cast<std::size_t>(n));
  std::iota(scene.node.begin(), scene.node.end(), 0);
  scene.parent.assign(parent, parent + n);
  scene.nodeItems = n;
  return scene;
}

namespace {

// Completes the focus once scene.node holds the kept nodes, each its own item, and counts
// the `folded` nodes that each stub holds. Item is an unsigned type that numbers them all and
// two marks more: the narrowest such type keeps the array below in cache for a few questions,
// where each node costs one look-up at a random place in it.
template <typename Item>
void foldAround(const int* parent, int n, const std::vector<int>& folded, Scene& scene,
                const StopCheck& stop) {
  // drawnBy[x]: the item that accounts for x in the drawing: x's own item when x is kept,
  // else the item of the nearest kept node above it, whose stub holds x; kNone in a tree
  // without a mark.
  constexpr Item kUnknown = std::numeric_limits<Item>::max();
  constexpr Item kNone = kUnknown - 1;
  std::vector<Item> drawnBy(static_cast<std::size_t>(n), kUnknown);
  const int walked = scene.size();
  for (int item = 0; item < walked; ++item) {
    stop.at(static_cast<std::size_t>(item));
    drawnBy[static_cast<std::size_t>(scene.node[static_cast<std::size_t>(item)])] =
        static_cast<Item>(item);
  }
  // From the highest node down, a table whose parents lie above their nodes needs one step a
  // node; any other walk stops at the first node already known.
  for (int x = n - 1; x >= 0; --x) {
    stop.at(static_cast<std::size_t>(x));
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
      drawnBy[static_cast<std::size_t>(top)] = kNone;  // a root without a mark
      ++scene.undrawnTrees;
    }
    const Item owner = drawnBy[static_cast<std::size_t>(top)];
    for (int at = x; drawnBy[static_cast<std::size_t>(at)] == kUnknown; at = parent[at]) {
      drawnBy[static_cast<std::size_t>(at)] = owner;
    }
  }
  // Each node counts for the item that accounts for it; a kept node then takes itself off.
  std::vector<long long> below(static_cast<std::size_t>(walked), 0);
  long long undrawn = 0;
  for (int x = 0; x < n; ++x) {
    stop.at(static_cast<std::size_t>(x));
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
    stop.at(static_cast<std::size_t>(item));
    const int x = scene.node[static_cast<std::size_t>(item)];
    --below[static_cast<std::size_t>(item)];
    scene.parent[static_cast<std::size_t>(item)] = drawnBy[static_cast<std::size_t>(parent[x])];
  }
  std::vector<long long> belowFolded;
  if (!folded.empty()) {
    belowFolded.assign(static_cast<std::size_t>(walked), 0);
    for (int x : folded) {
      const Item item = drawnBy[static_cast<std::size_t>(x)];
      if (item == kNone) {
        ++scene.undrawnChanged;
      } else {
        ++belowFolded[item];
        ++scene.foldedChanged;
      }
    }
    scene.hiddenChanged.assign(static_cast<std::size_t>(walked), 0);
  }
  scene.hidden.assign(static_cast<std::size_t>(walked), 0);
  for (int item = 0; item < walked; ++item) {
    stop.at(static_cast<std::size_t>(item));
    if (below[static_cast<std::size_t>(item)] > 0) {
      scene.node.push_back(Scene::kStub);
      scene.parent.push_back(item);
      scene.hidden.push_back(below[static_cast<std::size_t>(item)]);
      if (!folded.empty()) {
        scene.hiddenChanged.push_back(belowFolded[static_cast<std::size_t>(item)]);
      }
    }
  }
}

// Completes a focus once scene.node holds the kept nodes in increasing order, each with its
// path to the root, and `folded` the changed entries not kept; `stop` is asked as it goes. O(n).
void finishFocus(const int* parent, int n, const std::vector<int>& folded, Scene& scene,
                 const StopCheck& stop = StopCheck()) {
  scene.nodeItems = scene.size();
  const std::size_t shown = scene.node.size();
  if (shown == 0) {  // nothing to draw: every tree goes uncounted
    for (int x = 0; x < n; ++x) {
      scene.undrawnTrees += parent[x] == x ? 1 : 0;
    }
    scene.undrawnNodes = n;
  } else if (shown < std::numeric_limits<std::uint8_t>::max() - 1) {
    foldAround<std::uint8_t>(parent, n, folded, scene, stop);
  } else if (shown < std::numeric_limits<std::uint16_t>::max() - 1) {
    foldAround<std::uint16_t>(parent, n, folded, scene, stop);
  } else {
    foldAround<std::uint32_t>(parent, n, folded, scene, stop);
  }
}

// The nodes that a focus keeps, as focusScene says, and the changed entries it folds.
class KeptNodes {
 public:
  KeptNodes(const int* parent, int n) : parent_(parent), kept_(static_cast<std::size_t>(n)) {}

  // Keeps x and the path from it to its root, up to the first node kept before. O(the path).
  void keepPath(int x) {
    for (; !kept_[static_cast<std::size_t>(x)]; x = parent_[x]) {
      kept_[static_cast<std::size_t>(x)] = true;
      list_.push_back(x);
      if (parent_[x] == x) {
        break;
      }
    }
  }

  // Folds x, a changed entry, into a stub, keeping the root of its tree when nothing of that
  // tree is kept yet and `keepRoot` is set; without it, a tree with nothing kept is not drawn.
  // Over all calls, O(n): each climb stops at a node climbed before.
  void fold(int x, bool keepRoot) {
    if (kept_[static_cast<std::size_t>(x)]) {
      return;
    }
    if (parent_[x] == x && keepRoot) {  // a root is kept, or its tree is not drawn
      keepPath(x);
      return;
    }
    folded_.push_back(x);
    if (seen_.empty()) {
      seen_.resize(kept_.size());
    }
    int top = x;
    while (!kept_[static_cast<std::size_t>(top)] && !seen_[static_cast<std::size_t>(top)] &&
           parent_[top] != top) {
      seen_[static_cast<std::size_t>(top)] = true;
      top = parent_[top];
    }
    if (!seen_[static_cast<std::size_t>(top)]) {
      seen_[static_cast<std::size_t>(top)] = true;
      if (keepRoot) {
        keepPath(top);  // a root, or a kept node, which stays as it is
      }
    }
  }

  std::size_t count() const { return list_.size(); }
  // The kept nodes in increasing order: sorted, or, when they are many, gathered in one pass
  // over the nodes, which costs less and asks `stop` as it goes. O(min(k log k, n)).
  std::vector<int> sorted(const StopCheck& stop) {
    if (list_.size() < kept_.size() / kNodesPerKeptToGather) {
      std::sort(list_.begin(), list_.end());
      return std::move(list_);
    }
    list_.clear();
    for (std::size_t x = 0; x < kept_.size(); ++x) {
      stop.at(x);
      if (kept_[x]) {
        list_.push_back(static_cast<int>(x));  // within the room it had
      }
    }
    return std::move(list_);
  }
  // The changed entries not kept: in stubs, or in trees not drawn.
  const std::vector<int>& folded() const { return folded_; }

 private:
  static constexpr std::size_t kNodesPerKeptToGather = 16;

  const int* parent_;
  std::vector<bool> kept_;
  std::vector<bool> seen_;  // climbed over by fold(), its root kept or not
  std::vector<int> list_;
  std::vector<int> folded_;
};

}  // namespace

Scene focusScene(const int* parent, int n, const Marks& marks, const StopCheck& stop) {
  Scene scene;
  scene.focus = true;
  KeptNodes kept(parent, n);
  for (std::size_t i = 0; i < marks.walks.size(); ++i) {
    stop.at(i);
    kept.keepPath(marks.walks[i].from);
  }
  if (marks.newLink) {
    kept.keepPath(marks.newLink->child);
    kept.keepPath(marks.newLink->parent);
  }
  auto oldLink = marks.oldLinks.begin();
  std::size_t changedSeen = 0;
  for (int x : marks.changed) {
    stop.at(changedSeen++);
    for (; oldLink != marks.oldLinks.end() && oldLink->node < x; ++oldLink) {
    }
    const bool hasOldLink = oldLink != marks.oldLinks.end() && oldLink->node == x;
    constexpr auto kRoomForPaths = static_cast<std::size_t>(kMostFocusNodes);
    constexpr auto kRoomForRoots = kRoomForPaths + static_cast<std::size_t>(kMostFoldedTrees);
    if (kept.count() < kRoomForPaths) {
      kept.keepPath(x);
      if (hasOldLink) {
        kept.keepPath(oldLink->parent);
      }
    } else {
      kept.fold(x, kept.count() < kRoomForRoots);
    }
  }
  scene.node = kept.sorted(stop);
  finishFocus(parent, n, kept.folded(), scene, stop);
  return scene;
}

Scene largestTreesScene(const int* parent, int n) {
  const auto at = [](int x) { return static_cast<std::size_t>(x); };
  // Each node's root, memoised: every walk stops at the first node whose root is known. From
  // the highest node down, a table whose parents lie above their nodes needs one step a node.
  std::vector<int> rootOf(at(n), -1);
  for (int x = n - 1; x >= 0; --x) {
    int top = x;
    while (rootOf[at(top)] < 0 && parent[top] != top) {
      top = parent[top];
    }
    const int root = rootOf[at(top)] < 0 ? top : rootOf[at(top)];
    for (int on = x; rootOf[at(on)] < 0; on = parent[on]) {
      rootOf[at(on)] = root;
    }
  }
  // The largest trees first; no more of them than there is room for can be kept.
  std::vector<std::pair<int, int>> trees;  // (minus its size, its root)
  {
    std::vector<int> size(at(n), 0);
    for (int x = 0; x < n; ++x) {
      ++size[at(rootOf[at(x)])];
    }
    for (int x = 0; x < n; ++x) {
      if (parent[x] == x) {
        trees.emplace_back(-size[at(x)], x);
      }
    }
  }
  const auto first = std::min(trees.size(), static_cast<std::size_t>(kMostFocusNodes));
  std::partial_sort(trees.begin(), trees.begin() + static_cast<std::ptrdiff_t>(first), trees.end());
  std::vector<bool> whole(at(n), false);  // by root
  long long room = kMostFocusNodes;
  for (std::size_t t = 0; t < first && -trees[t].first <= room; ++t) {
    whole[at(trees[t].second)] = true;
    room += trees[t].first;
  }
  Scene scene;
  scene.focus = true;
  scene.largest = true;
  for (int x = 0; x < n; ++x) {
    if (whole[at(rootOf[at(x)])]) {
      scene.node.push_back(x);
    }
  }
  if (scene.node.empty() && !trees.empty()) {
    // The largest tree does not fit: its root, and below it, depth by depth, the first
    // kMostTopNodesADepth children (in increasing order) of the nodes kept a depth above, so
    // that the picture stays narrow. Each pass reads the table in order and looks the parent up
    // among the few nodes kept so far.
    constexpr std::size_t kMostTopNodesADepth = 12;
    constexpr int kDepths = 4;
    std::vector<int> kept = {trees.front().second};  // increasing
    std::vector<int> above = kept;                   // the depth above, increasing
    for (int depth = 1; depth <= kDepths && !above.empty(); ++depth) {
      std::vector<int> level;
      for (int x = 0; x < n && level.size() < kMostTopNodesADepth; ++x) {
        if (parent[x] != x && std::binary_search(above.begin(), above.end(), parent[x])) {
          level.push_back(x);
        }
      }
      kept.insert(kept.end(), level.begin(), level.end());
      above = std::move(level);
    }
    std::sort(kept.begin(), kept.end());
    scene.node = std::move(kept);
  }
  rootOf = {};
  finishFocus(parent, n, {}, scene);
  return scene;
}

std::vector<std::uint8_t> itemMarks(const Scene& scene, const int* parent, const Marks& marks,
                                    const StopCheck& stop) {
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(scene.size()), 0);
  const auto mark = [&](int x, ItemMark bit) {
    const int item = scene.itemOf(x);
    if (item >= 0) {
      bits[static_cast<std::size_t>(item)] |= bit;
    }
  };
  // reach[v]: the most steps that a walk had left to take at v. A walk stops where an earlier
  // one had as many left: from there on it went the same way. So walks that end at their
  // roots cost one step a node in all.
  std::vector<long long> reach(bits.size(), -1);
  std::size_t walksSeen = 0;
  for (const Walk& walk : marks.walks) {
    stop.at(walksSeen++);
    mark(walk.from, kAsked);
    int x = walk.from;
    for (long long left = walk.steps; left >= 0; --left, x = parent[x]) {
      const int item = scene.itemOf(x);
      if (item < 0 || reach[static_cast<std::size_t>(item)] >= left) {
        break;
      }
      reach[static_cast<std::size_t>(item)] = left;
      bits[static_cast<std::size_t>(item)] |= kOnWalk;
    }
  }
  if (marks.newLink) {
    mark(marks.newLink->child, kNewLinkChild);
  }
  for (std::size_t i = 0; i < marks.changed.size(); ++i) {
    stop.at(i);
    mark(marks.changed[i], kChanged);
  }
  return bits;
}

Scene sceneOf(const int* parent, int n, const Marks& marks, bool focus) {
  return focus ? focusScene(parent, n, marks) : wholeScene(parent, n);
}

}  // namespace unionfind::drawing
