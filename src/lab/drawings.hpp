#pragma once
// The lab's text drawings of its forest, in the style of tree(1) as unionfind-view draws:
// each root at the start of a line, each child below its parent behind "├── " or "└── ", and
// the last command's marks in the drawing layer's words (drawing/marks.hpp): " *" at the start
// of a walk, " +" on a walk, " ← new link" at the child of a unify's link, " ← changed" at a
// changed entry (", was under P" with its old link).
//
// - draw: the drawing layer's text drawing, within the given columns: every node of a forest
//   of up to 2000 nodes; a larger one in focus.
// - After a change at a terminal: the trees that the command touched, then one line for the
//   untouched ones ("untouched: 1990 single-node groups and 3 other trees (25 nodes)"), within
//   the rows and columns given, so that the command's result line, written after it, stays on
//   screen.

#include <cstddef>
#include <ostream>
#include <string_view>
#include <unionfind/union_find.hpp>

#include "drawing/marks.hpp"

namespace unionfind::lab {

// The part of a terminal that a drawing may take.
struct Room {
  int rows;
  int columns;
};

// The rows and columns of the terminal on standard output; 24 rows of 80 columns when it tells
// none. O(1).
Room roomOfTerminal();

// The columns that UTF-8 `text` takes on a terminal, one a character. O(its length).
std::size_t columnsOf(std::string_view text);

// The drawing of `draw`, its lines within `columns`. O(N).
void drawForest(std::ostream& out, const UnionFind& forest, const drawing::Marks& marks,
                bool colour, int columns);

// The drawing after a change: the trees that hold a marked node (all of them when nothing is
// marked), whole when they fit in room.rows - 2 lines, else in focus, else their first lines;
// then the line for the untouched trees, and the key when a node is marked. Needs a room of at
// least 3 rows. O(N).
void drawChange(std::ostream& out, const UnionFind& forest, const drawing::Marks& marks,
                bool colour, Room room);

}  // namespace unionfind::lab
