/*
 * Renders a parent table, in which a root is its own parent, as indented text, as an SVG picture
 * or as the line of a single walk. Both drawings build child lists from the table and visit them
 * in one shared preorder; the picture takes slots and rows from layOut and turns them into pixels
 * itself, while the walk line follows the table directly. No state outlives a call. Entries are
 * used as indices without a check, so each must lie in 0 to n - 1, and nodes on a cycle would
 * never be reached from a root.
 */
#include "drawing.hpp"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <unionfind/text_chunk.hpp>

namespace unionfind::view {

namespace {

using Text = TextChunk<std::size_t{64} * 1024>;

// The nodes of each tree in preorder, trees in increasing root order and children in
// increasing order, each with its depth. Iterative, so a chain of any length is fine.
struct Visit {
  int node;
  int depth;
  bool lastChild;  // the last of its parent's children (roots count as last)
};
template <typename Visitor>
void inPreorder(const Children& children, Visitor visit) {
  // The stack is empty again before the next root is pushed, so trees never mix. Children are
  // pushed from last to first because the stack hands back the newest entry: the smallest child is
  // visited next, and its whole subtree before its sibling.
  std::vector<Visit> stack;
  for (int root : children.roots()) {
    stack.push_back({root, 0, true});
    while (!stack.empty()) {
      const Visit at = stack.back();
      stack.pop_back();
      visit(at);
      const std::span<const int> below = children.of(at.node);
      for (std::size_t i = below.size(); i-- > 0;) {
        stack.push_back({below[i], at.depth + 1, i + 1 == below.size()});
      }
    }
  }
}

// An empty vector means that no node is marked; any other must have an entry for x.
bool isSet(const std::vector<bool>& marks, int x) {
  return !marks.empty() && marks[static_cast<std::size_t>(x)];
}

// A coordinate with at most one decimal.
std::string coordinate(double value) {
  // to_chars writes a '.' whatever the locale, as SVG needs. 35.0 becomes "35" and 27.5 stays
  // "27.5".
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1).ptr;
  std::string_view shown(text, static_cast<std::size_t>(end - text));
  if (shown.ends_with(".0")) {
    shown.remove_suffix(2);
  }
  return std::string(shown);
}

}  // namespace

// A counting sort by parent. Counts go in one place late, at parent + 1, so that the running sum
// turns start_[x] into the number of children of all nodes before x. For parents {0, 0, 0, 1} the
// counts {0, 2, 1, 0, 0} become {0, 2, 3, 3, 3}, and list_ is {1, 2, 3}.
Children::Children(const int* parent, int n) : start_(static_cast<std::size_t>(n) + 1, 0) {
  for (int x = 0; x < n; ++x) {
    if (parent[x] == x) {
      roots_.push_back(x);
    } else {
      ++start_[static_cast<std::size_t>(parent[x]) + 1];
    }
  }
  for (std::size_t x = 1; x < start_.size(); ++x) {
    start_[x] += start_[x - 1];
  }
  list_.resize(static_cast<std::size_t>(start_.back()));
  // The next free place in each parent's range; a copy, since start_ must keep the range starts.
  // Taking x in increasing order is what leaves each range sorted.
  std::vector<int> filled(start_.begin(), start_.end() - 1);
  for (int x = 0; x < n; ++x) {
    if (parent[x] != x) {
      list_[static_cast<std::size_t>(filled[static_cast<std::size_t>(parent[x])]++)] = x;
    }
  }
}

// A leaf has equal starts and gets an empty span. The extra last entry of start_ serves node n -
// 1. The span points into list_, so it must not outlive this object.
std::span<const int> Children::of(int x) const {
  const auto at = static_cast<std::size_t>(x);
  return std::span<const int>(list_).subspan(static_cast<std::size_t>(start_[at]),
                                             static_cast<std::size_t>(start_[at + 1] - start_[at]));
}

std::vector<Place> layOut(const int* parent, int n) {
  const Children children(parent, n);
  std::vector<Place> places(static_cast<std::size_t>(n));
  std::vector<int> order;  // preorder
  order.reserve(static_cast<std::size_t>(n));
  // Parents {0, 0, 0, 3} put leaves 1 and 2 at 0 and 1 and root 0 at 0.5; the gap then moves
  // nextSlot from 2 to 2.5, where the lone root 3 goes.
  double nextSlot = 0;
  inPreorder(children, [&](const Visit& at) {
    if (at.depth == 0 && at.node != children.roots().front()) {
      nextSlot += 0.5;  // the gap between two trees
    }
    places[static_cast<std::size_t>(at.node)].row = at.depth;
    if (children.of(at.node).empty()) {
      places[static_cast<std::size_t>(at.node)].x = nextSlot++;
    }
    order.push_back(at.node);
  });
  // Children come after their parent in preorder, so backwards each parent finds them placed.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    const std::span<const int> below = children.of(*it);
    if (!below.empty()) {
      places[static_cast<std::size_t>(*it)].x = (places[static_cast<std::size_t>(below.front())].x +
                                                 places[static_cast<std::size_t>(below.back())].x) /
                                                2;
    }
  }
  return places;
}

void drawTrees(std::ostream& out, const int* parent, int n, const Marks& marks, bool colour) {
  const Children children(parent, n);
  Text text(out);
  std::vector<bool> lastAt;  // lastAt[d]: the node on the current path at depth d is a last child
  inPreorder(children, [&](const Visit& at) {
    // In preorder the entries below this depth still belong to the node's ancestors, and resizing
    // drops those of a deeper branch just left. An ancestor that was a last child needs no bar, as
    // no sibling follows it.
    lastAt.resize(static_cast<std::size_t>(at.depth) + 1);
    lastAt[static_cast<std::size_t>(at.depth)] = at.lastChild;
    for (int d = 1; d < at.depth; ++d) {
      text << (lastAt[static_cast<std::size_t>(d)] ? "    " : "│   ");
    }
    if (at.depth > 0) {
      text << (at.lastChild ? "└── " : "├── ");
    }
    // An asked node may be on a walk too; asked takes precedence in both sign and colour.
    const bool asked = isSet(marks.asked, at.node);
    if (!asked && !isSet(marks.walked, at.node)) {
      text << at.node << '\n';
      return;
    }
    if (colour) {
      text << (asked ? "\x1b[1;33m" : "\x1b[36m");
    }
    text << at.node << (asked ? " *" : " +");
    if (colour) {
      text << "\x1b[0m";
    }
    text << '\n';
  });
}

void drawPicture(std::ostream& out, const int* parent, int n, const Marks& marks,
                 std::string_view caption) {
  constexpr double kRadius = 15;
  constexpr double kSlot = 40;  // from one leaf's centre to the next
  constexpr double kRow = 64;   // from one depth to the next
  constexpr double kMargin = 20;
  constexpr double kTop = 84;  // room for the caption and the key
  const std::vector<Place> places = layOut(parent, n);
  // One past the rightmost x, fractions included, and one past the deepest row. Both stay 0
  // without nodes, and the caption's term then sets the width.
  double slots = 0;
  int rows = 0;
  for (const Place& place : places) {
    slots = std::max(slots, place.x + 1);
    rows = std::max(rows, place.row + 1);
  }
  const auto centreX = [&](int x) {
    return kMargin + kRadius + places[static_cast<std::size_t>(x)].x * kSlot;
  };
  const auto centreY = [&](int x) {
    return kTop + kRadius + places[static_cast<std::size_t>(x)].row * kRow;
  };
  // The caption's width is estimated at 7.5 pixels a character.
  const double width = std::max(2 * kMargin + 2 * kRadius + (slots - 1) * kSlot,
                                2 * kMargin + 7.5 * static_cast<double>(caption.size()));
  const double height = kTop + 2 * kRadius + (rows > 0 ? rows - 1 : 0) * kRow + kMargin;
  // Renderers such as rsvg-convert take at most 32767 pixels a side: a larger picture is shown
  // scaled down to that, and can be zoomed into.
  constexpr double kLargestSide = 32000;
  // Only the outer size is scaled, both sides alike; the viewBox and all coordinates stay in
  // unscaled units. A width of 64000 gives a scale of 0.5.
  const double scale = std::min(1.0, kLargestSide / std::max(width, height));

  Text svg(out);
  // The order of the style rules matters: a node can carry both walk and asked, whose rules are
  // equally specific, so the later asked rule wins.
  svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << coordinate(width * scale)
      << "\" height=\"" << coordinate(height * scale) << "\" viewBox=\"0 0 " << coordinate(width)
      << ' ' << coordinate(height) << "\" font-family=\"DejaVu Sans, Verdana, sans-serif\">\n"
      << "<title>" << caption << "</title>\n"
      << "<style>\n"
         "  .link { stroke: #9aa5b1; stroke-width: 1.5; }\n"
         "  .link.walk { stroke: #e8590c; stroke-width: 4; }\n"
         "  .node { fill: #ffffff; stroke: #52606d; stroke-width: 1.5; }\n"
         "  .node.root { fill: #1f3a5f; stroke: #1f3a5f; stroke-width: 2.5; }\n"
         "  .node.walk { fill: #ffd8a8; stroke: #e8590c; stroke-width: 3; }\n"
         "  .node.root.walk { fill: #1f3a5f; stroke: #e8590c; stroke-width: 4; }\n"
         "  .node.asked { fill: #fd7e14; stroke: #a61e4d; stroke-width: 3.5; }\n"
         "  .node.root.asked { fill: #1f3a5f; stroke: #a61e4d; stroke-width: 5; }\n"
         "  .label { font-size: 12px; text-anchor: middle; fill: #1f2933; }\n"
         "  .label.root { fill: #ffffff; font-weight: bold; }\n"
         "  .caption { font-size: 14px; fill: #1f2933; }\n"
         "  .key { font-size: 12px; fill: #52606d; }\n"
         "</style>\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n"
      << "<text class=\"caption\" x=\"" << coordinate(kMargin) << "\" y=\"26\">" << caption
      << "</text>\n";
  // The key: one sample of each kind of node.
  const std::pair<std::string_view, std::string_view> key[] = {
      {"node root", "root"}, {"node asked", "asked"}, {"node walk", "on its walk"}};
  double keyX = kMargin + 8;
  for (const auto& [kind, meaning] : key) {
    svg << "<circle class=\"" << kind << "\" cx=\"" << coordinate(keyX) << "\" cy=\"50\" r=\"7\"/>"
        << "<text class=\"key\" x=\"" << coordinate(keyX + 12) << "\" y=\"54\">" << meaning
        << "</text>\n";
    keyX += 24 + 7.5 * static_cast<double>(meaning.size());
  }

  // SVG paints in document order, so links come before nodes: they run from centre to centre, and
  // the circles cover their ends.
  svg << "<g>\n";
  for (int x = 0; x < n; ++x) {
    if (parent[x] == x) {
      continue;
    }
    // A walk goes on from every node on it but its root, so the link to the parent is on it.
    svg << "<line id=\"link-" << x << "\" class=\"link" << (isSet(marks.walked, x) ? " walk" : "")
        << "\" x1=\"" << coordinate(centreX(parent[x])) << "\" y1=\""
        << coordinate(centreY(parent[x])) << "\" x2=\"" << coordinate(centreX(x)) << "\" y2=\""
        << coordinate(centreY(x)) << "\"/>\n";
  }
  svg << "</g>\n<g>\n";
  for (int x = 0; x < n; ++x) {
    const bool root = parent[x] == x;
    // The label's y is its baseline, so 4 more than the centre sets the 12px digits about the
    // middle of the circle.
    svg << "<circle id=\"node-" << x << "\" class=\"node" << (root ? " root" : "")
        << (isSet(marks.walked, x) ? " walk" : "") << (isSet(marks.asked, x) ? " asked" : "")
        << "\" cx=\"" << coordinate(centreX(x)) << "\" cy=\"" << coordinate(centreY(x)) << "\" r=\""
        << coordinate(kRadius) << "\"/>"
        << "<text class=\"label" << (root ? " root" : "") << "\" x=\"" << coordinate(centreX(x))
        << "\" y=\"" << coordinate(centreY(x) + 4) << "\">" << x << "</text>\n";
  }
  svg << "</g>\n</svg>\n";
}

// Expects steps to be the depth of node: the loop ends when step equals it, not at the root. A
// root with 0 steps gives its own number and "(0 steps)".
std::string walkLine(const int* parent, int node, long long steps) {
  constexpr long long kLongestShown = 20;
  constexpr long long kEachEnd = kLongestShown / 2;
  std::string line;
  int x = node;
  for (long long step = 0;; ++step, x = parent[x]) {
    // With 21 steps, steps 0 to 9 and 12 to 21 are shown, and the one "…" written at step 10
    // stands for 10 and 11. The skipped nodes are still walked through to reach the far end.
    if (steps <= kLongestShown || step < kEachEnd || step > steps - kEachEnd) {
      line += step == 0 ? "" : " → ";
      line += std::to_string(x);
    } else if (step == kEachEnd) {
      line += " → …";
    }
    if (step == steps) {
      break;
    }
  }
  line += " (" + std::to_string(steps) + (steps == 1 ? " step)" : " steps)");
  return line;
}

}  // namespace unionfind::view
