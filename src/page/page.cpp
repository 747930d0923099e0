#include "page/page.hpp"

#include <algorithm>
#include <sstream>
#include <vector>

#include "common/counted.hpp"
#include "drawing/drawing.hpp"

namespace unionfind::page {

using common::counted;

namespace {

// The table's entries come in rows of this many.
constexpr std::size_t kEntriesPerRow = 10;
// A larger table shows only the entries that its frames mark.
constexpr std::size_t kWholeTableUpTo = 1000;

constexpr std::string_view kStyle = R"css(
:root { color-scheme: light; font-family: "DejaVu Sans", Verdana, sans-serif; color: #1f2933; }
body { margin: 1rem 1.5rem; background: #f8f9fa; }
h1 { font-size: 1.3rem; margin: 0 0 0.75rem; }
.controls { display: flex; flex-wrap: wrap; align-items: center; gap: 0.5rem; margin-bottom: 0.75rem; }
.controls button { font: inherit; min-width: 5.5rem; padding: 0.3rem 0.6rem; border: 1px solid #52606d;
  border-radius: 4px; background: #ffffff; cursor: pointer; }
.controls button:disabled { color: #9aa5b1; border-color: #cbd2d9; cursor: default; }
.controls button:focus-visible, .controls select:focus-visible, .controls input:focus-visible {
  outline: 3px solid #1864ab; outline-offset: 1px; }
#play[aria-pressed="true"] { background: #1f3a5f; color: #ffffff; }
#slider { flex: 1 1 12rem; min-width: 8rem; }
#position { min-width: 8rem; font-variant-numeric: tabular-nums; }
.frame { background: #ffffff; border: 1px solid #cbd2d9; border-radius: 4px; padding: 0.5rem 0.75rem;
  margin-bottom: 0.75rem; }
.frame p { margin: 0.2rem 0; }
.operation { font-weight: bold; }
.step { font-family: "DejaVu Sans Mono", monospace; }
.counters { color: #52606d; font-variant-numeric: tabular-nums; }
.stage { display: flex; flex-wrap: wrap; gap: 1rem; align-items: flex-start; }
#picture { flex: 0 1 auto; max-width: 100%; max-height: 75vh; overflow: auto; background: #ffffff;
  border: 1px solid #cbd2d9; border-radius: 4px; }
#picture svg { display: block; }
#table { flex: 0 0 auto; max-height: 75vh; overflow: auto; }
.parents { border-collapse: collapse; background: #ffffff; font-variant-numeric: tabular-nums; }
.parents caption { text-align: left; font-weight: bold; padding-bottom: 0.25rem; }
.parents th, .parents td { border: 1px solid #cbd2d9; padding: 0.15rem 0.35rem; text-align: center;
  min-width: 1.8rem; }
.parents th { background: #eef1f4; font-weight: normal; color: #52606d; }
.parents tbody { border-bottom: 3px solid #9aa5b1; }
.parents td.walk { background: #ffd8a8; }
.parents td.asked { background: #fd7e14; color: #ffffff; }
.parents td.current { outline: 3px solid #1864ab; outline-offset: -3px; font-weight: bold; }
.parents td.changed { background: #b2f2bb; font-weight: bold; text-decoration: underline; }
#picture .node.current { stroke: #1864ab; stroke-width: 6; }
#picture .node.changed { stroke: #2b8a3e; stroke-width: 4; stroke-dasharray: 5 3; }
#picture .link.changed { stroke: #2b8a3e; stroke-width: 4; }
.key-page { color: #52606d; font-size: 0.9rem; margin-top: 0.5rem; }
)css";

// The page's behaviour: it shows frames and turns their marks into classes; it computes
// nothing about the forest.
constexpr std::string_view kScript = R"js(
"use strict";
(() => {
  const frames = Array.from(document.querySelectorAll("#frames > [data-frame]"));
  const states = Array.from(document.querySelectorAll("#states > template"));
  const picture = document.getElementById("picture");
  const table = document.getElementById("table");
  const slider = document.getElementById("slider");
  const speed = document.getElementById("speed");
  const position = document.getElementById("position");
  const button = (id) => document.getElementById(id);
  const first = button("first"), previous = button("previous"), next = button("next");
  const last = button("last"), play = button("play");
  let shown = -1;
  let shownState = -1;
  let marked = [];
  let timer = null;

  const numbers = (list) => (list ? list.split(" ").map(Number) : []);

  function showState(index) {
    if (index === shownState) return;
    const content = states[index].content;
    picture.replaceChildren(content.querySelector("svg").cloneNode(true));
    table.replaceChildren(content.querySelector("table").cloneNode(true));
    // The drawing marks what every frame of this state marks; each frame marks its own. The
    // key, which has no id, keeps its samples.
    const drawn = '[id^="node-"], [id^="link-"]';
    for (const element of picture.querySelectorAll(drawn)) {
      element.classList.remove("walk", "asked");
    }
    shownState = index;
    marked = [];
  }

  function mark(kind, nodes, withLinks) {
    for (const node of nodes) {
      const elements = [document.getElementById("node-" + node),
        table.querySelector('td[data-node="' + node + '"]')];
      if (withLinks) elements.push(document.getElementById("link-" + node));
      for (const element of elements) {
        if (!element) continue;
        element.classList.add(kind);
        marked.push([element, kind]);
      }
    }
  }

  // Scrolls the picture, not the page, so that the node is in view.
  function keepInView(node) {
    const element = document.getElementById("node-" + node);
    if (!element) return;
    const box = element.getBoundingClientRect();
    const area = picture.getBoundingClientRect();
    if (box.left < area.left || box.right > area.right) {
      picture.scrollLeft += box.left - area.left - area.width / 2;
    }
    if (box.top < area.top || box.bottom > area.bottom) {
      picture.scrollTop += box.top - area.top - area.height / 2;
    }
  }

  function show(index) {
    index = Math.max(0, Math.min(frames.length - 1, index));
    if (shown >= 0 && shown !== index) frames[shown].hidden = true;
    const frame = frames[index];
    frame.hidden = false;
    shown = index;
    showState(Number(frame.dataset.state));
    for (const [element, kind] of marked) element.classList.remove(kind);
    marked = [];
    mark("walk", numbers(frame.dataset.walked), true);
    mark("asked", numbers(frame.dataset.asked), false);
    mark("changed", numbers(frame.dataset.changed), true);
    const current = numbers(frame.dataset.current);
    mark("current", current, false);
    if (current.length) keepInView(current[0]);
    slider.value = String(index + 1);
    position.textContent = "Frame " + (index + 1) + " of " + frames.length;
    first.disabled = previous.disabled = index === 0;
    next.disabled = last.disabled = index === frames.length - 1;
    const fragment = "#frame=" + (index + 1);
    if (location.hash !== fragment) {
      try {
        history.replaceState(null, "", fragment);
      } catch {
        location.replace(fragment);
      }
    }
  }

  function pause() {
    if (timer === null) return;
    clearInterval(timer);
    timer = null;
    play.textContent = "Play";
    play.setAttribute("aria-pressed", "false");
  }

  function start() {
    if (shown === frames.length - 1) show(0);
    play.textContent = "Pause";
    play.setAttribute("aria-pressed", "true");
    timer = setInterval(() => {
      show(shown + 1);
      if (shown === frames.length - 1) pause();
    }, Number(speed.value));
  }

  const stepTo = (index) => {
    pause();
    show(index);
  };
  first.addEventListener("click", () => stepTo(0));
  previous.addEventListener("click", () => stepTo(shown - 1));
  next.addEventListener("click", () => stepTo(shown + 1));
  last.addEventListener("click", () => stepTo(frames.length - 1));
  play.addEventListener("click", () => (timer === null ? start() : pause()));
  speed.addEventListener("change", () => {
    if (timer !== null) {
      pause();
      start();
    }
  });
  slider.addEventListener("input", () => stepTo(Number(slider.value) - 1));

  document.addEventListener("keydown", (event) => {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    // The slider and the speed choice take their own keys; a button takes space as a click.
    const target = event.target;
    if (target instanceof HTMLInputElement || target instanceof HTMLSelectElement) return;
    if (event.key === " " && target instanceof HTMLButtonElement) return;
    switch (event.key) {
      case "ArrowLeft": stepTo(shown - 1); break;
      case "ArrowRight": stepTo(shown + 1); break;
      case "Home": stepTo(0); break;
      case "End": stepTo(frames.length - 1); break;
      case " ": play.click(); break;
      default: return;
    }
    event.preventDefault();
  });

  const fromFragment = () => {
    const asked = /^#frame=(\d+)$/.exec(location.hash);
    return asked ? Number(asked[1]) - 1 : 0;
  };
  window.addEventListener("hashchange", () => stepTo(fromFragment()));
  for (const frame of frames) frame.hidden = true;
  show(fromFragment());
})();
)js";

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

// Marks every node on the path from a marked node up to its root, as the focus picture needs
// its walks whole: a changed entry is marked without its walk. O(n): each node is marked once.
void completeWalks(const std::vector<int>& table, std::vector<bool>& walked) {
  for (std::size_t x = 0; x < table.size(); ++x) {
    if (!walked[x]) {
      continue;
    }
    for (auto up = static_cast<std::size_t>(table[x]); !walked[up];
         up = static_cast<std::size_t>(table[up])) {
      walked[up] = true;
    }
  }
}

// What the frames over each state mark, so that the drawing keeps those nodes in view; the
// page then shows each frame's own marks.
std::vector<drawing::Marks> marksOfStates(const Story& story) {
  std::vector<drawing::Marks> marks(story.states().size());
  for (std::size_t state = 0; state < marks.size(); ++state) {
    const std::size_t n = story.states()[state].size();
    marks[state].asked.resize(n);
    marks[state].walked.resize(n);
  }
  for (const Frame& frame : story.frames()) {
    drawing::Marks& of = marks[static_cast<std::size_t>(frame.state)];
    for (int node : frame.asked) {
      of.asked[static_cast<std::size_t>(node)] = true;
    }
    for (const std::vector<int>* nodes : {&frame.walked, &frame.changed}) {
      for (int node : *nodes) {
        of.walked[static_cast<std::size_t>(node)] = true;
      }
    }
    if (frame.current >= 0) {
      of.walked[static_cast<std::size_t>(frame.current)] = true;
    }
  }
  for (std::size_t state = 0; state < marks.size(); ++state) {
    completeWalks(story.states()[state], marks[state].walked);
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
// of more than kWholeTableUpTo entries shows only the entries that `marks` mark.
void writeTable(std::ostream& out, const std::vector<int>& table, const drawing::Marks& marks) {
  std::vector<int> shown;
  for (std::size_t x = 0; x < table.size(); ++x) {
    if (table.size() <= kWholeTableUpTo || marks.asked[x] || marks.walked[x]) {
      shown.push_back(static_cast<int>(x));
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
  writeList(out, "changed", frame.changed);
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
      << "<title>" << escapeText(title) << "</title>\n<style>" << kStyle << "</style>\n"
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
         "far in orange, the node the step stands on in a blue ring, the entries the step changed "
         "in green.<br>Keys: ← and → step, Home and End go to the ends, space plays and pauses. "
         "The address ends in #frame=K for frame K.</p>\n"
      << "<div id=\"states\" hidden>\n";
  const std::vector<drawing::Marks> marks = marksOfStates(story);
  for (std::size_t state = 0; state < story.states().size(); ++state) {
    out << "<template data-state=\"" << state << "\">";
    writePicture(out, story.states()[state], marks[state]);
    writeTable(out, story.states()[state], marks[state]);
    out << "</template>\n";
  }
  out << "</div>\n<script>" << kScript << "</script>\n</body>\n</html>\n";
}

}  // namespace unionfind::page
