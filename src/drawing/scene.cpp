#include "drawing/scene.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>

namespace unionfind::drawing {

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

Scene sceneOf(const int* parent, int n, const Marks& marks, bool focus) {
  return focus ? focusScene(parent, n, marks) : wholeScene(parent, n);
}

}  // namespace unionfind::drawing
