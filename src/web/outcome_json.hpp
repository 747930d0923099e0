#pragma once
// What the page's script gets back for each command line: the Outcome and the session's state
// after it, as one JSON object.
//
//   {"result": "root 2 (1 node) goes under root 1 (1 node); 11 groups\n", "refusal": null,
//    "written": "", "firstFrame": 2, "lastFrame": 6, "frames": 6, "pageRefusal": "",
//    "count": "12", "seed": 5, "lines": ["unify 1 2"]}

#include <string>
#include <string_view>

#include "web/lab_session.hpp"

namespace unionfind::web {

// `text` as a JSON string, quotes included: '"', '\\' and the control characters escaped,
// every other byte as it is (the lab's texts are UTF-8). O(length).
std::string jsonString(std::string_view text);

// The object above for `outcome`, a line's outcome in `session`. O(the texts' length).
std::string outcomeJson(const LabSession& session, const Outcome& outcome);

}  // namespace unionfind::web
