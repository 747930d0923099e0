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
// - under the picture, the shown state's caption as text (id="picture-caption", a <p> a line),
//   which wraps within the picture's box at any zoom; the picture's own lines of it are hidden;
// - the listings of the structure's functions that the frames stand in, each line a
//   <span class="line" data-line="N"> with line N of include/unionfind/union_find.hpp;
// - the buttons First, Previous, Next, Last and Play (Pause while playing), a speed choice and
//   a slider; the keys ←, →, Home, End and space; the fragment #frame=K opens frame K and
//   follows the stepping; predict mode, the zoom of the picture (buttons −, +, The step and
//   Whole forest; the keys +, − and 0; the wheel, a pinch and a drag), and the range of the
//   handout that printing gives.
// The shown frame's marks become classes of the picture's nodes and links and of the table's
// cells, the picture's own marks (drawing.hpp): walk and asked, new-link on the link a unify
// made, changed on the changed entries, and shown on the old links (id="old-link-K") that the
// frame shows; and the page's own, current on the node the step stands on (a ring in the
// picture), with words for screen readers in the table. Every text reaches the page escaped.

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/drawing.hpp"
#include "page/frames.hpp"

namespace unionfind::page {

// `text` for HTML text or an attribute value: &, <, >, " and ' as references, and control
// characters other than tab and line feed as U+FFFD. O(length).
std::string escapeText(std::string_view text);

// Writes the page of `story` under `title`. Needs at least one frame. O(the states' nodes +
// the frames' marks and text).
void writePage(std::ostream& out, std::string_view title, const Story& story);

// A live page: the page of `story` as writePage writes it, but without its states and with
// every listing of the structure, so that frames still to come find theirs. Its script asks
// for a state's picture and table when a frame over it is shown, through the function
// stateSource(state) of the element (an iframe) that holds the page, which returns what
// writeState writes; and the page that holds it adds frames as they come with
// stepThrough.addFrames(html of writeFrames, chapters). Needs at least one frame. O(the
// frames' marks and text).
void writeLivePage(std::ostream& out, std::string_view title, const Story& story);

// Frames [from, to) of `story` as the page's <section class="frame"> elements, numbered from
// from + 1, each hidden but frame 1; their headings count the story's chapters as they stand
// ("command 4 of 10"). Needs from <= to <= the frames. O(their marks and text).
void writeFrames(std::ostream& out, const Story& story, std::size_t from, std::size_t to);

// What the frames over each state mark, for writeState: the nodes a state's picture keeps in
// view and its table shows (of a large forest, only those), and the old links its picture
// holds for its frames to show. It follows a story as frames are added to it.
class StateMarks {
 public:
  // Takes in the frames that `story` has gained since the last call. Returns the states of
  // earlier frames whose writeState the new frames change: those given old links, and those
  // of tables too large to show whole given marked nodes. Needs a story that has only grown
  // since. O(the new frames' marks + the marks of the states they are over).
  std::vector<int> follow(const Story& story);

  // The marks of state `state`. Needs a state of the story as last followed. O(1).
  const drawing::Marks& of(int state) const { return marks_[static_cast<std::size_t>(state)]; }

 private:
  std::size_t framesSeen_ = 0;
  std::vector<drawing::Marks> marks_;
};

// The content of a state's <template> in the page: the picture of `table` (its trees where
// `arrangement` puts them, when there is one) and the parent table, both as `marks` (its
// StateMarks) need them. `table` must be a checked forest. O(its nodes).
void writeState(std::ostream& out, const std::vector<int>& table, const drawing::Marks& marks,
                const std::optional<drawing::Arrangement>& arrangement);

}  // namespace unionfind::page
