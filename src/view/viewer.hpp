#pragma once
// unionfind-view: draws the forest of a unionfind transcript and the walk of every question.
//
// The path is plain: read the transcript, check its table, then draw the trees (as text or as
// an SVG picture), the walks and a summary. Every answer in the transcript is checked against
// the table.

#include <iosfwd>
#include <span>
#include <streambuf>
#include <string_view>

namespace unionfind::view {

// Runs `unionfind-view [--svg] [--focus | --full] [--color=WHEN] [FILE]` with the arguments
// after the program's name: the transcript comes from FILE, or from `standardInput` when FILE
// is absent or "-". `colour` is what --color=auto gives the text drawing, and `columns` the
// width that the text keeps within. `afterReading`, when given, is called once the transcript
// has been read. Returns the exit status: 0 when all is well, 1 for a transcript that cannot
// be read or checked, a wrong or cut-short answer in it, or output that cannot be written, 2
// for wrong arguments.
int runViewer(std::span<const std::string_view> arguments, std::streambuf& standardInput,
              std::ostream& out, std::ostream& err, bool colour, void (*afterReading)() = nullptr,
              int columns = 80);

}  // namespace unionfind::view
