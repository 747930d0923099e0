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
  // By item: for a child in a lower band of a wide tree (layOutBanded), the x of the trunk that
  // its link goes up, left of the bands; -1 for others. Empty when no tree has bands.
  std::vector<double> trunk;
};

// The tidy layout of each tree (Reingold and Tilford's rules, in linear time as Buchheim,
// Jünger and Leipert give Walker's method): each subtree as close to its left neighbours as
// their contours allow, neighbours in a row a slot apart plus the left one's room[] (extra
// slots on its right, for a label; none when room is empty); each parent centred over its
// first and last child; identical subtrees drawn alike; children in increasing order. The
// subtrees between two that touch are spaced evenly. Iterative, O(items).
Layout layOut(const Children& items, std::span<const double> room = {});

// A tree far wider than tall (wider than kMostBandSlots, and more than 1.5 times as wide as tall
// with rows `rowSlots` slots high) has bands: from the root down, a node whose children's
// subtrees side by side are wider than the tree's band width keeps as many of them as fit in a
// band below it and puts the later ones in bands further down, each band below the deepest row
// of the one above; the links of a lower band go up a trunk half a slot left of the bands and
// join the first band's bar. The band width gives the tree about 1.5 times as much width as
// height. Other trees are laid out as layOut lays them out. O(items × the depth of the banded
// nodes).
inline constexpr double kMostBandSlots = 36;
Layout layOutBanded(const Children& items, std::span<const double> room, double rowSlots);

}  // namespace unionfind::drawing
