#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <unionfind/text_chunk.hpp>
#include <vector>

#include "common/columns.hpp"
#include "common/counted.hpp"
#include "common/decimal.hpp"
#include "common/wrapping.hpp"
#include "drawing/drawing.hpp"
#include "drawing/stop_check.hpp"

namespace unionfind::drawing {

using common::columnsOf;
using common::counted;

namespace {

// The drawing's lines, written in chunks.
using Lines = TextChunk<std::size_t{64} * 1024>;

// Text in runs of colour, and its width: each run starts with its colour and ends with
// kNoColour, and the text between two runs of the same colour stays in one run.
class ColouredText {
 public:
  // Keeps the width only when `measured` is set.
  explicit ColouredText(bool colour, bool measured = true)
      : colour_(colour), measured_(measured), text_(own_) {}
  // The same, appending to `text` instead of a string of its own; take() then returns nothing.
  ColouredText(bool colour, bool measured, std::string& text)
      : colour_(colour), measured_(measured), text_(text) {}
  ColouredText(const ColouredText&) = delete;
  ColouredText& operator=(const ColouredText&) = delete;
  ~ColouredText() = default;

  // Appends `part` in `colour` (none when empty). O(part).
  void add(std::string_view part, std::string_view colour) {
    if (colour_ && colour != current_) {
      if (!current_.empty()) {
        text_ += kNoColour;
      }
      text_ += colour;
      current_ = colour;
    }
    text_ += part;
    width_ += measured_ ? columnsOf(part) : 0;
  }
  // Starts a new line, `indent` columns in, in the colour of the text before.
  void breakLine(std::size_t indent) {
    text_ += '\n';
    text_.append(indent, ' ');
    width_ = indent;
  }
  std::size_t width() const { return width_; }  // of the last line
  std::string take() {
    if (!current_.empty()) {
      text_ += kNoColour;
      current_ = {};
    }
    return std::move(own_);
  }

 private:
  bool colour_;
  bool measured_;
  std::string own_;
  std::string& text_;
  std::string_view current_;
  std::size_t width_ = 0;
};

// The text that follows an item's branches: the node, its tree's size at a root, its marks.
class ItemText {
 public:
  ItemText(const Scene& scene, const Marks& marks, const std::vector<std::uint8_t>& bits,
           bool colour)
      : scene_(scene), marks_(marks), bits_(bits), colour_(colour) {}

  // The text of item v, and into `width` the columns it takes. `treeSize` counts the nodes of
  // v's tree when v is a root. O(the text).
  std::string of(int v, bool root, long long treeSize, std::size_t& width) const {
    ColouredText text(colour_);
    const auto at = static_cast<std::size_t>(v);
    if (scene_.isStub(v)) {
      text.add("… " + counted(scene_.hidden[at], "more node", "more nodes"), "");
      if (!scene_.hiddenChanged.empty() && scene_.hiddenChanged[at] > 0) {
        text.add(", ", "");
        text.add(std::to_string(scene_.hiddenChanged[at]) + " of them changed", kChangedColour);
      }
      width = text.width();
      return text.take();
    }
    const int node = scene_.node[at];
    const std::uint8_t bits = bits_[at];
    const bool asked = (bits & kAsked) != 0;
    const bool walked = (bits & kOnWalk) != 0;
    const std::string_view colour = asked ? kAskedColour : walked ? kWalkColour : "";
    text.add(std::to_string(node), colour);
    if (root && treeSize >= 2) {
      text.add(" (size " + std::to_string(treeSize) + ")", "");
    }
    if (asked || walked) {
      text.add(asked ? " *" : " +", colour);
    }
    if ((bits & kNewLinkChild) != 0) {
      text.add(" ← new link", kNewLinkColour);
    }
    if ((bits & kChanged) != 0) {
      std::string changed = " ← changed";
      const auto old = std::lower_bound(marks_.oldLinks.begin(), marks_.oldLinks.end(), node,
                                        [](const OldLink& link, int x) { return link.node < x; });
      if (old != marks_.oldLinks.end() && old->node == node) {
        changed += ", was under " + std::to_string(old->parent);
      }
      text.add(changed, kChangedColour);
    }
    width = text.width();
    return text.take();
  }

 private:
  const Scene& scene_;
  const Marks& marks_;
  const std::vector<std::uint8_t>& bits_;
  bool colour_;
};

// By item: the nodes of its tree, those in stubs included, for the roots; 0 for the others.
// `stop` is asked as it goes.
std::vector<long long> treeSizes(const Scene& scene, const Children& items, const StopCheck& stop) {
  std::vector<long long> size(static_cast<std::size_t>(scene.size()), 0);
  int root = -1;
  inPreorder(
      items,
      [&](const Visit& at) {
        if (at.depth == 0) {
          root = at.item;
        }
        size[static_cast<std::size_t>(root)] +=
            scene.isStub(at.item) ? scene.hidden[static_cast<std::size_t>(at.item)] : 1;
      },
      stop);
  return size;
}

constexpr std::string_view kEllipsis = "…";

// `text` cut to `columns`, its last column "…", when it is wider. O(its length).
std::string cutTo(std::string text, std::size_t columns) {
  if (columnsOf(text) <= columns) {
    return text;
  }
  std::size_t end = 0;
  for (std::size_t shown = 0; shown + 1 < columns; ++shown) {
    ++end;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
      ++end;
    }
  }
  text.resize(end);
  return text + std::string(kEllipsis);
}

// How a drawing's lines keep to its columns: `cut` to them, as a drawing within rows has them
// (see drawTrees), or each taking the room its item needs, the branches given way to its depth
// where they would leave too little.
struct LineFit {
  std::size_t columns;
  bool cut;
};

// Within rows, the branches leave this many columns for each item, and go this deep at most.
constexpr std::size_t kItemRoom = 15;
constexpr int kDeepestBranches = 24;

// What the tree writer is given of a scene: its items, the text of each (`plain`, the same
// without colour, for a line that is cut), and by item the sizes that roots show, or none.
struct SceneText {
  const Scene& scene;
  const Children& items;
  const ItemText& coloured;
  const ItemText& plain;
  const std::vector<long long>* sizes;
};

// Writes the items of the trees that `drawnTrees` tells (by index in root order), in preorder,
// each child behind its branches, at most `most` lines. Returns the nodes left out: one for
// each item of those trees not written, and a stub's hidden nodes. `stop` is asked as it goes.
// O(the scene).
long long writeTrees(Lines& text, const SceneText& drawn, const std::vector<bool>& drawnTrees,
                     const LineFit& fit, std::size_t most, const StopCheck& stop) {
  const Scene& scene = drawn.scene;
  std::vector<bool> lastAt;  // lastAt[d]: the item on the current path at depth d is a last child
  std::size_t written = 0;
  long long leftOut = 0;
  std::string line;
  inPreorder(
      drawn.items,
      [&](const Visit& at) {
        const auto item = static_cast<std::size_t>(at.item);
        if (!drawnTrees[static_cast<std::size_t>(at.tree)]) {
          return;
        }
        if (written == most) {
          leftOut += scene.isStub(at.item) ? scene.hidden[item] : 1;
          return;
        }
        ++written;
        lastAt.resize(static_cast<std::size_t>(at.depth) + 1);
        lastAt[static_cast<std::size_t>(at.depth)] = at.lastChild;
        const bool root = at.depth == 0;
        const long long size = drawn.sizes != nullptr ? (*drawn.sizes)[item] : 0;
        std::size_t width = 0;
        std::string itemText = drawn.coloured.of(at.item, root, size, width);
        // The branches take four columns a level; where they would leave no room for the item,
        // the line starts with its depth instead.
        const auto branches = 4 * static_cast<std::size_t>(at.depth);
        const bool deep = fit.cut
                              ? at.depth > kDeepestBranches || branches + kItemRoom > fit.columns
                              : branches + width > fit.columns;
        line.clear();
        if (at.depth > 0 && deep) {
          line += "[depth " + std::to_string(at.depth) + "] ";
        } else {
          for (int d = 1; d < at.depth; ++d) {
            line += lastAt[static_cast<std::size_t>(d)] ? "    " : "│   ";
          }
        }
        if (at.depth > 0) {
          line += at.lastChild ? "└── " : "├── ";
        }
        if (fit.cut && columnsOf(line) + width > fit.columns) {
          text << cutTo(line + drawn.plain.of(at.item, root, size, width), fit.columns) << '\n';
          return;
        }
        text << line << itemText << '\n';
      },
      stop);
  return leftOut;
}

// The marked nodes, each as a walk of no steps, for a focus that keeps them and their paths
// to the root and nothing else: the nodes of each walk, the new link's child, the changed
// entries. `stop` is asked as it goes. O(the marks + the walks' steps).
Marks markedNodes(const int* parent, const Marks& marks, const StopCheck& stop) {
  Marks nodes;
  for (const Walk& walk : marks.walks) {
    int x = walk.from;
    nodes.walks.push_back({x, 0});
    for (long long step = 0; step < walk.steps; ++step) {
      x = parent[x];
      nodes.walks.push_back({x, 0});
    }
  }
  if (marks.newLink) {
    nodes.walks.push_back({marks.newLink->child, 0});
  }
  for (std::size_t i = 0; i < marks.changed.size(); ++i) {
    stop.at(i);
    nodes.walks.push_back({marks.changed[i], 0});
  }
  return nodes;
}

// Every node of the trees of parent[0, n), a checked forest, whose roots `roots` lists, each
// its own item in increasing node order; `stop` is asked as it goes. O(n + the nodes kept
// times log of them).
Scene wholeTrees(const int* parent, int n, const std::vector<int>& roots, const StopCheck& stop) {
  const Children children(parent, n, stop);
  Scene scene;
  scene.focus = true;  // a part of the forest: an item is found by its node
  std::vector<int> stack(roots);
  while (!stack.empty()) {
    const int x = stack.back();
    stack.pop_back();
    scene.node.push_back(x);
    const std::span<const int> below = children.of(x);
    stack.insert(stack.end(), below.begin(), below.end());
  }
  std::sort(scene.node.begin(), scene.node.end());
  scene.nodeItems = scene.size();
  scene.parent.reserve(scene.node.size());
  for (int x : scene.node) {
    scene.parent.push_back(scene.itemOf(parent[x]));
  }
  return scene;
}

// The trees of parent[0, n) that `touched` does not draw, in one line: "untouched: 1990
// single-node groups and 3 other trees (25 nodes)"; empty when it draws them all.
// `touchedSingles` counts the trees of one node that it draws. `stop` is asked as it goes. O(n).
std::string untouchedLine(const int* parent, int n, const Scene& touched, long long touchedSingles,
                          const StopCheck& stop) {
  std::vector<bool> hasChild(static_cast<std::size_t>(n));
  for (int x = 0; x < n; ++x) {
    stop.at(static_cast<std::size_t>(x));
    if (parent[x] != x) {
      hasChild[static_cast<std::size_t>(parent[x])] = true;
    }
  }
  long long singles = -touchedSingles;
  for (int x = 0; x < n; ++x) {
    stop.at(static_cast<std::size_t>(x));
    singles += parent[x] == x && !hasChild[static_cast<std::size_t>(x)] ? 1 : 0;
  }
  const long long others = touched.undrawnTrees - singles;
  if (singles == 0 && others == 0) {
    return "";
  }
  std::string line = "untouched: ";
  if (singles > 0) {
    line += counted(singles, "single-node group", "single-node groups");
  }
  if (singles > 0 && others > 0) {
    line += " and ";
  }
  if (others > 0) {
    line += counted(others, singles > 0 ? "other tree" : "tree",
                    singles > 0 ? "other trees" : "trees") +
            " (" + counted(touched.undrawnNodes - singles, "node", "nodes") + ")";
  }
  return line;
}

// The lines of `text`, each without its line end. O(its length).
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Whether `line` cut to `columns` (cutTo) loses a digit. O(its length).
bool cutLosesADigit(const std::string& line, std::size_t columns) {
  const std::string cut = cutTo(line, columns);
  const std::size_t kept = cut.size() == line.size() ? cut.size() : cut.size() - kEllipsis.size();
  return std::any_of(line.begin() + static_cast<std::ptrdiff_t>(kept), line.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

// The lines that count what a drawing within rows leaves out, within `columns`: those that a
// cut would rob of a count broken between words instead, going on four columns in, when all
// of them then fit in `room` lines; else as they are, to be cut. O(their length).
std::vector<std::string> fittedSummaries(const std::vector<std::string>& summaries,
                                         std::size_t columns, std::size_t room) {
  std::vector<std::string> fitted;
  for (const std::string& line : summaries) {
    if (!cutLosesADigit(line, columns)) {
      fitted.push_back(line);
      continue;
    }
    for (std::string& part : linesOf(common::wrapWords(line, columns, 4))) {
      fitted.push_back(std::move(part));
    }
  }
  return fitted.size() <= room ? fitted : summaries;
}

// drawTrees within options.rows (see there). O(n).
void drawWithinRows(Lines& text, const int* parent, int n, const Marks& marks, bool colour,
                    const DrawOptions& options) {
  const StopCheck stop(options.stopped);
  const bool marked = !marks.empty();
  const auto rows = static_cast<std::size_t>(std::max(options.rows, 3));
  const LineFit fit{static_cast<std::size_t>(std::max(options.columns, 1)), true};
  // The trees that hold a marked node, in focus on those nodes; every tree, whole, when none is.
  const Scene touched = marked ? focusScene(parent, n, markedNodes(parent, marks, stop), stop)
                               : wholeScene(parent, n);
  stop.now();
  const Children items(touched.parent.data(), touched.size(), stop);
  const std::vector<long long> sizes = treeSizes(touched, items, stop);
  stop.now();
  const std::vector<int>& roots = items.roots();
  std::vector<bool> chosen(roots.size());
  std::vector<int> chosenRoots;  // as nodes
  long long chosenNodes = 0;
  Holders moreTrees;  // the trees not chosen
  long long touchedSingles = 0;
  for (std::size_t tree = 0; tree < roots.size(); ++tree) {
    const long long size = sizes[static_cast<std::size_t>(roots[tree])];
    touchedSingles += size == 1 ? 1 : 0;
    if (tree == 0 || chosenNodes + size <= static_cast<long long>(rows) - 2) {
      chosen[tree] = true;
      chosenRoots.push_back(touched.node[static_cast<std::size_t>(roots[tree])]);
      chosenNodes += size;
    } else {
      ++moreTrees.count;
      moreTrees.nodes += size;
    }
  }
  // What is not drawn, in a line each below the trees, and the key of the chosen trees' marks.
  std::vector<std::string> summaries;
  if (moreTrees.count > 0) {
    summaries.push_back("… and " +
                        counted(moreTrees.count, marked ? "more touched tree" : "more tree",
                                marked ? "more touched trees" : "more trees") +
                        " (" + counted(moreTrees.nodes, "node", "nodes") + ")");
  }
  if (options.untouchedLine) {
    if (std::string line = untouchedLine(parent, n, touched, touchedSingles, stop); !line.empty()) {
      summaries.push_back(std::move(line));
    }
  }
  stop.now();
  const std::vector<std::uint8_t> bits = marked ? itemMarks(touched, parent, marks, stop)
                                                : std::vector<std::uint8_t>(touched.node.size());
  stop.now();
  std::vector<std::uint8_t> shown;
  std::size_t chosenItems = 0;
  inPreorder(
      items,
      [&](const Visit& at) {
        if (chosen[static_cast<std::size_t>(at.tree)]) {
          ++chosenItems;
          shown.push_back(bits[static_cast<std::size_t>(at.item)]);
        }
      },
      stop);
  const std::vector<std::string> keyLines = linesOf(keyLine(marks, shown, fit.columns));
  std::vector<std::string> below =
      fittedSummaries(summaries, fit.columns, rows - 1 - std::min(keyLines.size(), rows - 1));
  below.insert(below.end(), keyLines.begin(), keyLines.end());
  const std::size_t most = rows - std::min(below.size(), rows - 1);
  // The chosen trees whole, unless they need more lines and have marks to focus on.
  const bool whole = chosenNodes <= static_cast<long long>(most) || !marked;
  const bool ownScene = whole && marked;
  const Scene chosenTrees = ownScene ? wholeTrees(parent, n, chosenRoots, stop) : Scene{};
  stop.now();
  const Scene& scene = ownScene ? chosenTrees : touched;
  const Children chosenItemsOf(chosenTrees.parent.data(), chosenTrees.size());
  const std::vector<std::uint8_t> chosenBits =
      ownScene ? itemMarks(chosenTrees, parent, marks, stop) : std::vector<std::uint8_t>{};
  stop.now();
  const ItemText coloured(scene, marks, ownScene ? chosenBits : bits, colour);
  const ItemText plain(scene, marks, ownScene ? chosenBits : bits, false);
  const SceneText drawn{scene, ownScene ? chosenItemsOf : items, coloured, plain, nullptr};
  const std::vector<bool> drawnTrees =
      ownScene ? std::vector<bool>(chosenItemsOf.roots().size(), true) : chosen;
  const std::size_t lines = whole ? static_cast<std::size_t>(chosenNodes) : chosenItems;
  if (lines <= most) {
    writeTrees(text, drawn, drawnTrees, fit, most, stop);
  } else {
    const long long leftOut = writeTrees(text, drawn, drawnTrees, fit, most - 1, stop);
    text << cutTo("… and " + counted(leftOut, "more node", "more nodes") + " of this tree",
                  fit.columns)
         << '\n';
  }
  for (const std::string& line : below) {
    text << cutTo(line, fit.columns) << '\n';
  }
}

// drawTrees without options.rows (see there). O(n).
void drawWhole(Lines& text, const int* parent, int n, const Marks& marks, bool colour,
               const DrawOptions& options) {
  const StopCheck stop(options.stopped);
  const bool focus =
      options.view == View::kFocus || (options.view == View::kAuto && n > kMostTextNodes);
  const Scene scene = focus ? focusScene(parent, n, marks, stop) : wholeScene(parent, n);
  const Children items(scene.parent.data(), scene.size(), stop);
  const std::vector<std::uint8_t> bits = itemMarks(scene, parent, marks, stop);
  const std::vector<long long> sizes = treeSizes(scene, items, stop);
  const ItemText itemText(scene, marks, bits, colour);
  const LineFit fit{static_cast<std::size_t>(std::max(options.columns, 1)), false};
  writeTrees(text, {scene, items, itemText, itemText, &sizes},
             std::vector<bool>(items.roots().size(), true), fit,
             std::numeric_limits<std::size_t>::max(), stop);
  if (scene.undrawnTrees > 0) {  // "more" only after trees that were drawn
    const bool more = scene.size() > 0;
    text << "… "
         << counted(scene.undrawnTrees, more ? "more tree" : "tree", more ? "more trees" : "trees");
    if (scene.undrawnChanged > 0) {
      text << " (" << counted(scene.undrawnNodes, "node", "nodes") << ", " << scene.undrawnChanged
           << " of them changed)\n";
    } else {
      text << (marks.changed.empty() && !marks.newLink ? " without a question ("
                                                       : " without a mark (")
           << counted(scene.undrawnNodes, "node", "nodes") << ")\n";
    }
  }
  const std::string key = keyLine(marks, bits, fit.columns);
  if (!key.empty()) {
    text << key << '\n';
  }
}

}  // namespace

std::string keyLine(const Marks& marks, const std::vector<std::uint8_t>& bits,
                    std::size_t columns) {
  std::uint8_t shown = 0;
  bool plus = false;  // a node on a walk that was not asked, so drawn with "+"
  for (std::uint8_t b : bits) {
    shown |= b;
    plus = plus || (b & (kAsked | kOnWalk)) == kOnWalk;
  }
  std::vector<std::string_view> parts;
  if ((shown & kAsked) != 0) {
    parts.emplace_back("* asked");
  }
  if (plus) {
    parts.emplace_back("+ on the walk from an asked node to its root");
  }
  if ((shown & kNewLinkChild) != 0) {
    parts.emplace_back("← new link: the link the unify made");
  }
  if ((shown & kChanged) != 0) {
    parts.emplace_back("← changed: an entry the command changed");
    if (!marks.oldLinks.empty()) {
      parts.emplace_back("was under p: its old parent");
    }
  }
  if (parts.empty()) {
    return "";
  }
  // Each part is followed by "," or, the last, by ")".
  std::string line = "(";
  std::size_t lineWidth = 1;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::size_t width = columnsOf(parts[i]) + 1;
    if (i > 0) {
      const bool fits = lineWidth + 1 + width <= columns;
      line += fits ? " " : "\n";
      lineWidth = fits ? lineWidth + 1 : 0;
    }
    line += parts[i];
    line += i + 1 == parts.size() ? ")" : ",";
    lineWidth += width;
  }
  return line;
}

void drawTrees(std::ostream& out, const int* parent, int n, const Marks& marks, bool colour,
               const DrawOptions& options) {
  Lines text(out);
  try {
    if (options.rows > 0) {
      drawWithinRows(text, parent, n, marks, colour, options);
    } else {
      drawWhole(text, parent, n, marks, colour, options);
    }
  } catch (const Stopped&) {
    // Told to stop: what is written stays, the rest is left out.
  }
}

void appendWalkLine(std::string& text, std::span<const int> path, bool colour, int columns) {
  const auto steps = static_cast<long long>(path.size()) - 1;
  constexpr long long kLongestShown = 20;
  constexpr long long kEachEnd = kLongestShown / 2;
  // The walk as words: the asked node, "→ x" for each step shown, and the count of steps; a walk
  // longer than kLongestShown shows its first and last kEachEnd steps, with "→ …" between.
  enum class Shown { kNode, kEllipsis, kNothing };
  const auto shownAt = [steps](long long step) {
    if (steps <= kLongestShown || step < kEachEnd || step > steps - kEachEnd) {
      return Shown::kNode;
    }
    return step == kEachEnd ? Shown::kEllipsis : Shown::kNothing;
  };
  const auto node = [&path](long long step) { return path[static_cast<std::size_t>(step)]; };
  const std::string_view noun = steps == 1 ? " step)" : " steps)";
  if (!colour && columns <= 0) {
    // A plain line, written straight into one buffer and appended in one piece: the lab writes
    // one for every find.
    std::array<char, 512> plain;  // 21 node words at most, and the count
    char* at = plain.data();
    const auto put = [&at](std::string_view part) { at = std::copy(part.begin(), part.end(), at); };
    for (long long step = 0; step <= steps; ++step) {
      const Shown shown = shownAt(step);
      if (shown == Shown::kNothing) {
        continue;
      }
      if (step > 0) {
        put(" → ");
      }
      if (shown == Shown::kNode) {
        at = common::writeDecimal(at, node(step));
      } else {
        put("…");
      }
    }
    put(" (");
    at = common::writeDecimal(at, steps);
    put(noun);
    text.append(plain.data(), static_cast<std::size_t>(at - plain.data()));
    return;
  }
  // A line breaks only between two words, the next line starting four columns in. A word is
  // made in `word` after a space (word[0]) and added with it, in one piece, unless the line
  // breaks before it.
  ColouredText line(colour, columns > 0, text);
  std::array<char, 32> word{' '};
  bool first = true;
  const auto add = [&](const char* end, std::string_view wordColour) {
    const std::string_view spaced(word.data(), static_cast<std::size_t>(end - word.data()));
    const std::string_view alone = spaced.substr(1);
    if (first) {
      line.add(alone, wordColour);
    } else if (columns > 0 &&
               line.width() + 1 + columnsOf(alone) > static_cast<std::size_t>(columns)) {
      line.breakLine(4);
      line.add(alone, wordColour);
    } else {
      line.add(spaced, wordColour);
    }
    first = false;
  };
  // Makes `part` the word after the space; returns its end.
  const auto wordOf = [&](std::string_view part) {
    return std::copy(part.begin(), part.end(), word.begin() + 1);
  };
  const auto nodeWord = [&](std::string_view before, long long x) {
    return common::writeDecimal(wordOf(before), x);
  };
  for (long long step = 0; step <= steps; ++step) {
    const Shown shown = shownAt(step);
    if (step == 0) {
      add(nodeWord("", node(step)), kAskedColour);
    } else if (shown == Shown::kNode) {
      add(nodeWord("→ ", node(step)), kWalkColour);
    } else if (shown == Shown::kEllipsis) {
      add(wordOf("→ …"), kWalkColour);
    }
  }
  // "(k steps)".
  char* end = nodeWord("(", steps);
  add(std::copy(noun.begin(), noun.end(), end), "");
  line.take();
}

std::string walkLine(std::span<const int> path, bool colour, int columns) {
  std::string text;
  appendWalkLine(text, path, colour, columns);
  return text;
}

std::string walkLine(const int* parent, int node, long long steps, bool colour, int columns) {
  std::vector<int> path{node};
  for (long long step = 0; step < steps; ++step) {
    path.push_back(parent[path.back()]);
  }
  return walkLine(path, colour, columns);
}

}  // namespace unionfind::drawing
