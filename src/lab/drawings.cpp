/*
 * Reads the terminal's size and hands the forest's parent table to drawing::drawTrees; drawForest
 * limits only the columns, while drawChange also limits the rows and asks for the untouched line.
 */
#include "lab/drawings.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "drawing/drawing.hpp"

namespace unionfind::lab {

Room roomOfTerminal() {
  winsize size{};
  // The call fails when standard output is a pipe or a file; a zero in either field also takes the
  // fallback, so no drawing is given an empty screen.
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return {24, 80};
  }
  return {size.ws_row, size.ws_col};
}

void drawForest(std::ostream& out, const UnionFind& forest, const drawing::Marks& marks,
                bool colour, int columns, std::function<bool()> stopped) {
  drawing::drawTrees(out, forest.parents.get(), forest.N, marks, colour,
                     {.columns = columns, .stopped = std::move(stopped)});
}

void drawChange(std::ostream& out, const UnionFind& forest, const drawing::Marks& marks,
                bool colour, Room room, std::function<bool()> stopped) {
  // A room of 2 rows and 80 columns gives 3 rows of 79 columns.
  drawing::drawTrees(out, forest.parents.get(), forest.N, marks, colour,
                     {.columns = static_cast<int>(lineRoom(room)),
                      // The smallest drawing, when the result leaves no room.
                      .rows = std::max(room.rows, 3),
                      .untouchedLine = true,
                      .stopped = std::move(stopped)});
}

}  // namespace unionfind::lab
