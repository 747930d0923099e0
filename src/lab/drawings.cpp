#include "lab/drawings.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unionfind/text_chunk.hpp>
#include <vector>

#include "common/counted.hpp"
#include "drawing/drawing.hpp"
#include "drawing/marks.hpp"
#include "drawing/scene.hpp"

namespace unionfind::lab {

using common::counted;
using drawing::kAskedColour;
using drawing::kChangedColour;
using drawing::kNewLinkColour;
using drawing::kNoColour;
using drawing::kWalkColour;
using drawing::Marks;
using drawing::Scene;

namespace {

// The drawing's lines, written in chunks.
using Lines = TextChunk<std::size_t{64} * 1024>;

// Past this depth the branches give way to a depth marker, so that no line is wider than 120
// columns, as unionfind-view draws.
constexpr int kDeepestBranches = 24;

// How the lines are drawn: with colour or not; branches up to `deepest`; each line cut to
// `width` columns, unless that is 0.
struct Style {
  bool colour;
  int deepest;
  std::size_t width;
};

// `text` cut to `width` columns, its last one "…", when it is wider. O(its length).
std::string cutTo(std::string text, std::size_t width) {
  if (width == 0 || columnsOf(text) <= width) {
    return text;
  }
  std::size_t end = 0;
  for (std::size_t shown = 0; shown + 1 < width; ++shown) {
    ++end;
    while (end < text.size() && (text[end] & 0xC0) == 0x80) {
      ++end;
    }
  }
  text.resize(end);
  return text + "…";
}

// Each node's root. O(N) time, 4 bytes a node.
std::vector<int> rootsOf(const UnionFind& forest) {
  const int* parent = forest.parents.get();
  std::vector<int> root(static_cast<std::size_t>(forest.N), -1);
  for (int x = 0; x < forest.N; ++x) {
    int top = x;
    while (root[static_cast<std::size_t>(top)] < 0 && parent[top] != top) {
      top = parent[top];
    }
    const int found =
        root[static_cast<std::size_t>(top)] < 0 ? top : root[static_cast<std::size_t>(top)];
    for (int at = x; root[static_cast<std::size_t>(at)] < 0; at = parent[at]) {
      root[static_cast<std::size_t>(at)] = found;
    }
  }
  return root;
}

// What the marks show at each node of the table as it stands, as drawing::ItemMark bits: the
// start of each walk asked, the nodes it stepped through on a walk, the new link's child, the
// changed entries. O(N + the walks' steps).
struct NodeMarks {
  const Marks& marks;
  std::vector<std::uint8_t> bits;
  bool any = false;

  NodeMarks(const UnionFind& forest, const Marks& given)
      : marks(given), bits(static_cast<std::size_t>(forest.N)) {
    const int* parent = forest.parents.get();
    for (const drawing::Walk& walk : marks.walks) {
      int x = walk.from;
      bits[static_cast<std::size_t>(x)] |= drawing::kAsked;
      for (long long step = 0; step < walk.steps; ++step) {
        x = parent[x];
        bits[static_cast<std::size_t>(x)] |= drawing::kOnWalk;
      }
    }
    if (marks.newLink) {
      bits[static_cast<std::size_t>(marks.newLink->child)] |= drawing::kNewLinkChild;
    }
    for (int x : marks.changed) {
      bits[static_cast<std::size_t>(x)] |= drawing::kChanged;
    }
    any = !marks.empty();
  }

  bool marked(int x) const { return bits[static_cast<std::size_t>(x)] != 0; }
};

// A focus that keeps `kept` nodes and their paths to the root, each as a walk of no steps. O(N).
Scene focusOn(const UnionFind& forest, const std::vector<bool>& kept) {
  Marks marks;
  for (int x = 0; x < forest.N; ++x) {
    if (kept[static_cast<std::size_t>(x)]) {
      marks.walks.push_back({x, 0});
    }
  }
  return drawing::focusScene(forest.parents.get(), forest.N, marks);
}

// The key of the marks shown at the nodes that `drawn` tells, in lines of at most `columns`.
std::vector<std::string> keyLines(const NodeMarks& marks, const std::vector<bool>& drawn,
                                  std::size_t columns) {
  std::vector<std::uint8_t> shown;
  for (std::size_t x = 0; x < marks.bits.size(); ++x) {
    if (marks.bits[x] != 0 && drawn[x]) {
      shown.push_back(marks.bits[x]);
    }
  }
  const std::string key = drawing::keyLine(marks.marks, shown, columns);
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < key.size();) {
    const std::size_t end = std::min(key.find('\n', start), key.size());
    lines.push_back(key.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// A node's label and its marks, in the drawing layer's words: " *" asked, " +" on a walk,
// " ← new link", " ← changed" (", was under P" for an old link); each mark in its colour.
void addLabel(std::string& plain, std::string& coloured, int node, const NodeMarks& marks) {
  const std::uint8_t bits = marks.bits[static_cast<std::size_t>(node)];
  const bool asked = (bits & drawing::kAsked) != 0;
  const bool walked = (bits & drawing::kOnWalk) != 0;
  const auto add = [&](const std::string& part, std::string_view colour) {
    plain += part;
    if (colour.empty()) {
      coloured += part;
    } else {
      coloured += std::string(colour) + part + std::string(kNoColour);
    }
  };
  const std::string_view colour = asked ? kAskedColour : walked ? kWalkColour : "";
  add(std::to_string(node) + (asked ? " *" : walked ? " +" : ""), colour);
  if ((bits & drawing::kNewLinkChild) != 0) {
    add(" ← new link", kNewLinkColour);
  }
  if ((bits & drawing::kChanged) != 0) {
    std::string changed = " ← changed";
    const std::vector<drawing::OldLink>& old = marks.marks.oldLinks;
    const auto at =
        std::lower_bound(old.begin(), old.end(), node,
                         [](const drawing::OldLink& link, int x) { return link.node < x; });
    if (at != old.end() && at->node == node) {
      changed += ", was under " + std::to_string(at->parent);
    }
    add(changed, kChangedColour);
  }
}

// Writes the items of `scene` in preorder, each child behind its branches, at most `most`
// lines. Returns the nodes left out: one for each item not drawn, and a stub's hidden nodes.
// O(the scene).
long long drawScene(Lines& text, const Scene& scene, const NodeMarks& marks, const Style& style,
                    std::size_t most) {
  const drawing::Children items(scene.parent.data(), scene.size());
  std::vector<bool> lastAt;  // lastAt[d]: the item on the current path at depth d is a last child
  std::size_t drawn = 0;
  long long leftOut = 0;
  std::string line;
  std::string label;
  std::string colouredLabel;
  drawing::inPreorder(items, [&](const drawing::Visit& at) {
    const std::size_t item = static_cast<std::size_t>(at.item);
    if (drawn == most) {
      leftOut += scene.isStub(at.item) ? scene.hidden[item] : 1;
      return;
    }
    ++drawn;
    lastAt.resize(static_cast<std::size_t>(at.depth) + 1);
    lastAt[static_cast<std::size_t>(at.depth)] = at.lastChild;
    line.clear();
    if (at.depth > style.deepest) {
      line += "[depth " + std::to_string(at.depth) + "] ";
    } else {
      for (int d = 1; d < at.depth; ++d) {
        line += lastAt[static_cast<std::size_t>(d)] ? "    " : "│   ";
      }
    }
    if (at.depth > 0) {
      line += at.lastChild ? "└── " : "├── ";
    }
    if (scene.isStub(at.item)) {
      line += "… " + counted(scene.hidden[item], "more node", "more nodes");
      text << cutTo(line, style.width) << '\n';
      return;
    }
    const int node = scene.node[item];
    label.clear();
    colouredLabel.clear();
    addLabel(label, colouredLabel, node, marks);
    const std::string whole = line + label;
    if (!style.colour || !marks.marked(node) || cutTo(whole, style.width) != whole) {
      text << cutTo(whole, style.width) << '\n';
      return;
    }
    text << line << colouredLabel << '\n';
  });
  return leftOut;
}

// The trees that a drawing leaves out, summed up in one line after `heading`: "untouched:
// 1990 single-node groups and 3 other trees (25 nodes)"; empty when it leaves none out.
// `drawn[r]` tells the roots r of the trees drawn, or counted before. O(N).
std::string leftOutLine(std::string_view heading, const UnionFind& forest,
                        const std::vector<int>& roots, const std::vector<bool>& drawn) {
  const int* parent = forest.parents.get();
  std::vector<bool> hasChild(static_cast<std::size_t>(forest.N));
  for (int x = 0; x < forest.N; ++x) {
    if (parent[x] != x) {
      hasChild[static_cast<std::size_t>(parent[x])] = true;
    }
  }
  long long singles = 0;
  long long others = 0;
  long long otherNodes = 0;
  for (int x = 0; x < forest.N; ++x) {
    const auto root = static_cast<std::size_t>(roots[static_cast<std::size_t>(x)]);
    if (drawn[root]) {
      continue;
    }
    if (!hasChild[root]) {
      ++singles;
    } else {
      others += root == static_cast<std::size_t>(x) ? 1 : 0;
      ++otherNodes;
    }
  }
  if (singles == 0 && others == 0) {
    return "";
  }
  std::string line(heading);
  if (singles > 0) {
    line += counted(singles, "single-node group", "single-node groups");
  }
  if (singles > 0 && others > 0) {
    line += " and ";
  }
  if (others > 0) {
    line += counted(others, singles > 0 ? "other tree" : "tree",
                    singles > 0 ? "other trees" : "trees") +
            " (" + counted(otherNodes, "node", "nodes") + ")";
  }
  return line;
}

}  // namespace

Room roomOfTerminal() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return {24, 80};
  }
  return {size.ws_row, size.ws_col};
}

std::size_t columnsOf(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

void drawForest(std::ostream& out, const UnionFind& forest, const Marks& marks, bool colour,
                int columns) {
  drawing::DrawOptions options;
  options.columns = columns;
  drawing::drawTrees(out, forest.parents.get(), forest.N, marks, colour, options);
}

void drawChange(std::ostream& out, const UnionFind& forest, const Marks& given, bool colour,
                Room room) {
  const NodeMarks marks(forest, given);
  const Style style{colour, std::clamp((room.columns - 16) / 4, 0, kDeepestBranches),
                    static_cast<std::size_t>(std::max(room.columns - 1, 1))};
  const std::vector<int> roots = rootsOf(forest);
  const bool marked = marks.any;
  // The trees to draw: those that hold a marked node (every tree when none is marked), in
  // increasing root order while they fit, and at least the first.
  std::vector<bool> candidate(static_cast<std::size_t>(forest.N), !marked);
  for (int x = 0; marked && x < forest.N; ++x) {
    if (marks.marked(x)) {
      candidate[static_cast<std::size_t>(roots[static_cast<std::size_t>(x)])] = true;
    }
  }
  const auto rows = static_cast<std::size_t>(std::max(room.rows, 3));
  std::vector<bool> chosen(static_cast<std::size_t>(forest.N));
  std::size_t chosenNodes = 0;
  long long moreTrees = 0;
  long long moreNodes = 0;
  for (int r = 0; r < forest.N; ++r) {
    const auto root = static_cast<std::size_t>(r);
    if (!candidate[root] || roots[root] != r) {
      continue;
    }
    const auto size = static_cast<std::size_t>(forest.groupSize[root]);
    if (chosenNodes == 0 || chosenNodes + size <= rows - 2) {
      chosen[root] = true;
      chosenNodes += size;
    } else {
      ++moreTrees;
      moreNodes += static_cast<long long>(size);
    }
  }
  std::vector<bool> inChosen(static_cast<std::size_t>(forest.N));
  for (int x = 0; x < forest.N; ++x) {
    inChosen[static_cast<std::size_t>(x)] =
        chosen[static_cast<std::size_t>(roots[static_cast<std::size_t>(x)])];
  }
  // What is not drawn, in a line each below the trees.
  std::vector<std::string> below;
  if (moreTrees > 0) {
    below.push_back("… and " +
                    counted(moreTrees, marked ? "more touched tree" : "more tree",
                            marked ? "more touched trees" : "more trees") +
                    " (" + counted(moreNodes, "node", "nodes") + ")");
  }
  std::vector<bool> accounted = chosen;  // the trees drawn or counted in the line above
  for (std::size_t root = 0; root < candidate.size(); ++root) {
    accounted[root] = accounted[root] || candidate[root];
  }
  if (std::string line = leftOutLine("untouched: ", forest, roots, accounted); !line.empty()) {
    below.push_back(std::move(line));
  }
  for (std::string& line : keyLines(marks, inChosen, style.width)) {
    below.push_back(std::move(line));
  }
  const std::size_t most = rows - std::min(below.size(), rows - 1);
  Scene scene = focusOn(forest, inChosen);
  if (static_cast<std::size_t>(scene.size()) > most && marked) {  // the chosen tree in focus
    std::vector<bool> kept(static_cast<std::size_t>(forest.N));
    for (int x = 0; x < forest.N; ++x) {
      kept[static_cast<std::size_t>(x)] = marks.marked(x) && inChosen[static_cast<std::size_t>(x)];
    }
    scene = focusOn(forest, kept);
  }
  Lines text(out);
  if (static_cast<std::size_t>(scene.size()) <= most) {
    drawScene(text, scene, marks, style, most);
  } else {
    const long long leftOut = drawScene(text, scene, marks, style, most - 1);
    text << cutTo("… and " + counted(leftOut, "more node", "more nodes") + " of this tree",
                  style.width)
         << '\n';
  }
  for (const std::string& line : below) {
    text << cutTo(line, style.width) << '\n';
  }
}

}  // namespace unionfind::lab
