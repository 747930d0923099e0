#pragma once
// What the page's script gets back, as JSON: for each command line its Outcome with what the
// address needs of the session, its count, its seed and the line it keeps (null for none: a
// blank line, a refusal), which the script adds to the lines it holds,
//
//   {"result": "root 2 (1 node) goes under root 1 (1 node); 11 groups\n", "refusal": null,
//    "written": "", "plotted": false, "count": "12", "seed": 5, "line": "unify 1 2"}
//
// and, when it asks for the session's page, how many frames and commands the page has, or why
// there is none:
//
//   {"frames": 4, "chapters": 1, "pageRefusal": ""}
//
// and, when it asks for the frames from one on, their HTML and the states of earlier frames
// to draw again (LabSession::follow):
//
//   {"html": "<section class=\"frame\" ...", "redraw": [1]}

#include <string>
#include <string_view>

#include "web/lab_session.hpp"

namespace unionfind::web {

// `text` as a JSON string, quotes included: '"', '\\' and the control characters escaped,
// every other byte as it is (the lab's texts are UTF-8). O(length).
std::string jsonString(std::string_view text);

// The first object above for `outcome`, a line's outcome in `session`. O(its texts' length),
// however long the session.
std::string outcomeJson(const LabSession& session, const Outcome& outcome);

// The second object above, for `session` (see LabSession::frameCount and chapters).
std::string pageJson(const LabSession& session);

// The third object above, for the frames after the first `from` of `session`, which it takes
// in. O(their text).
std::string framesJson(LabSession& session, int from);

}  // namespace unionfind::web
