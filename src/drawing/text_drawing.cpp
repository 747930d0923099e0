#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <unionfind/text_chunk.hpp>

#include "common/counted.hpp"
#include "drawing/drawing.hpp"

namespace unionfind::drawing {

using common::counted;

namespace {

// The drawing's lines, written in chunks.
using Lines = TextChunk<std::size_t{64} * 1024>;

constexpr std::string_view kAskedColour = "\x1b[1;31m";  // bold red: reads on dark and light
constexpr std::string_view kWalkColour = "\x1b[35m";     // magenta: reads on dark and light
constexpr std::string_view kNoColour = "\x1b[0m";

}  // namespace

void drawTrees(std::ostream& out, const int* parent, int n, const Marks& marks, bool colour,
               const DrawOptions& options) {
  // Past this depth the branches give way to a depth marker: 24 × 4 columns of branches, a
  // node of up to ten digits and its mark, or a stub's line, stay within 120 columns.
  constexpr int kDeepestBranches = 24;
  const bool focus =
      options.view == View::kFocus || (options.view == View::kAuto && n > kMostTextNodes);
  const Scene scene = sceneOf(parent, n, marks, focus);
  const Children items(scene.parent.data(), scene.size());
  Lines text(out);
  std::vector<bool> lastAt;  // lastAt[d]: the item on the current path at depth d is a last child
  inPreorder(items, [&](const Visit& at) {
    lastAt.resize(static_cast<std::size_t>(at.depth) + 1);
    lastAt[static_cast<std::size_t>(at.depth)] = at.lastChild;
    if (at.depth > kDeepestBranches) {
      text << "[depth " << at.depth << "] ";
    } else {
      for (int d = 1; d < at.depth; ++d) {
        text << (lastAt[static_cast<std::size_t>(d)] ? "    " : "│   ");
      }
    }
    if (at.depth > 0) {
      text << (at.lastChild ? "└── " : "├── ");
    }
    if (scene.isStub(at.item)) {
      text << "… "
           << counted(scene.hidden[static_cast<std::size_t>(at.item)], "more node", "more nodes")
           << '\n';
      return;
    }
    const int node = scene.node[static_cast<std::size_t>(at.item)];
    const bool asked = isSet(marks.asked, node);
    if (!asked && !isSet(marks.walked, node)) {
      text << node << '\n';
      return;
    }
    if (colour) {
      text << (asked ? kAskedColour : kWalkColour);
    }
    text << node << (asked ? " *" : " +");
    if (colour) {
      text << kNoColour;
    }
    text << '\n';
  });
  if (scene.undrawnTrees > 0) {  // "more" only after trees that were drawn
    const bool more = scene.size() > 0;
    text << "… "
         << counted(scene.undrawnTrees, more ? "more tree" : "tree", more ? "more trees" : "trees")
         << " without a question (" << counted(scene.undrawnNodes, "node", "nodes") << ")\n";
  }
}

std::string walkLine(const int* parent, int node, long long steps, bool colour) {
  constexpr long long kLongestShown = 20;
  constexpr long long kEachEnd = kLongestShown / 2;
  std::string line;
  if (colour) {
    line += kAskedColour;
  }
  int x = node;
  for (long long step = 0;; ++step, x = parent[x]) {
    if (steps <= kLongestShown || step < kEachEnd || step > steps - kEachEnd) {
      line += step == 0 ? "" : " → ";
      line += std::to_string(x);
    } else if (step == kEachEnd) {
      line += " → …";
    }
    if (step == 0 && colour) {
      line += kNoColour;
      line += kWalkColour;
    }
    if (step == steps) {
      break;
    }
  }
  if (colour) {
    line += kNoColour;
  }
  line += " (" + counted(steps, "step", "steps") + ")";
  return line;
}

}  // namespace unionfind::drawing
