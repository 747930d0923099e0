#pragma once
// A step-through page: one self-contained HTML file (CSS, script and SVG inline, no request
// for anything else) that shows a Story's frames one at a time.
//
// What the page holds, so that tests and readers can find their way in it:
// - each state once, in a <template data-state="S">: the picture that drawPicture draws of its
//   table, its trees where arrangeStates puts them (nodes id="node-K", links id="link-K"), and
//   the parent table, whose entry cells carry data-node="K";
// - each frame as a <section data-frame="K"> (K from 1, data-chapter its command or question)
//   with its heading ("command 4 of 10: unify 4 2"), phase, step, reason, question, values and
//   counters as text, and its marks as lists of numbers (data-walked, data-current, data-asked,
//   data-changed and data-was, the old parents of the changed entries); data-code and
//   data-caller name a function of the listings and a line of the header; data-answer is the
//   node that answers its question; exactly one frame is shown, the others are hidden;
// - the listings of the structure's functions that the frames stand in, each line a
//   <span class="line" data-line="N"> with line N of include/unionfind/union_find.hpp;
// - the buttons First, Previous, Next, Last and Play (Pause while playing), a speed choice and
//   a slider; the keys ←, →, Home, End and space; the fragment #frame=K opens frame K and
//   follows the stepping; predict mode, the picture at full size, and the range of the
//   handout that printing gives.
// The shown frame's marks become classes of the picture's nodes and links and of the table's
// cells, the picture's own marks (drawing.hpp): walk and asked, new-link on the link a unify
// made, changed on the changed entries, and shown on the old links (id="old-link-K") that the
// frame shows; and the page's own, current on the node the step stands on (a ring in the
// picture), with words for screen readers in the table. Every text reaches the page escaped.

#include <ostream>
#include <string>
#include <string_view>

#include "page/frames.hpp"

namespace unionfind::page {

// `text` for HTML text or an attribute value: &, <, >, " and ' as references, and control
// characters other than tab and line feed as U+FFFD. O(length).
std::string escapeText(std::string_view text);

// Writes the page of `story` under `title`. Needs at least one frame. O(the states' nodes +
// the frames' marks and text).
void writePage(std::ostream& out, std::string_view title, const Story& story);

}  // namespace unionfind::page
