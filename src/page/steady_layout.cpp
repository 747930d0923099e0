#include "page/steady_layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <memory>
#include <utility>

namespace unionfind::page {

using drawing::Arrangement;
using drawing::TreeBox;

namespace {

// The shelves' width is chosen for pictures about this much wider than tall, within these
// bounds (a tree wider than the largest gets a shelf of its own).
constexpr double kAspect = 1.4;
constexpr double kNarrowestShelves = 480;
constexpr double kWidestShelves = 1600;

std::size_t at(int x) {
  return static_cast<std::size_t>(x);
}

struct Place {
  int shelf = -1;  // -1: none
  double left = 0;
  double width = 0;
};

// What the shelves of a state take: a tree, or a run of single-node trees drawn as one text;
// its root (a run's first node), the width of the place it needs, its rows, whether the step to
// the state left it as it was, whether it goes after the others when it needs a place, and a
// run's last node (-1 for a tree); and for a piece of a run of the state before, where it
// would go: after the piece before it (`follows`), or else where that run was (`inPlaceOf`).
struct Tree {
  int root;
  double width;
  int rows;
  bool untouched;
  bool last;
  int runLast = -1;
  int follows = -1;
  int inPlaceOf = -1;
};

// The shelves of one run of states and the places taken in them, from state to state. Each
// shelf is drawn with the rows of its tallest tree in the state, and takes at least that much
// room. A shelf that holds a tree the step left alone keeps its top, so the shelves above it
// keep the room they had between them: a shelf there grows only into the blank that another
// leaves, and a changed tree that no longer fits there goes elsewhere. The shelves below the
// last such shelf take what they need.
class Shelves {
 public:
  Shelves(double width, std::size_t nodes) : width_(width), placeOf_(nodes), lastOf_(nodes) {}

  // Places the trees of the next state, `trees` in increasing root order, whose roots are the
  // only ones with places afterwards: a tree keeps its place while it fits there, a root again
  // takes the place it had when that is free, and other trees the first gap that holds them,
  // else a new shelf. Gives the state's arrangement. O(trees × places taken).
  Arrangement place(const std::vector<Tree>& trees) {
    present_.assign(placeOf_.size(), false);
    rowsOf_.resize(placeOf_.size());
    for (const Tree& tree : trees) {
      present_[at(tree.root)] = true;
      rowsOf_[at(tree.root)] = tree.rows;
    }
    for (Shelf& shelf : shelves_) {
      for (std::size_t k = shelf.roots.size(); k-- > 0;) {
        const int root = shelf.roots[k];
        if (!present_[at(root)]) {
          giveBack(root);
        }
      }
    }
    std::vector<const Tree*> unplaced;
    for (const Tree& tree : trees) {
      Place& place = placeOf_[at(tree.root)];
      if (place.shelf >= 0 && tree.width > place.width) {
        giveBack(tree.root);  // and tries the same place, wider, first
      } else if (place.shelf >= 0) {
        place.width = tree.width;  // leaving what it no longer needs to others
      }
      if (place.shelf < 0) {
        unplaced.push_back(&tree);
      }
    }
    markPinned(trees);
    evictOverflow(trees, unplaced);
    std::stable_sort(unplaced.begin(), unplaced.end(),
                     [](const Tree* a, const Tree* b) { return !a->last && b->last; });
    for (const Tree* tree : unplaced) {
      take(*tree);
    }
    dropEmptyShelvesFrom(firstMovable());
    Arrangement arrangement;
    setRooms(arrangement);
    for (const Tree& tree : trees) {
      arrangement.shelfOf.push_back(placeOf_[at(tree.root)].shelf);
      arrangement.leftOf.push_back(placeOf_[at(tree.root)].left);
    }
    arrangement.width = width_;
    for (std::size_t s = 0; s < shelves_.size(); ++s) {
      for (const int root : shelves_[s].roots) {
        arrangement.width =
            std::max(arrangement.width, placeOf_[at(root)].left + placeOf_[at(root)].width);
      }
    }
    return arrangement;
  }

 private:
  struct Shelf {
    int room = 0;            // rows of room it took in the state before
    bool pinned = false;     // holds a tree the step left alone
    std::vector<int> roots;  // of the trees in it
  };

  void giveBack(int root) {
    Place& place = placeOf_[at(root)];
    std::vector<int>& roots = shelves_[at(place.shelf)].roots;
    roots.erase(std::find(roots.begin(), roots.end(), root));
    lastOf_[at(root)] = place;
    place = {};
  }

  // The rows of the tallest tree in shelf `s`, 0 for none. O(its trees).
  int rowsIn(std::size_t s) const {
    int rows = 0;
    for (const int root : shelves_[s].roots) {
      rows = std::max(rows, rowsOf_[at(root)]);
    }
    return rows;
  }

  void markPinned(const std::vector<Tree>& trees) {
    for (Shelf& shelf : shelves_) {
      shelf.pinned = false;
    }
    for (const Tree& tree : trees) {
      const Place& place = placeOf_[at(tree.root)];
      if (tree.untouched && place.shelf >= 0) {
        shelves_[at(place.shelf)].pinned = true;
      }
    }
  }

  // The first shelf after the last pinned one, or 0 when none is. O(shelves).
  std::size_t firstMovable() const {
    for (std::size_t s = shelves_.size(); s-- > 0;) {
      if (shelves_[s].pinned) {
        return s + 1;
      }
    }
    return 0;
  }

  // The shelves [first, end) up to the pinned shelf that bounds shelf `s`'s room, and whether
  // there is one: none bounds the shelves from the last pinned one on. O(shelves).
  std::pair<std::size_t, std::size_t> regionOf(std::size_t s, bool& bounded) const {
    std::size_t first = s;
    while (first > 0 && !shelves_[first].pinned) {
      --first;
    }
    std::size_t end = s + 1;
    while (end < shelves_.size() && !shelves_[end].pinned) {
      ++end;
    }
    bounded = end < shelves_.size();
    return {first, end};
  }

  // Whether the shelves [first, end), bounded by a pinned shelf, fit in the room they had with
  // `extra` rows in shelf `s` for one more tree. O(their trees).
  bool fitsRoom(std::size_t first, std::size_t end, std::size_t s, int extra) const {
    int had = 0;
    int needed = 0;
    for (std::size_t k = first; k < end; ++k) {
      had += shelves_[k].room;
      needed += k == s ? std::max(rowsIn(k), extra) : rowsIn(k);
    }
    return needed <= had;
  }

  // Takes the changed trees out of the shelves that no longer fit their room, the tallest first,
  // into `unplaced`. O(shelves × trees).
  void evictOverflow(const std::vector<Tree>& trees, std::vector<const Tree*>& unplaced) {
    for (std::size_t s = 0; s < shelves_.size(); ++s) {
      bool bounded = false;
      const auto [first, end] = regionOf(s, bounded);
      while (bounded && !fitsRoom(first, end, end, 0)) {
        const Tree* tallest = nullptr;
        for (const Tree& tree : trees) {
          const int shelf = placeOf_[at(tree.root)].shelf;
          if (!tree.untouched && shelf >= static_cast<int>(first) &&
              shelf < static_cast<int>(end) && (tallest == nullptr || tree.rows >= tallest->rows)) {
            tallest = &tree;
          }
        }
        if (tallest == nullptr) {
          break;  // not reached: the trees left alone fit the room they had
        }
        giveBack(tallest->root);
        unplaced.insert(
            std::lower_bound(unplaced.begin(), unplaced.end(), tallest,
                             [](const Tree* a, const Tree* b) { return a->root < b->root; }),
            tallest);
      }
      s = end - 1;
    }
  }

  // Whether a tree of `rows` rows may go in shelf `s` without moving a pinned shelf.
  bool mayHold(std::size_t s, int rows) const {
    bool bounded = false;
    const auto [first, end] = regionOf(s, bounded);
    return !bounded || fitsRoom(first, end, s, rows);
  }

  bool fits(std::size_t s, double left, double width) const {
    if (left + width > width_ && left > 0) {
      return false;
    }
    return std::none_of(shelves_[s].roots.begin(), shelves_[s].roots.end(), [&](int root) {
      const Place& p = placeOf_[at(root)];
      return p.left < left + width && left < p.left + p.width;
    });
  }

  // The left edge of the first gap of `width` in shelf `s`, or -1. A shelf's first place may
  // be wider than the shelves.
  double firstGap(std::size_t s, double width) const {
    std::vector<Place> taken;
    for (const int root : shelves_[s].roots) {
      taken.push_back(placeOf_[at(root)]);
    }
    std::sort(taken.begin(), taken.end(),
              [](const Place& a, const Place& b) { return a.left < b.left; });
    double left = 0;
    for (const Place& p : taken) {
      if (p.left - left >= width) {
        break;
      }
      left = std::max(left, p.left + p.width);
    }
    return fits(s, left, width) ? left : -1;
  }

  void take(const Tree& tree) {
    Place place{-1, 0, tree.width};
    Place wanted = lastOf_[at(tree.root)];
    if (tree.follows >= 0 && placeOf_[at(tree.follows)].shelf >= 0) {
      const Place& before = placeOf_[at(tree.follows)];
      wanted = {before.shelf, before.left + before.width, 0};
    } else if (tree.inPlaceOf >= 0 && placeOf_[at(tree.inPlaceOf)].shelf < 0) {
      wanted = lastOf_[at(tree.inPlaceOf)];
    }
    if (wanted.shelf >= 0 && at(wanted.shelf) < shelves_.size() &&
        fits(at(wanted.shelf), wanted.left, tree.width) && mayHold(at(wanted.shelf), tree.rows)) {
      place.shelf = wanted.shelf;
      place.left = wanted.left;
    }
    for (std::size_t s = 0; s < shelves_.size() && place.shelf < 0; ++s) {
      if (mayHold(s, tree.rows)) {
        place.left = firstGap(s, tree.width);
        place.shelf = place.left < 0 ? -1 : static_cast<int>(s);
      }
    }
    if (place.shelf < 0) {
      shelves_.emplace_back();
      place.shelf = static_cast<int>(shelves_.size()) - 1;
      place.left = 0;
    }
    placeOf_[at(tree.root)] = place;
    shelves_[at(place.shelf)].roots.push_back(tree.root);
  }

  // Drops the empty shelves from shelf `first` on, where no tree is pinned, moving up the
  // trees below them. O(shelves + places taken).
  void dropEmptyShelvesFrom(std::size_t first) {
    std::size_t kept = first;
    for (std::size_t k = first; k < shelves_.size(); ++k) {
      if (shelves_[k].roots.empty()) {
        continue;
      }
      for (const int root : shelves_[k].roots) {
        placeOf_[at(root)].shelf = static_cast<int>(kept);
      }
      if (kept != k) {
        shelves_[kept] = std::move(shelves_[k]);
      }
      ++kept;
    }
    shelves_.resize(std::min(kept, shelves_.size()));
  }

  // Sets each shelf's rows and room: a run of shelves up to a pinned one keeps the room it had,
  // its last shelf taking the blank; the shelves from the last pinned one on take their rows.
  void setRooms(Arrangement& arrangement) {
    for (std::size_t first = 0; first < shelves_.size();) {
      bool bounded = false;
      const std::size_t end = regionOf(first, bounded).second;
      int blank = 0;
      for (std::size_t s = first; s < end; ++s) {
        blank += shelves_[s].room - rowsIn(s);
      }
      for (std::size_t s = first; s < end; ++s) {
        arrangement.shelfRows.push_back(rowsIn(s));
        shelves_[s].room = rowsIn(s) + (bounded && s + 1 == end ? blank : 0);
        arrangement.shelfRoom.push_back(shelves_[s].room);
      }
      first = end;
    }
  }

  double width_;
  std::vector<Shelf> shelves_;
  std::vector<Place> placeOf_;  // by root: its place now
  std::vector<Place> lastOf_;   // by node: the place it had when it was last a root
  std::vector<int> rowsOf_;     // by root: its rows now
  std::vector<bool> present_;   // by node: a root of the state
};

// The boxes of a state's trees, by root.
struct Trees {
  std::vector<TreeBox> boxes;  // in increasing root order
  const TreeBox* find(int root) const {
    const auto found = std::lower_bound(boxes.begin(), boxes.end(), root,
                                        [](const TreeBox& box, int r) { return box.root < r; });
    return found != boxes.end() && found->root == root ? &*found : nullptr;
  }
};

// The shelves' width for trees of `boxes`: room for the widest, and about kAspect times as
// wide as the boxes are tall in all, within the bounds. O(boxes).
double shelvesWidth(const std::vector<TreeBox>& boxes) {
  double area = 0;
  double widest = 0;
  for (const TreeBox& box : boxes) {
    area += box.width * box.height;
    widest = std::max(widest, box.width);
  }
  return std::max(widest, std::clamp(std::sqrt(area * kAspect), kNarrowestShelves, kWidestShelves));
}

// Each node's root in `table`. O(N): each walk stops at the first node whose root is known.
std::vector<int> rootsOf(const std::vector<int>& table) {
  std::vector<int> roots(table.size(), -1);
  for (std::size_t x = 0; x < table.size(); ++x) {
    auto top = static_cast<int>(x);
    while (roots[at(top)] < 0 && table[at(top)] != top) {
      top = table[at(top)];
    }
    const int root = roots[at(top)] < 0 ? top : roots[at(top)];
    for (auto on = static_cast<int>(x); roots[at(on)] < 0; on = table[at(on)]) {
      roots[at(on)] = root;
    }
  }
  return roots;
}

// By node, whether it is the root of a tree that is in `before` and `after` as it was: the
// same root, members and links. Needs tables of one size. O(N).
std::vector<bool> untouchedRoots(const std::vector<int>& before, const std::vector<int>& after) {
  const std::vector<int> rootBefore = rootsOf(before);
  const std::vector<int> rootAfter = rootsOf(after);
  std::vector<bool> touched(before.size(), false);  // by root, in either table
  for (std::size_t x = 0; x < before.size(); ++x) {
    if (before[x] != after[x]) {
      touched[at(rootBefore[x])] = true;
      touched[at(rootAfter[x])] = true;
    }
  }
  std::vector<bool> untouched(before.size(), false);
  for (std::size_t x = 0; x < before.size(); ++x) {
    untouched[x] =
        after[x] == static_cast<int>(x) && before[x] == static_cast<int>(x) && !touched[x];
  }
  return untouched;
}

// Whether some tree of `before` is in `after` as it was. Needs tables of one size. O(N).
bool keepsATree(const std::vector<int>& before, const std::vector<int>& after) {
  const std::vector<bool> untouched = untouchedRoots(before, after);
  return std::find(untouched.begin(), untouched.end(), true) != untouched.end();
}

// The trees of a state as the shelves take them, and its runs.
struct Items {
  std::vector<Tree> trees;             // by root (a run's first node), increasing
  std::vector<drawing::NodeRun> runs;  // increasing
  std::vector<std::size_t> treeOf;     // by tree of the state: the item that holds it
};

// The items of the state of trees `boxes`: each tree, as wide as `room` says (by tree; `boxes`
// when null) and going last where it grows taller later, except the single-node trees of
// kShortestRun or more consecutive nodes that `kept` (by node) does not hold, which make a run;
// none do when `kept` is null. An item is untouched when `before` (the items of the state
// before; when null, every tree and no run) has it and, for a tree, `untouched` (by node, or
// empty for none) holds its root. O(boxes + log(before's items) a tree).
Items itemsOf(const std::vector<TreeBox>& boxes, const std::vector<TreeBox>* room,
              const std::vector<bool>* kept, const std::vector<bool>& untouched,
              const Items* before) {
  const auto single = [&](std::size_t t) {
    const int root = boxes[t].root;
    return kept != nullptr && boxes[t].rows == 1 && (kept->empty() || !(*kept)[at(root)]);
  };
  const auto had = [&](const Tree& item) {
    if (before == nullptr) {
      return item.runLast < 0;
    }
    const auto found =
        std::lower_bound(before->trees.begin(), before->trees.end(), item.root,
                         [](const Tree& other, int root) { return other.root < root; });
    return found != before->trees.end() && found->root == item.root &&
           found->runLast == item.runLast && found->width == item.width;
  };
  // The run of `before` that held node x, or null.
  const auto runHolding = [&](int x) -> const Tree* {
    if (before == nullptr) {
      return nullptr;
    }
    auto found = std::upper_bound(before->trees.begin(), before->trees.end(), x,
                                  [](int node, const Tree& item) { return node < item.root; });
    if (found == before->trees.begin()) {
      return nullptr;
    }
    --found;
    return found->runLast >= x ? &*found : nullptr;
  };
  // Sets where `item` would go when it is a piece of a run of `before`.
  const auto piece = [&](Tree& item, const std::vector<Tree>& placed) {
    const Tree* run = runHolding(item.root);
    if (run == nullptr || (run->root == item.root && run->runLast == item.runLast)) {
      return;
    }
    if (!placed.empty() && runHolding(placed.back().root) == run) {
      item.follows = placed.back().root;
    } else {
      item.inPlaceOf = run->root;
    }
    item.last = false;  // the pieces go in their order
  };
  Items items;
  for (std::size_t t = 0; t < boxes.size();) {
    std::size_t end = t;
    while (end < boxes.size() && single(end) &&
           (end == t || boxes[end].root == boxes[end - 1].root + 1)) {
      ++end;
    }
    if (end - t >= static_cast<std::size_t>(drawing::kShortestRun)) {
      const drawing::NodeRun run{boxes[t].root, boxes[end - 1].root};
      Tree item{run.first, drawing::runWidth(run, boxes[t].width), 1, false, false, run.last};
      item.untouched = had(item);
      piece(item, items.trees);
      items.runs.push_back(run);
      items.treeOf.insert(items.treeOf.end(), end - t, items.trees.size());
      items.trees.push_back(item);
      t = end;
      continue;
    }
    const TreeBox& widest = room == nullptr ? boxes[t] : (*room)[t];
    Tree item{boxes[t].root, widest.width, boxes[t].rows, false, widest.rows > boxes[t].rows};
    item.untouched = !untouched.empty() && untouched[at(item.root)] && had(item);
    piece(item, items.trees);
    items.treeOf.push_back(items.trees.size());
    items.trees.push_back(item);
    ++t;
  }
  return items;
}

// The arrangement that Shelves::place gives for `items`, by tree of their state.
Arrangement byTree(Arrangement placed, const Items& items) {
  Arrangement arrangement = std::move(placed);
  std::vector<int> shelfOf;
  std::vector<double> leftOf;
  for (const std::size_t item : items.treeOf) {
    shelfOf.push_back(arrangement.shelfOf[item]);
    leftOf.push_back(arrangement.leftOf[item]);
  }
  arrangement.shelfOf = std::move(shelfOf);
  arrangement.leftOf = std::move(leftOf);
  arrangement.runs = items.runs;
  return arrangement;
}

// Arranges states[first, last), which have one node count, into `arrangements`.
void arrangeRun(const std::vector<std::vector<int>>& states,
                const std::vector<std::vector<bool>>* kept, std::size_t first, std::size_t last,
                std::vector<std::optional<Arrangement>>& arrangements) {
  std::vector<Trees> trees(last - first);
  for (std::size_t s = first; s < last; ++s) {
    trees[s - first].boxes =
        drawing::measureTrees(states[s].data(), static_cast<int>(states[s].size()));
  }
  // The room each root needs from each state on: its widest and tallest box until it stops
  // being a root. Its place is as wide as that; a tree that grows taller later goes after the
  // others, where a shelf may grow without moving any tree.
  std::vector<std::vector<TreeBox>> room(trees.size());
  for (std::size_t s = trees.size(); s-- > 0;) {
    room[s] = trees[s].boxes;
    if (s + 1 < trees.size()) {
      const Trees ahead{room[s + 1]};
      for (TreeBox& box : room[s]) {
        if (const TreeBox* later = ahead.find(box.root)) {
          box.width = std::max(box.width, later->width);
          box.height = std::max(box.height, later->height);
          box.rows = std::max(box.rows, later->rows);
        }
      }
    }
  }
  Shelves shelves(shelvesWidth(room.front()), states[first].size());
  Items before;
  for (std::size_t s = 0; s < trees.size(); ++s) {
    const std::vector<bool> untouched =
        s == 0 ? std::vector<bool>{} : untouchedRoots(states[first + s - 1], states[first + s]);
    Items items = itemsOf(trees[s].boxes, &room[s], kept == nullptr ? nullptr : &(*kept)[first + s],
                          untouched, s == 0 ? nullptr : &before);
    arrangements[first + s] = byTree(shelves.place(items.trees), items);
    before = std::move(items);
  }
}

}  // namespace

std::vector<std::optional<Arrangement>> arrangeStates(const std::vector<std::vector<int>>& states,
                                                      const std::vector<std::vector<bool>>* kept) {
  std::vector<std::optional<Arrangement>> arrangements(states.size());
  for (std::size_t first = 0; first < states.size();) {
    std::size_t last = first + 1;
    // A run ends where the node count changes, or where no tree stays as it was, since then
    // every node moves anyway.
    const bool arranged = states[first].size() <= static_cast<std::size_t>(kMostArrangedNodes);
    while (last < states.size() && states[last].size() == states[first].size() &&
           (!arranged || keepsATree(states[last - 1], states[last]))) {
      ++last;
    }
    if (arranged) {
      arrangeRun(states, kept, first, last, arrangements);
    }
    first = last;
  }
  return arrangements;
}

// The run of states that a GrowingLayout arranges now: its shelves and their width.
struct GrowingLayout::Run {
  Run(const std::vector<TreeBox>& first, std::size_t nodes)
      : width(shelvesWidth(first)), shelves(width, nodes) {}
  double width;  // of the shelves, which holds each tree
  Shelves shelves;
};

GrowingLayout::GrowingLayout() = default;
GrowingLayout::~GrowingLayout() = default;

void GrowingLayout::follow(const std::vector<std::vector<int>>& states) {
  for (std::size_t s = placed_.size(); s < states.size(); ++s) {
    const std::vector<int>& table = states[s];
    if (table.size() > static_cast<std::size_t>(kMostArrangedNodes)) {
      run_.reset();
      placed_.emplace_back();
      continue;
    }
    const std::vector<TreeBox> boxes =
        drawing::measureTrees(table.data(), static_cast<int>(table.size()));
    // As arrangeStates does, a new run where the node count changes or no tree stays; and
    // where a tree is wider than the run's shelves, since a wider picture wraps its key
    // otherwise and so moves every tree.
    const bool fits = run_ != nullptr &&
                      std::all_of(boxes.begin(), boxes.end(),
                                  [&](const TreeBox& box) { return box.width <= run_->width; });
    const bool goesOn =
        fits && s > 0 && states[s - 1].size() == table.size() && keepsATree(states[s - 1], table);
    if (!goesOn) {
      run_ = std::make_unique<Run>(boxes, table.size());
    }
    const Items items =
        itemsOf(boxes, nullptr, nullptr,
                goesOn ? untouchedRoots(states[s - 1], table) : std::vector<bool>{}, nullptr);
    placed_.push_back(byTree(run_->shelves.place(items.trees), items));
  }
}

std::optional<Arrangement> GrowingLayout::of(int state) const {
  return placed_[static_cast<std::size_t>(state)];
}

}  // namespace unionfind::page
