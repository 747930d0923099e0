#pragma once
// Where the items of a scene go: a tidy layout of each tree.

#include <span>
#include <vector>

#include "drawing/scene.hpp"

namespace unionfind::drawing {

// Where an item goes: x in slots, the tree's leftmost item at 0, and its row, the depth.
struct Place {
  double x;
  int row;
};
struct Layout {
  std::vector<Place> places;  // by item
  std::vector<double> width;  // by tree in root order: slots from its leftmost item's x to its
                              // rightmost item's x plus that item's room
  std::vector<int> rows;      // by tree in root order
};

// The tidy layout of each tree (Reingold and Tilford's rules, in linear time as Buchheim,
// Jünger and Leipert give Walker's method): each subtree as close to its left neighbours as
// their contours allow, neighbours in a row a slot apart plus the left one's room[] (extra
// slots on its right, for a label; none when room is empty); each parent centred over its
// first and last child; identical subtrees drawn alike; children in increasing order. The
// subtrees between two that touch are spaced evenly. Iterative, O(items).
Layout layOut(const Children& items, std::span<const double> room = {});

}  // namespace unionfind::drawing
