#pragma once
// Where the trees of each state of a story go, so that between two frames the trees that a step
// leaves as they are stay where they were, and the eye can follow what changed.
//
// Over a run of consecutive states with one node count, each step of which keeps some tree as
// it was, each root keeps one place (a shelf and a left edge) from the state it becomes a root
// in until it stops being one, with room for the widest tree it heads over that time: a tree that
// grows (unify) or changes its shape (compress) stays where it was, and so does every other tree. A
// node that becomes a root again (undo) takes its old place when that is free; other new roots take
// the first gap wide enough. The pictures of such a run share their shelves and their width, so
// they have one size too.
//
//   std::vector<std::optional<drawing::Arrangement>> places = arrangeStates(story.states());
//   drawing::drawPicture(out, ..., {.showMarks = false, .arrangement = &*places[state]});

#include <optional>
#include <vector>

#include "drawing/drawing.hpp"

namespace unionfind::page {

// Above this many nodes a state is drawn as drawPicture chooses (the focus, for a large one).
constexpr int kMostArrangedNodes = 1000;

// The arrangement of each state, or none for a state of more than kMostArrangedNodes nodes.
// Each state must be a checked forest. O(the states' nodes) time and memory.
std::vector<std::optional<drawing::Arrangement>> arrangeStates(
    const std::vector<std::vector<int>>& states);

}  // namespace unionfind::page
