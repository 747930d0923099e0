#include "page/page.hpp"

#include <algorithm>
#include <numeric>
#include <sstream>
#include <vector>

#include "common/counted.hpp"
#include "drawing/drawing.hpp"
// The page's style, and its script (which shows frames and turns their marks into classes; it
// computes nothing about the forest), from page.css and page.js.
#include "page/page_css.hpp"
#include "page/page_js.hpp"

namespace unionfind::page {

using common::counted;

namespace {

// The table's entries come in rows of this many.
constexpr std::size_t kEntriesPerRow = 10;
// A larger table shows only the entries that its frames mark.
constexpr std::size_t kWholeTableUpTo = 1000;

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

// What the frames over each state mark, so that the drawing keeps those nodes in view and
// draws the old links that the frames show; the page then shows each frame's own marks. Every
// node a frame marks counts as changed here, for the focus alone: the picture shows no marks.
std::vector<drawing::Marks> marksOfStates(const Story& story) {
  std::vector<drawing::Marks> marks(story.states().size());
  for (const Frame& frame : story.frames()) {
    drawing::Marks& of = marks[static_cast<std::size_t>(frame.state)];
    for (const std::vector<int>* nodes : {&frame.walked, &frame.asked, &frame.changed}) {
      of.changed.insert(of.changed.end(), nodes->begin(), nodes->end());
    }
    for (int node : {frame.current, frame.linked}) {
      if (node >= 0) {
        of.changed.push_back(node);
      }
    }
    of.oldLinks.insert(of.oldLinks.end(), frame.oldLinks.begin(), frame.oldLinks.end());
  }
  for (drawing::Marks& of : marks) {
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
  return marks;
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

// The picture of `table`, as an SVG element to put inside HTML.
void writePicture(std::ostream& out, const std::vector<int>& table, const drawing::Marks& marks) {
  std::ostringstream svg;
  drawing::drawPicture(svg, table.data(), static_cast<int>(table.size()), marks, describe(table),
                       {.showMarks = false});
  const std::string drawn = std::move(svg).str();
  // The XML declaration before the root element belongs to a standalone file only.
  const std::size_t start = std::min(drawn.find("<svg"), drawn.size());
  out << std::string_view(drawn).substr(start);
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

void writeFrame(std::ostream& out, int number, const Frame& frame) {
  out << "<section class=\"frame\" data-frame=\"" << number << "\" data-state=\"" << frame.state
      << '"';
  writeList(out, "walked", frame.walked);
  if (frame.current >= 0) {
    out << " data-current=\"" << frame.current << '"';
  }
  writeList(out, "asked", frame.asked);
  if (frame.linked >= 0) {
    out << " data-linked=\"" << frame.linked << '"';
  }
  writeList(out, "changed", frame.changed);
  std::vector<int> oldLinks;
  for (const drawing::OldLink& link : frame.oldLinks) {
    oldLinks.push_back(link.node);
  }
  writeList(out, "old-links", oldLinks);
  out << (number == 1 ? "" : " hidden") << ">\n<p class=\"operation\">"
      << escapeText(frame.operation) << "</p>\n<p class=\"step\">" << escapeText(frame.step)
      << "</p>\n<p class=\"counters\">getParentCount " << frame.counters.getParentCount
      << " · compareCount " << frame.counters.compareCount << " · groups " << frame.counters.groups
      << "</p>\n</section>\n";
}

}  // namespace

std::string escapeText(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      case '\t':
      case '\n':
        escaped += c;
        break;
      default:
        if ((c >= 0 && c < 0x20) || c == 0x7f) {
          escaped += "\uFFFD";
        } else {
          escaped += c;
        }
    }
  }
  return escaped;
}

void writePage(std::ostream& out, std::string_view title, const Story& story) {
  const std::size_t frames = story.frames().size();
  out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      << "<title>" << escapeText(title) << "</title>\n<style>\n"
      << kStyle << "</style>\n"
      << "</head>\n<body>\n<h1>" << escapeText(title) << "</h1>\n"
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
      << "<div id=\"frames\">\n";
  for (std::size_t i = 0; i < frames; ++i) {
    writeFrame(out, static_cast<int>(i) + 1, story.frames()[i]);
  }
  out << "</div>\n<div class=\"stage\"><div id=\"picture\"></div><div id=\"table\"></div></div>\n"
      << "<p class=\"key-page\">In the picture and the table: the asked node and the walk so "
         "far in orange, the node the step stands on in a blue ring; the link that a unify made "
         "thick and dark; the entries that the step changed dark, in the picture with a dashed "
         "ring, and the links that they had dashed and grey.<br>Keys: ← and → step, Home and "
         "End go to the ends, space plays and pauses. The address ends in #frame=K for frame "
         "K.</p>\n"
      << "<div id=\"states\" hidden>\n";
  const std::vector<drawing::Marks> marks = marksOfStates(story);
  for (std::size_t state = 0; state < story.states().size(); ++state) {
    out << "<template data-state=\"" << state << "\">";
    writePicture(out, story.states()[state], marks[state]);
    writeTable(out, story.states()[state], marks[state]);
    out << "</template>\n";
  }
  out << "</div>\n<script>\n" << kScript << "</script>\n</body>\n</html>\n";
}

}  // namespace unionfind::page
