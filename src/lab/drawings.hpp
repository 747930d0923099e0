#pragma once
// The lab's text drawings of its forest, the drawing layer's text drawing (drawing.hpp) in the
// style of tree(1) as unionfind-view draws, with the last command's marks:
//
// - draw: every node of a forest of up to 2000 nodes, within the given columns; a larger one
//   in focus.
// - After a change at a terminal: the trees that the command touched, then one line for the
//   untouched ones ("untouched: 1990 single-node groups and 3 other trees (25 nodes)"), within
//   the rows and columns given, so that the command's result line, written after it, stays on
//   screen.

#include <cstddef>
#include <functional>
#include <ostream>
#include <unionfind/union_find.hpp>

#include "common/columns.hpp"
#include "drawing/marks.hpp"

namespace unionfind::lab {

// The part of a terminal that a drawing may take.
struct Room {
  int rows;
  int columns;
};

// The columns that a line may take on a screen of `room`: all but the last, as a line that
// filled it would leave the cursor past the edge, and some terminals wrap there. O(1).
inline std::size_t lineRoom(Room room) {
  return static_cast<std::size_t>(room.columns > 1 ? room.columns - 1 : 1);
}

// A result line or a summary broken to fit a screen goes on this many columns in.
inline constexpr std::size_t kContinuedLineIndent = 4;

// The rows and columns of the terminal on standard output; 24 rows of 80 columns when it tells
// none. O(1).
Room roomOfTerminal();

// The columns that a text takes, for the session that fits its result lines to the screen.
using common::columnsOf;

// The drawing of `draw`, its lines within `columns`; it ends where it is once `stopped` says
// so. O(N).
void drawForest(std::ostream& out, const UnionFind& forest, const drawing::Marks& marks,
                bool colour, int columns, std::function<bool()> stopped = {});

// The drawing after a change: the text drawing within room.rows (3 at least) and within
// room.columns - 1, its last column left free, with the line for the untouched trees; it ends
// where it is once `stopped` says so. O(N).
void drawChange(std::ostream& out, const UnionFind& forest, const drawing::Marks& marks,
                bool colour, Room room, std::function<bool()> stopped = {});

}  // namespace unionfind::lab
