#pragma once
// Where the trees of each state of a story go, so that between two frames the trees that a step
// leaves as they are stay where they were, and the eye can follow what changed.
//
// Over a run of consecutive states with one node count, each step of which keeps some tree as
// it was, each root keeps one place (a shelf and a left edge) while it is a root and its tree
// fits there, a place as wide as the widest tree it heads over that time. Each shelf is drawn
// with the rows its trees have in the state, so no row of a picture is empty; a shelf that holds
// a tree the step left alone keeps its top, and a shelf above it grows only into the blank that
// another leaves. A tree that will grow taller goes after the others, where its shelf can grow
// without moving any tree; one that grows taller where there is no room goes to another place.
// A node that becomes a root again (undo) takes its old place when that is free; other new roots
// take the first gap wide enough. The pictures of such a run share their width.
//
//   std::vector<std::optional<drawing::Arrangement>> places = arrangeStates(story.states());
//   drawing::drawPicture(out, ..., {.showMarks = false, .arrangement = &*places[state]});

#include <memory>
#include <optional>
#include <vector>

#include "drawing/drawing.hpp"

namespace unionfind::page {

// Above this many nodes a state is drawn as drawPicture chooses (the focus, for a large one).
constexpr int kMostArrangedNodes = 1000;

// The arrangement of each state, or none for a state of more than kMostArrangedNodes nodes.
// Each state must be a checked forest. Its runs (Arrangement::runs) are the single-node trees of
// kShortestRun or more consecutive nodes that kept[state] (by node, for the nodes that the
// frames over the state mark) does not hold; with no `kept`, no state has runs. A run that
// changes (a node of it joined, or a node marked) is a change of its nodes. O(the states' nodes)
// time and memory.
std::vector<std::optional<drawing::Arrangement>> arrangeStates(
    const std::vector<std::vector<int>>& states,
    const std::vector<std::vector<bool>>* kept = nullptr);

// The arrangement of states as they come, for a page that shows each command's frames as the
// command runs: a state once arranged keeps its trees where they were put, and a new state
// moves only the trees that its step changed. Over a run of states as arrangeStates makes
// them, each root keeps its place while it is a root and its tree fits there; a tree that
// outgrows its place (unify, compress) takes the room beside it when that is free, else another
// place, and a new root takes its old place when that is free, else the first gap wide and tall
// enough. The shelves are drawn and kept as arrangeStates does. The pictures of a run share the
// width of its shelves (a state with a tree wider than them starts a run of its own).
//
//   GrowingLayout layout;
//   layout.follow(story.states());  // after each command
//   std::optional<drawing::Arrangement> places = layout.of(state);
class GrowingLayout {
 public:
  GrowingLayout();
  GrowingLayout(const GrowingLayout&) = delete;
  GrowingLayout& operator=(const GrowingLayout&) = delete;
  ~GrowingLayout();

  // Arranges the states added to `states` since the last call. Needs states that have only
  // grown since, each a checked forest. O(the new states' nodes + the places taken).
  void follow(const std::vector<std::vector<int>>& states);

  // The arrangement of state `state`, or none for a state of more than kMostArrangedNodes
  // nodes. Needs a state followed. O(its trees + its shelves).
  std::optional<drawing::Arrangement> of(int state) const;

 private:
  struct Run;
  std::vector<std::optional<drawing::Arrangement>> placed_;  // by state
  std::unique_ptr<Run> run_;                                 // the run that new states join, if any
};

}  // namespace unionfind::page
