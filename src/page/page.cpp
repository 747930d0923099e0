#include "page/page.hpp"

#include <algorithm>
#include <numeric>
#include <optional>
#include <sstream>
#include <vector>

#include "common/counted.hpp"
#include "common/markup_text.hpp"
#include "drawing/drawing.hpp"
// The page's style, and its script (which shows frames and turns their marks into classes; it
// computes nothing about the forest), from page.css and page.js.
#include "page/page_css.hpp"
#include "page/page_js.hpp"
#include "page/source_listing.hpp"
#include "page/steady_layout.hpp"
#include "page/table_step_css.hpp"

namespace unionfind::page {

using common::counted;

namespace {

// The table's entries come in rows of this many.
constexpr std::size_t kEntriesPerRow = 10;
// A larger table shows only the entries that its frames mark.
constexpr std::size_t kWholeTableUpTo = 1000;

// A mark of the page's key: whether a frame holds it, its sample as the picture shows it (items
// of the key's list, in the words of the pictures' own keys) and as the table shows it ("" for
// a mark the table does not show).
struct KeyMark {
  bool (*heldBy)(const Frame&);
  std::string_view picture;
  std::string_view cells;
};

constexpr KeyMark kKeyMarks[] = {
    {[](const Frame& frame) { return !frame.marks.walks.empty() || !frame.walked.empty(); },
     "<li><svg class=\"forest sample\" viewBox=\"0 0 28 28\" aria-hidden=\"true\"><circle "
     "class=\"node walk asked\" cx=\"14\" cy=\"14\" r=\"9\"/></svg>asked</li>\n"
     "<li><svg class=\"forest sample\" viewBox=\"0 0 28 28\" aria-hidden=\"true\"><circle "
     "class=\"node walk\" cx=\"14\" cy=\"14\" r=\"9\"/></svg>on a walk</li>\n",
     "<span class=\"cell asked\">7</span><span class=\"cell walk\">7</span>"},
    {[](const Frame& frame) { return frame.current >= 0; },
     "<li><svg class=\"forest sample\" viewBox=\"0 0 28 28\" aria-hidden=\"true\"><circle "
     "class=\"node\" cx=\"14\" cy=\"14\" r=\"7\"/><circle class=\"current-ring\" cx=\"14\" "
     "cy=\"14\" r=\"11\"/></svg>the step is here</li>\n",
     "<span class=\"cell current\">7</span>"},
    {[](const Frame& frame) { return frame.marks.newLink.has_value(); },
     "<li><svg class=\"forest sample\" viewBox=\"0 0 40 28\" aria-hidden=\"true\"><path "
     "class=\"link new-link\" d=\"M2 14 H38\"/></svg>new link (unify)</li>\n",
     "<span class=\"cell new-link\"><del>3</del> 0</span>"},
    {[](const Frame& frame) { return !frame.marks.changed.empty(); },
     "<li><svg class=\"forest sample\" viewBox=\"0 0 40 28\" aria-hidden=\"true\"><path "
     "class=\"link changed\" d=\"M2 14 H38\"/></svg>changed entry</li>\n",
     "<span class=\"cell changed\"><del>3</del> 0</span>"},
    {[](const Frame& frame) { return !frame.marks.oldLinks.empty(); },
     "<li><svg class=\"forest sample\" viewBox=\"0 0 40 28\" aria-hidden=\"true\"><path "
     "class=\"old-link\" d=\"M2 14 H38\"/></svg>the link it had</li>\n",
     ""},
};

// The key of the marks that the story's frames hold (every mark for a live page, whose frames
// still to come may hold any), with a sample of each as the picture shows it, then one item with
// the samples of those that the table shows too. O(frames).
void writeKey(std::ostream& out, const Story& story, bool live) {
  out << "<ul class=\"key\" aria-label=\"Key\">\n";
  std::string cells;
  for (const KeyMark& mark : kKeyMarks) {
    if (live || std::any_of(story.frames().begin(), story.frames().end(), mark.heldBy)) {
      out << mark.picture;
      cells += mark.cells;
    }
  }
  if (!cells.empty()) {
    out << "<li class=\"cells\">" << cells << " the same in the table</li>\n";
  }
  out << "</ul>\n";
}

void writeList(std::ostream& out, std::string_view name, const std::vector<int>& nodes) {
  if (nodes.empty()) {
    return;
  }
  out << " data-" << name << "=\"";
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    out << (i == 0 ? "" : " ") << nodes[i];
  }
  out << '"';
}

// Adds what `frame` marks to the marks of its state: every node it marks counts as changed
// there, for the focus alone (the picture shows no marks), and its old links. O(its marks).
void addMarks(drawing::Marks& of, const Frame& frame) {
  const drawing::Marks& marks = frame.marks;
  of.changed.insert(of.changed.end(), frame.walked.begin(), frame.walked.end());
  for (const drawing::Walk& walk : marks.walks) {
    of.changed.push_back(walk.from);
  }
  of.changed.insert(of.changed.end(), marks.changed.begin(), marks.changed.end());
  if (frame.current >= 0) {
    of.changed.push_back(frame.current);
  }
  if (marks.newLink) {
    of.changed.push_back(marks.newLink->child);
  }
  of.oldLinks.insert(of.oldLinks.end(), marks.oldLinks.begin(), marks.oldLinks.end());
}

// Each node once, in increasing order, and each old link once, the first given for its node,
// by node; so the marks are the same however their frames came in. O(m log m) for m marks.
void tidy(drawing::Marks& of) {
  std::sort(of.changed.begin(), of.changed.end());
  of.changed.erase(std::unique(of.changed.begin(), of.changed.end()), of.changed.end());
  const auto byNode = [](const drawing::OldLink& a, const drawing::OldLink& b) {
    return a.node < b.node;
  };
  std::stable_sort(of.oldLinks.begin(), of.oldLinks.end(), byNode);
  of.oldLinks.erase(std::unique(of.oldLinks.begin(), of.oldLinks.end(),
                                [](const drawing::OldLink& a, const drawing::OldLink& b) {
                                  return a.node == b.node;
                                }),
                    of.oldLinks.end());
}

// "unionfind forest: 12 nodes in 3 trees"
std::string describe(const std::vector<int>& table) {
  int roots = 0;
  for (std::size_t x = 0; x < table.size(); ++x) {
    roots += table[x] == static_cast<int>(x) ? 1 : 0;
  }
  return "unionfind forest: " + counted(static_cast<long long>(table.size()), "node", "nodes") +
         " in " + counted(roots, "tree", "trees");
}

// The picture of `table`, as an SVG element to put inside HTML; its trees where `arrangement`
// says when there is one.
void writePicture(std::ostream& out, const std::vector<int>& table, const drawing::Marks& marks,
                  const std::optional<drawing::Arrangement>& arrangement) {
  std::ostringstream svg;
  drawing::drawPicture(svg, table.data(), static_cast<int>(table.size()), marks, describe(table),
                       {.showMarks = false, .arrangement = arrangement ? &*arrangement : nullptr});
  const std::string drawn = std::move(svg).str();
  // The XML declaration before the root element belongs to a standalone file only.
  const std::size_t start = std::min(drawn.find("<svg"), drawn.size());
  out << std::string_view(drawn).substr(start);
}

// By state of `story` and by node, whether a frame over the state marks the node or draws a
// link to it, so that its picture draws the node as a circle. O(states × N + marks).
std::vector<std::vector<bool>> markedNodes(const Story& story, const StateMarks& marks) {
  std::vector<std::vector<bool>> marked;
  for (std::size_t state = 0; state < story.states().size(); ++state) {
    std::vector<bool>& nodes = marked.emplace_back(story.states()[state].size(), false);
    const drawing::Marks& of = marks.of(static_cast<int>(state));
    for (const int node : of.changed) {
      nodes[static_cast<std::size_t>(node)] = true;
    }
    for (const drawing::OldLink& link : of.oldLinks) {
      nodes[static_cast<std::size_t>(link.parent)] = true;
    }
  }
  return marked;
}

// The parent table, kEntriesPerRow entries to a row: node numbers above their parents. A table
// of more than kWholeTableUpTo entries shows only the entries that `marks` mark, each with its
// path to the root, as the focus picture draws them. O(n): each entry is visited once.
void writeTable(std::ostream& out, const std::vector<int>& table, const drawing::Marks& marks) {
  std::vector<int> shown;
  if (table.size() <= kWholeTableUpTo) {
    shown.resize(table.size());
    std::iota(shown.begin(), shown.end(), 0);
  } else {
    std::vector<bool> kept(table.size());
    for (int x : marks.changed) {
      for (auto at = static_cast<std::size_t>(x); !kept[at];
           at = static_cast<std::size_t>(table[at])) {
        kept[at] = true;
      }
    }
    for (std::size_t x = 0; x < table.size(); ++x) {
      if (kept[x]) {
        shown.push_back(static_cast<int>(x));
      }
    }
  }
  out << "<table class=\"parents\"><caption>parents[node]";
  if (shown.size() < table.size()) {
    out << ": the " << shown.size() << " entries that the steps touch, of " << table.size();
  }
  out << "</caption>\n";
  for (std::size_t from = 0; from < shown.size(); from += kEntriesPerRow) {
    const std::size_t to = std::min(shown.size(), from + kEntriesPerRow);
    out << "<tbody><tr><th scope=\"row\">node</th>";
    for (std::size_t i = from; i < to; ++i) {
      out << "<th scope=\"col\">" << shown[i] << "</th>";
    }
    out << "</tr><tr><th scope=\"row\">parent</th>";
    for (std::size_t i = from; i < to; ++i) {
      out << "<td data-node=\"" << shown[i] << "\">" << table[static_cast<std::size_t>(shown[i])]
          << "</td>";
    }
    out << "</tr></tbody>\n";
  }
  out << "</table>";
}

// " data-NAME=\"function line\"" for a line of the structure's source that the page's listings
// hold; nothing for none.
void writeSourceLine(std::ostream& out, std::string_view name, const SourceLine& line) {
  const int number = lineOf(line.function, line.piece);
  if (number > 0) {
    out << " data-" << name << "=\"" << line.function << ' ' << number << '"';
  }
}

// Whether a step is a table, as compare's is: more than one line. O(length).
bool isTable(std::string_view step) {
  return step.find('\n') != std::string_view::npos;
}

void writeFrame(std::ostream& out, int number, const Frame& frame, const Story& story) {
  out << "<section class=\"frame\" data-frame=\"" << number << "\" data-state=\"" << frame.state
      << "\" data-chapter=\"" << frame.chapter << '"';
  writeList(out, "walked", frame.walked);
  if (frame.current >= 0) {
    out << " data-current=\"" << frame.current << '"';
  }
  const drawing::Marks& marks = frame.marks;
  std::vector<int> nodes;
  for (const drawing::Walk& walk : marks.walks) {
    nodes.push_back(walk.from);
  }
  writeList(out, "asked", nodes);
  if (marks.newLink) {
    out << " data-linked=\"" << marks.newLink->child << '"';
  }
  writeList(out, "changed", marks.changed);
  writeList(out, "was", frame.was);
  nodes.clear();
  for (const drawing::OldLink& link : marks.oldLinks) {
    nodes.push_back(link.node);
  }
  writeList(out, "old-links", nodes);
  writeSourceLine(out, "code", frame.code.line);
  writeSourceLine(out, "caller", frame.code.caller);
  if (!frame.question.empty()) {
    out << " data-answer=\"" << frame.answer << '"';
  }
  out << (number == 1 ? "" : " hidden") << ">\n<h2 class=\"where\">";
  if (frame.chapter > 0) {
    out << escapeText(story.chapterName()) << ' ' << frame.chapter << " of " << story.chapters()
        << ": ";
  }
  out << "<span class=\"operation\">" << escapeText(frame.operation) << "</span></h2>\n";
  if (!frame.phase.empty()) {
    out << "<p class=\"phase\">" << escapeText(frame.phase) << "</p>\n";
  }
  // A step of several lines is a table, its lines and spaces kept.
  if (isTable(frame.step)) {
    out << "<pre class=\"step\">" << escapeText(frame.step) << "</pre>\n";
  } else {
    out << "<p class=\"step\">" << escapeText(frame.step) << "</p>\n";
  }
  if (!frame.why.empty()) {
    out << "<p class=\"why\">" << escapeText(frame.why) << "</p>\n";
  }
  if (!frame.question.empty()) {
    out << "<p class=\"question\">" << escapeText(frame.question) << "</p>\n";
  }
  if (!frame.code.values.empty()) {
    out << "<p class=\"values\">" << escapeText(frame.code.values) << "</p>\n";
  }
  out << "<p class=\"counters\">getParentCount " << frame.counters.getParentCount
      << " · compareCount " << frame.counters.compareCount << " · groups " << frame.counters.groups
      << "</p>\n</section>\n";
}

// The functions of the structure's source that the frames stand in (or, with `every`, all of
// them), each once, every line with its line number in the header.
void writeListings(std::ostream& out, const Story& story, bool every) {
  std::vector<std::string_view> used;
  for (const Frame& frame : story.frames()) {
    for (const SourceLine* line : {&frame.code.line, &frame.code.caller}) {
      if (!line->function.empty() &&
          std::find(used.begin(), used.end(), line->function) == used.end()) {
        used.push_back(line->function);
      }
    }
  }
  out << "<div id=\"listings\" hidden>\n";
  for (const Listing& listing : structureListings()) {
    if (!every && std::find(used.begin(), used.end(), listing.function) == used.end()) {
      continue;
    }
    out << "<pre class=\"listing\" data-function=\"" << listing.function << "\"><code>";
    for (std::size_t i = 0; i < listing.lines.size(); ++i) {
      out << "<span class=\"line\" data-line=\"" << listing.firstLine + static_cast<int>(i) << "\">"
          << escapeText(listing.lines[i]) << "</span>\n";
    }
    out << "</code></pre>\n";
  }
  out << "</div>\n";
}

}  // namespace

std::string escapeText(std::string_view text) {
  return common::escapeMarkup(text, common::Quotes::kEscaped);
}

namespace {

// The page, with its states (embedded) or without them (a live page). O(the page).
void writeWholePage(std::ostream& out, std::string_view title, const Story& story, bool live) {
  const std::size_t frames = story.frames().size();
  out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      << "<title>" << escapeText(title) << "</title>\n<style>\n"
      << kStyle << "</style>\n";
  if (live || std::any_of(story.frames().begin(), story.frames().end(),
                          [](const Frame& frame) { return isTable(frame.step); })) {
    out << "<style>\n" << kTableStepStyle << "</style>\n";
  }
  out << "</head>\n<body>\n<header class=\"top\">\n<h1>" << escapeText(title) << "</h1>\n"
      << "<div class=\"controls\" role=\"group\" aria-label=\"Stepping\">\n"
      << "<button type=\"button\" id=\"first\">First</button>\n"
      << "<button type=\"button\" id=\"previous\">Previous</button>\n"
      << "<button type=\"button\" id=\"next\">Next</button>\n"
      << "<button type=\"button\" id=\"last\">Last</button>\n"
      << "<button type=\"button\" id=\"play\" aria-pressed=\"false\">Play</button>\n"
      << "<label>Speed <select id=\"speed\"><option value=\"2000\">0.5×</option>"
      << "<option value=\"1000\" selected>1×</option><option value=\"500\">2×</option>"
      << "<option value=\"250\">4×</option><option value=\"100\">10×</option></select></label>\n"
      << "<input type=\"range\" id=\"slider\" min=\"1\" max=\"" << frames
      << "\" value=\"1\" aria-label=\"Frame\">\n"
      << "<output id=\"position\">Frame 1 of " << frames << "</output>\n</div>\n"
      << "<div class=\"options\">\n"
      << "<label><input type=\"checkbox\" id=\"predict-mode\"> Predict each step</label>\n"
      << "<span class=\"handout\" role=\"group\" aria-label=\"Handout\">Print frames "
      << "<input type=\"number\" id=\"print-from\" min=\"1\" max=\"" << frames
      << "\" value=\"1\" aria-label=\"First frame to print\"> to <input type=\"number\" "
      << "id=\"print-to\" min=\"1\" max=\"" << frames << "\" value=\"" << frames
      << "\" aria-label=\"Last frame to print\"> <button type=\"button\" id=\"print\">Print"
      << "</button></span>\n</div>\n</header>\n"
      << "<main class=\"stage\">\n<section class=\"narration\" aria-label=\"The step\">\n"
      << "<div id=\"frames\" data-chapters=\"" << story.chapters() << "\" data-chapter-name=\""
      << escapeText(story.chapterName()) << "\">\n";
  writeFrames(out, story, 0, frames);
  out << "</div>\n<div id=\"predict\" hidden>\n<p id=\"question\"></p>\n"
      << "<form id=\"guess-form\"><label>Node <input type=\"number\" id=\"guess\" min=\"0\" "
         "inputmode=\"numeric\"></label> <button type=\"submit\">Check</button> or click the "
         "node in the picture or the table</form>\n"
      << "<p id=\"verdict\" role=\"status\"></p>\n<p id=\"score\"></p>\n</div>\n"
      << "<p id=\"announce\" class=\"visually-hidden\" aria-live=\"polite\" "
         "aria-atomic=\"true\"></p>\n</section>\n"
      << "<section class=\"code-box\" aria-labelledby=\"code-title\">\n"
      << "<h2 id=\"code-title\">The code that runs</h2>\n<div id=\"code\"></div>\n</section>\n"
      << "<section class=\"table-box\" aria-label=\"The parent table\"><div id=\"table\">"
         "</div></section>\n"
      << "<section class=\"picture-box\" aria-label=\"The forest\">\n"
      << "<div class=\"zoom\" role=\"group\" aria-label=\"Zoom\">\n"
      << "<button type=\"button\" id=\"zoom-out\" aria-label=\"Zoom out\">−</button>\n"
      << "<button type=\"button\" id=\"zoom-in\" aria-label=\"Zoom in\">+</button>\n"
      << "<button type=\"button\" id=\"zoom-step\">The step</button>\n"
      << "<button type=\"button\" id=\"zoom-whole\">Whole forest</button>\n</div>\n"
      << "<div class=\"view\"><div id=\"picture\" class=\"forest\"></div>\n"
      << "<div id=\"picture-caption\" class=\"picture-caption\"></div></div>\n";
  writeKey(out, story, live);
  out << "</section>\n</main>\n"
      << "<p class=\"key-page\">Keys: ← and → step, Home and End go to the ends, space plays "
         "and pauses. The address ends in #frame=K for frame K.</p>\n"
      << "<div id=\"handout\"></div>\n";
  writeListings(out, story, live);
  out << "<div id=\"states\" hidden>\n";
  if (!live) {
    StateMarks marks;
    marks.follow(story);
    const std::vector<std::vector<bool>> marked = markedNodes(story, marks);
    const std::vector<std::optional<drawing::Arrangement>> arrangements =
        arrangeStates(story.states(), &marked);
    for (std::size_t state = 0; state < story.states().size(); ++state) {
      out << "<template data-state=\"" << state << "\">";
      writeState(out, story.states()[state], marks.of(static_cast<int>(state)),
                 arrangements[state]);
      out << "</template>\n";
    }
  }
  out << "</div>\n<script>\n" << kScript << "</script>\n</body>\n</html>\n";
}

}  // namespace

void writePage(std::ostream& out, std::string_view title, const Story& story) {
  writeWholePage(out, title, story, false);
}

void writeLivePage(std::ostream& out, std::string_view title, const Story& story) {
  writeWholePage(out, title, story, true);
}

void writeFrames(std::ostream& out, const Story& story, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) {
    writeFrame(out, static_cast<int>(i) + 1, story.frames()[i], story);
  }
}

std::vector<int> StateMarks::follow(const Story& story) {
  const std::size_t statesSeen = marks_.size();
  marks_.resize(story.states().size());
  std::vector<int> touched;
  for (std::size_t f = framesSeen_; f < story.frames().size(); ++f) {
    touched.push_back(story.frames()[f].state);
  }
  std::sort(touched.begin(), touched.end());
  touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
  // The marks of the states seen before, as they were.
  std::vector<drawing::Marks> was;
  for (int state : touched) {
    if (static_cast<std::size_t>(state) < statesSeen) {
      was.push_back(marks_[static_cast<std::size_t>(state)]);
    }
  }
  for (; framesSeen_ < story.frames().size(); ++framesSeen_) {
    const Frame& frame = story.frames()[framesSeen_];
    addMarks(marks_[static_cast<std::size_t>(frame.state)], frame);
  }
  std::vector<int> redrawn;
  auto before = was.begin();
  for (int state : touched) {
    const auto at = static_cast<std::size_t>(state);
    drawing::Marks& now = marks_[at];
    tidy(now);
    if (at >= statesSeen) {
      continue;
    }
    const bool large = story.states()[at].size() > kWholeTableUpTo ||
                       story.states()[at].size() > static_cast<std::size_t>(kMostArrangedNodes);
    if (now.oldLinks.size() != before->oldLinks.size() ||
        (large && now.changed != before->changed)) {
      redrawn.push_back(state);
    }
    ++before;
  }
  return redrawn;
}

void writeState(std::ostream& out, const std::vector<int>& table, const drawing::Marks& marks,
                const std::optional<drawing::Arrangement>& arrangement) {
  writePicture(out, table, marks, arrangement);
  writeTable(out, table, marks);
}

}  // namespace unionfind::page
