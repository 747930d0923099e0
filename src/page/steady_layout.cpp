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

struct Place {
  int shelf = -1;  // -1: none
  double left = 0;
  double width = 0;
};

// The shelves of one run of states, and the places taken in them. A steady shelf grows taller
// only when the shelves below it are empty, so that a place taken moves no tree.
class Shelves {
 public:
  explicit Shelves(double width, bool steady = false) : width_(width), steady_(steady) {}

  // A free place of `width` for a tree of `rows` rows: `wanted` when it is free, else the
  // first gap in the shelves that are tall enough, then in any shelf that may grow, else a
  // new shelf. O(places taken).
  Place take(double width, int rows, const Place& wanted) {
    Place place{-1, 0, width};
    if (wanted.shelf >= 0 && fits(wanted.shelf, wanted.left, width) &&
        mayHold(wanted.shelf, rows)) {
      place.shelf = wanted.shelf;
      place.left = wanted.left;
    }
    for (int pass = 0; pass < 2 && place.shelf < 0; ++pass) {
      for (std::size_t s = 0; s < shelves_.size() && place.shelf < 0; ++s) {
        if (pass == 0 ? shelves_[s].rows >= rows : mayHold(static_cast<int>(s), rows)) {
          place.left = firstGap(static_cast<int>(s), width);
          place.shelf = place.left < 0 ? -1 : static_cast<int>(s);
        }
      }
    }
    if (place.shelf < 0) {
      shelves_.emplace_back();
      place.shelf = static_cast<int>(shelves_.size()) - 1;
      place.left = 0;
    }
    Shelf& shelf = shelves_[static_cast<std::size_t>(place.shelf)];
    shelf.rows = std::max(shelf.rows, rows);
    shelf.taken.push_back(place);
    std::sort(shelf.taken.begin(), shelf.taken.end(),
              [](const Place& a, const Place& b) { return a.left < b.left; });
    extent_ = std::max(extent_, place.left + width);
    return place;
  }

  // Gives `place` back. O(places taken in its shelf).
  void give(const Place& place) {
    std::vector<Place>& taken = shelves_[static_cast<std::size_t>(place.shelf)].taken;
    taken.erase(std::find_if(taken.begin(), taken.end(),
                             [&](const Place& p) { return p.left == place.left; }));
  }

  int rowsOf(int shelf) const { return shelves_[static_cast<std::size_t>(shelf)].rows; }

  std::vector<int> rows() const {
    std::vector<int> rows;
    for (const Shelf& shelf : shelves_) {
      rows.push_back(shelf.rows);
    }
    return rows;
  }
  double extent() const { return std::max(extent_, width_); }

 private:
  struct Shelf {
    int rows = 0;
    std::vector<Place> taken;  // by left edge
  };

  // Whether a tree of `rows` rows may go in the shelf: it is tall enough, or it may grow,
  // which steady shelves may only when no tree is in the shelves below. O(shelves).
  bool mayHold(int shelf, int rows) const {
    if (!steady_ || shelves_[static_cast<std::size_t>(shelf)].rows >= rows) {
      return true;
    }
    return std::all_of(shelves_.begin() + shelf + 1, shelves_.end(),
                       [](const Shelf& below) { return below.taken.empty(); });
  }

  bool fits(int shelf, double left, double width) const {
    if (left + width > width_ && left > 0) {
      return false;
    }
    for (const Place& p : shelves_[static_cast<std::size_t>(shelf)].taken) {
      if (p.left < left + width && left < p.left + p.width) {
        return false;
      }
    }
    return true;
  }

  // The left edge of the first gap of `width` in the shelf, or -1. A shelf's first place may
  // be wider than the shelves.
  double firstGap(int shelf, double width) const {
    double left = 0;
    for (const Place& p : shelves_[static_cast<std::size_t>(shelf)].taken) {
      if (p.left - left >= width) {
        break;
      }
      left = std::max(left, p.left + p.width);
    }
    return fits(shelf, left, width) ? left : -1;
  }

  double width_;
  bool steady_;
  double extent_ = 0;
  std::vector<Shelf> shelves_;
};

// The boxes of a state's trees, by root.
struct Trees {
  std::vector<TreeBox> boxes;  // in increasing root order
  const TreeBox* find(int root) const {
    const auto at = std::lower_bound(boxes.begin(), boxes.end(), root,
                                     [](const TreeBox& box, int r) { return box.root < r; });
    return at != boxes.end() && at->root == root ? &*at : nullptr;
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

// Arranges states[first, last), which have one node count, into `arrangements`.
void arrangeRun(const std::vector<std::vector<int>>& states, std::size_t first, std::size_t last,
                std::vector<std::optional<Arrangement>>& arrangements) {
  std::vector<Trees> trees(last - first);
  for (std::size_t s = first; s < last; ++s) {
    trees[s - first].boxes =
        drawing::measureTrees(states[s].data(), static_cast<int>(states[s].size()));
  }
  // The room each root needs from each state on: its widest and tallest box until it stops
  // being a root.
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
  Shelves shelves(shelvesWidth(room.front()));

  const std::size_t n = states[first].size();
  std::vector<Place> placeOf(n);  // by root: its place now
  std::vector<Place> lastOf(n);   // by node: the place it had when it was last a root
  for (std::size_t s = 0; s < trees.size(); ++s) {
    if (s > 0) {
      for (const TreeBox& box : trees[s - 1].boxes) {
        if (trees[s].find(box.root) == nullptr) {
          const auto root = static_cast<std::size_t>(box.root);
          shelves.give(placeOf[root]);
          lastOf[root] = placeOf[root];
          placeOf[root] = {};
        }
      }
    }
    Arrangement arrangement;
    for (std::size_t t = 0; t < trees[s].boxes.size(); ++t) {
      const auto root = static_cast<std::size_t>(trees[s].boxes[t].root);
      if (placeOf[root].shelf < 0) {
        placeOf[root] = shelves.take(room[s][t].width, room[s][t].rows, lastOf[root]);
      }
      arrangement.shelfOf.push_back(placeOf[root].shelf);
      arrangement.leftOf.push_back(placeOf[root].left);
    }
    arrangements[first + s] = std::move(arrangement);
  }
  const std::vector<int> rows = shelves.rows();
  for (std::size_t s = first; s < last; ++s) {
    arrangements[s]->shelfRows = rows;
    arrangements[s]->width = shelves.extent();
  }
}

// Each node's root in `table`. O(N): each walk stops at the first node whose root is known.
std::vector<int> rootsOf(const std::vector<int>& table) {
  std::vector<int> roots(table.size(), -1);
  const auto at = [](int x) { return static_cast<std::size_t>(x); };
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

// Whether some tree of `before` is in `after` as it was: the same root, members and links.
// Needs tables of one size. O(N).
bool keepsATree(const std::vector<int>& before, const std::vector<int>& after) {
  const std::vector<int> rootBefore = rootsOf(before);
  const std::vector<int> rootAfter = rootsOf(after);
  std::vector<bool> touched(before.size(), false);  // by root, in either table
  for (std::size_t x = 0; x < before.size(); ++x) {
    if (before[x] != after[x]) {
      touched[static_cast<std::size_t>(rootBefore[x])] = true;
      touched[static_cast<std::size_t>(rootAfter[x])] = true;
    }
  }
  for (std::size_t x = 0; x < before.size(); ++x) {
    if (after[x] == static_cast<int>(x) && before[x] == static_cast<int>(x) && !touched[x]) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::vector<std::optional<Arrangement>> arrangeStates(const std::vector<std::vector<int>>& states) {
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
      arrangeRun(states, first, last, arrangements);
    }
    first = last;
  }
  return arrangements;
}

// The run of states that a GrowingLayout arranges now: its shelves, and each root's place.
struct GrowingLayout::Run {
  Run(const std::vector<TreeBox>& first, std::size_t nodes)
      : width(shelvesWidth(first)), shelves(width, true), placeOf(nodes), lastOf(nodes) {}
  double width;  // of the shelves, which holds each tree
  Shelves shelves;
  std::vector<Place> placeOf;  // by root: its place now
  std::vector<Place> lastOf;   // by node: the place it had when it was last a root
  std::vector<TreeBox> boxes;  // of the last state arranged
};

GrowingLayout::GrowingLayout() = default;
GrowingLayout::~GrowingLayout() = default;

void GrowingLayout::follow(const std::vector<std::vector<int>>& states) {
  for (std::size_t s = placed_.size(); s < states.size(); ++s) {
    const std::vector<int>& table = states[s];
    if (table.size() > static_cast<std::size_t>(kMostArrangedNodes)) {
      run_.reset();
      placed_.push_back({});
      continue;
    }
    std::vector<TreeBox> boxes =
        drawing::measureTrees(table.data(), static_cast<int>(table.size()));
    // As arrangeStates does, a new run where the node count changes or no tree stays; and
    // where a tree is wider than the run's shelves, since a wider picture wraps its key
    // otherwise and so moves every tree.
    const bool fits = run_ != nullptr &&
                      std::all_of(boxes.begin(), boxes.end(),
                                  [&](const TreeBox& box) { return box.width <= run_->width; });
    if (!fits || s == 0 || states[s - 1].size() != table.size() ||
        !keepsATree(states[s - 1], table)) {
      run_ = std::make_unique<Run>(boxes, table.size());
      shapes_.push_back({});
    }
    Run& run = *run_;
    const Trees now{boxes};
    for (const TreeBox& box : run.boxes) {
      if (now.find(box.root) == nullptr) {
        const auto root = static_cast<std::size_t>(box.root);
        run.shelves.give(run.placeOf[root]);
        run.lastOf[root] = run.placeOf[root];
        run.placeOf[root] = {};
      }
    }
    Placed placed;
    placed.run = static_cast<int>(shapes_.size()) - 1;
    for (const TreeBox& box : boxes) {
      Place& place = run.placeOf[static_cast<std::size_t>(box.root)];
      // A tree that has outgrown its place takes another, the same when the room beside it
      // or below it is free.
      if (place.shelf >= 0 &&
          (box.width > place.width || box.rows > run.shelves.rowsOf(place.shelf))) {
        run.shelves.give(place);
        place = run.shelves.take(box.width, box.rows, place);
      } else if (place.shelf < 0) {
        place =
            run.shelves.take(box.width, box.rows, run.lastOf[static_cast<std::size_t>(box.root)]);
      }
      placed.shelfOf.push_back(place.shelf);
      placed.leftOf.push_back(place.left);
    }
    run.boxes = std::move(boxes);
    shapes_.back().shelfRows = run.shelves.rows();
    shapes_.back().width = run.shelves.extent();
    placed_.push_back(std::move(placed));
  }
}

std::optional<Arrangement> GrowingLayout::of(int state) const {
  const Placed& placed = placed_[static_cast<std::size_t>(state)];
  if (placed.run < 0) {
    return std::nullopt;
  }
  const Arrangement& shape = shapes_[static_cast<std::size_t>(placed.run)];
  return Arrangement{shape.shelfRows, placed.shelfOf, placed.leftOf, shape.width};
}

}  // namespace unionfind::page
