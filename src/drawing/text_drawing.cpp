#include <algorithm>
#include <array>
#include <charconv>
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

// The columns that `text` takes at a terminal: one a code point.
std::size_t columnsOf(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
  }));
}

// Text in runs of colour, and its width: each run starts with its colour and ends with
// kNoColour, and the text between two runs of the same colour stays in one run.
class ColouredText {
 public:
  // Keeps the width only when `measured` is set.
  explicit ColouredText(bool colour, bool measured = true) : colour_(colour), measured_(measured) {}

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
    return std::move(text_);
  }

 private:
  bool colour_;
  bool measured_;
  std::string text_;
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
std::vector<long long> treeSizes(const Scene& scene, const Children& items) {
  std::vector<long long> size(static_cast<std::size_t>(scene.size()), 0);
  int root = -1;
  inPreorder(items, [&](const Visit& at) {
    if (at.depth == 0) {
      root = at.item;
    }
    size[static_cast<std::size_t>(root)] +=
        scene.isStub(at.item) ? scene.hidden[static_cast<std::size_t>(at.item)] : 1;
  });
  return size;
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
  const bool focus =
      options.view == View::kFocus || (options.view == View::kAuto && n > kMostTextNodes);
  const Scene scene = sceneOf(parent, n, marks, focus);
  const Children items(scene.parent.data(), scene.size());
  const std::vector<std::uint8_t> bits = itemMarks(scene, parent, marks);
  const std::vector<long long> sizes = treeSizes(scene, items);
  const ItemText itemText(scene, marks, bits, colour);
  const auto columns = static_cast<std::size_t>(std::max(options.columns, 1));
  Lines text(out);
  std::vector<bool> lastAt;  // lastAt[d]: the item on the current path at depth d is a last child
  inPreorder(items, [&](const Visit& at) {
    lastAt.resize(static_cast<std::size_t>(at.depth) + 1);
    lastAt[static_cast<std::size_t>(at.depth)] = at.lastChild;
    std::size_t width = 0;
    const std::string item =
        itemText.of(at.item, at.depth == 0, sizes[static_cast<std::size_t>(at.item)], width);
    // The branches take four columns a level; where they would leave no room for the item,
    // the line starts with its depth instead.
    if (at.depth > 0 && 4 * static_cast<std::size_t>(at.depth) + width > columns) {
      text << "[depth " << at.depth << "] ";
    } else {
      for (int d = 1; d < at.depth; ++d) {
        text << (lastAt[static_cast<std::size_t>(d)] ? "    " : "│   ");
      }
    }
    if (at.depth > 0) {
      text << (at.lastChild ? "└── " : "├── ");
    }
    text << item << '\n';
  });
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
  const std::string key = keyLine(marks, bits, columns);
  if (!key.empty()) {
    text << key << '\n';
  }
}

std::string walkLine(std::span<const int> path, bool colour, int columns) {
  const auto steps = static_cast<long long>(path.size()) - 1;
  constexpr long long kLongestShown = 20;
  constexpr long long kEachEnd = kLongestShown / 2;
  // The walk as words: the asked node, "→ x" for each step shown, and the count of steps. A
  // line breaks only between two words, the next line starting four columns in.
  ColouredText line(colour, columns > 0);
  bool first = true;
  const auto add = [&](std::string_view word, std::string_view wordColour) {
    if (!first) {
      if (columns > 0 && line.width() + 1 + columnsOf(word) > static_cast<std::size_t>(columns)) {
        line.breakLine(4);
      } else {
        line.add(" ", wordColour);
      }
    }
    first = false;
    line.add(word, wordColour);
  };
  // A node's word, made without a string of its own: the lab writes a walk for every find.
  std::array<char, 32> word{};
  const auto nodeWord = [&](std::string_view before, int x) {
    char* end = std::copy(before.begin(), before.end(), word.begin());
    end = std::to_chars(end, word.end(), x).ptr;
    return std::string_view(word.data(), static_cast<std::size_t>(end - word.data()));
  };
  for (long long step = 0;; ++step) {
    const int x = path[static_cast<std::size_t>(step)];
    if (step == 0) {
      add(nodeWord("", x), kAskedColour);
    } else if (steps <= kLongestShown || step < kEachEnd || step > steps - kEachEnd) {
      add(nodeWord("→ ", x), kWalkColour);
    } else if (step == kEachEnd) {
      add("→ …", kWalkColour);
    }
    if (step == steps) {
      break;
    }
  }
  std::string count = "(";
  count += counted(steps, "step", "steps");
  count += ')';
  add(count, "");
  return line.take();
}

std::string walkLine(const int* parent, int node, long long steps, bool colour, int columns) {
  std::vector<int> path{node};
  for (long long step = 0; step < steps; ++step) {
    path.push_back(parent[path.back()]);
  }
  return walkLine(path, colour, columns);
}

}  // namespace unionfind::drawing
