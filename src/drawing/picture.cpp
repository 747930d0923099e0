#include <algorithm>
#include <cassert>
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

// The picture's text, written in chunks.
using Svg = TextChunk<std::size_t{64} * 1024>;

// A coordinate with at most one decimal.
std::string coordinate(double value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1).ptr;
  std::string_view shown(text, static_cast<std::size_t>(end - text));
  if (shown.ends_with(".0")) {
    shown.remove_suffix(2);
  }
  if (shown == "-0") {
    shown = "0";
  }
  return std::string(shown);
}

int digits(long long value) {
  int count = 1;
  for (; value >= 10; value /= 10) {
    ++count;
  }
  return count;
}

// Text widths are estimated: 12 px DejaVu Sans, whose digits are 7.6 px wide, averages about
// 7.2 px a character in these labels.
constexpr double kCharWidth = 7.2;
constexpr double kDigitWidth = 7.7;
double textWidth(std::string_view text) {
  return kCharWidth * static_cast<double>(text.size());
}

// Colours for the walks, from the palette of Okabe and Ito, which colour-blind readers can
// tell apart; a walk's number says which is which where colours repeat.
constexpr std::string_view kWalkColours[] = {"#d55e00", "#0072b2", "#009e73",
                                             "#cc79a7", "#e69f00", "#56b4e9"};
constexpr int kWalkColourCount = static_cast<int>(std::size(kWalkColours));

constexpr double kMargin = 20;
constexpr double kDepthColumn = 62;  // "depth 12" at the left of each row
constexpr double kSizeStrip = 22;    // room above a shelf's roots for "size S"
constexpr double kShelfGap = 26;     // between two shelves
constexpr double kWidestShelf = 1600;
constexpr double kLabelStart = 6;  // from a node's circle to its label's badge
constexpr double kBadgeRadius = 9;
constexpr double kStubHeight = 22;

// Everything the picture needs, measured before a line of it is written.
class Picture {
 public:
  // With an arrangement the trees go where it says, else in shelves of their own.
  Picture(const Marks& marks, Scene scene, std::string_view caption,
          const Arrangement* arrangement = nullptr)
      : marks_(marks),
        scene_(std::move(scene)),
        items_(scene_.parent.data(), scene_.size()),
        caption_(caption) {
    int widest = 1;
    for (int v = 0; v < scene_.size(); ++v) {
      widest = std::max(widest, scene_.isStub(v) ? digits(hidden(v)) + 1 : digits(node(v)));
    }
    // Every node's number, and every stub's "+k", fits inside a circle of this radius.
    radius_ = std::max(15.0, std::ceil(kDigitWidth * widest / 2 + 4));
    slot_ = 2 * radius_ + 12;
    row_ = 2 * radius_ + 36;
    tree_.resize(static_cast<std::size_t>(scene_.size()));
    depth_.resize(static_cast<std::size_t>(scene_.size()));
    inPreorder(items_, [&](const Visit& visit) {
      tree_[at(visit.item)] = visit.tree;
      depth_[at(visit.item)] = visit.depth;
      if (visit.depth == 0) {
        treeSize_.push_back(0);
      }
      treeSize_.back() += scene_.isStub(visit.item) ? hidden(visit.item) : 1;
    });
    numberWalks();
    std::vector<double> room(static_cast<std::size_t>(scene_.size()), 0);
    for (int v = 0; v < scene_.size(); ++v) {
      if (walkNumber_[at(v)] > 0) {
        room[at(v)] = labelWidth(v) / slot_;
      }
    }
    layout_ = layOut(items_, room);
    measureBoxes();
    if (arrangement != nullptr) {
      setArranged(*arrangement);
    } else {
      setShelves();
    }
  }

  double width() const { return width_; }
  double height() const { return height_; }

  // Each tree's box as measureTrees gives it. O(trees).
  std::vector<TreeBox> treeBoxes() const {
    std::vector<TreeBox> boxes;
    for (std::size_t t = 0; t < boxWidth_.size(); ++t) {
      boxes.push_back({node(items_.roots()[t]), boxWidth_[t] + slot_, shelfHeight(layout_.rows[t]),
                       layout_.rows[t]});
    }
    return boxes;
  }

  // Writes the SVG document, its size scaled by `scale`.
  void write(std::ostream& out, double scale) const;

 private:
  static std::size_t at(int v) { return static_cast<std::size_t>(v); }
  int node(int v) const { return scene_.node[at(v)]; }
  long long hidden(int v) const { return scene_.hidden[at(v)]; }
  bool isRoot(int v) const { return scene_.parent[at(v)] == v; }
  double centreX(int v) const { return treeX_[at(tree_[at(v)])] + layout_.places[at(v)].x * slot_; }
  double centreY(int v) const {
    return treeY_[at(tree_[at(v)])] + layout_.places[at(v)].row * row_;
  }

  // Numbers the walks 1, 2, ... by asked node, in the order asked, and gives each item on a
  // walk the colour of the lowest-numbered walk through it. O(items).
  void numberWalks() {
    walkNumber_.assign(at(scene_.size()), 0);
    colour_.assign(at(scene_.size()), -1);
    std::vector<int> asked;
    // The walked nodes come first, in increasing order, then the stubs.
    const auto walked = std::find(scene_.node.begin(), scene_.node.end(), Scene::kStub);
    const auto itemOf = [&](int x) {
      return static_cast<int>(std::lower_bound(scene_.node.begin(), walked, x) -
                              scene_.node.begin());
    };
    if (!marks_.questions.empty()) {
      for (int x : marks_.questions) {
        asked.push_back(itemOf(x));
      }
    } else {
      for (int v = 0; v < scene_.size(); ++v) {
        if (!scene_.isStub(v) && isSet(marks_.asked, node(v))) {
          asked.push_back(v);
        }
      }
    }
    int walks = 0;
    for (int v : asked) {
      if (walkNumber_[at(v)] != 0) {
        continue;  // asked before
      }
      walkNumber_[at(v)] = ++walks;
      for (int u = v;; u = scene_.parent[at(u)]) {
        if (colour_[at(u)] >= 0) {
          break;  // from here up the walk is an earlier one's
        }
        colour_[at(u)] = (walks - 1) % kWalkColourCount;
        if (isRoot(u)) {
          break;
        }
      }
    }
    walks_ = walks;
  }

  // "find(6) = 11 (4 steps)" for the asked item v. O(1).
  std::string findLabel(int v) const {
    const int root = items_.roots()[at(tree_[at(v)])];
    return "find(" + std::to_string(node(v)) + ") = " + std::to_string(node(root)) + " (" +
           counted(depth_[at(v)], "step", "steps") + ")";
  }
  double labelWidth(int v) const {
    return kLabelStart + 2 * kBadgeRadius + 4 + textWidth(findLabel(v)) + 8;
  }
  std::string sizeLabel(int tree) const { return "size " + std::to_string(treeSize_[at(tree)]); }

  // Each tree's box: its width, and the distance from its left edge to the centre of the
  // tree's slot 0; the box holds the tree and the size label above its root. O(trees).
  void measureBoxes() {
    const std::size_t trees = items_.roots().size();
    boxLeft_.resize(trees);
    boxWidth_.resize(trees);
    for (std::size_t t = 0; t < trees; ++t) {
      const int root = items_.roots()[t];
      const double rootX = radius_ + layout_.places[at(root)].x * slot_;
      double boxLeft = 0;
      double boxRight = layout_.width[t] * slot_ + 2 * radius_;
      if (treeSize_[t] >= 2) {
        const double half = textWidth(sizeLabel(static_cast<int>(t))) / 2;
        boxLeft = std::min(boxLeft, rootX - half);
        boxRight = std::max(boxRight, rootX + half);
      }
      boxLeft_[t] = radius_ - boxLeft;
      boxWidth_[t] = boxRight - boxLeft;
    }
  }

  // The height of a shelf of `rows` rows, the gap below it included.
  double shelfHeight(int rows) const {
    return kSizeStrip + 2 * radius_ + (rows - 1) * row_ + kShelfGap;
  }

  // Sets the trees in shelves, left to right in root order, each shelf no wider than
  // kWidestShelf or than its one tree.
  void setShelves() {
    const std::size_t trees = items_.roots().size();
    const double widest =
        boxWidth_.empty() ? 0 : *std::max_element(boxWidth_.begin(), boxWidth_.end());
    const double start = kMargin + kDepthColumn;
    const double limit = std::max(kWidestShelf - start - kMargin, widest);
    treeX_.resize(trees);
    treeY_.resize(trees);
    double top = topHeight();
    double x = start;
    int shelfRows = 0;
    const auto endShelf = [&] {
      shelves_.push_back({top, shelfRows});
      top += shelfHeight(shelfRows);
      shelfRows = 0;
      x = start;
    };
    width_ = 0;
    for (std::size_t t = 0; t < trees; ++t) {
      if (x > start && x + boxWidth_[t] > start + limit) {
        endShelf();
      }
      treeX_[t] = x + boxLeft_[t];
      treeY_[t] = top + kSizeStrip + radius_;
      shelfRows = std::max(shelfRows, layout_.rows[t]);
      x += boxWidth_[t];
      width_ = std::max(width_, x + kMargin);
      x += slot_;
    }
    if (shelfRows > 0) {
      endShelf();
    }
    width_ = std::max({width_, captionWidth(), keyWidth() + 2 * kMargin});
    width_ = std::ceil(width_);
    height_ = top;
  }

  // Sets the trees where `arrangement` says. Needs one shelf and one left edge for each tree.
  // O(trees + shelves).
  void setArranged(const Arrangement& arrangement) {
    const std::size_t trees = items_.roots().size();
    assert(arrangement.shelfOf.size() == trees && arrangement.leftOf.size() == trees);
    const double start = kMargin + kDepthColumn;
    double top = topHeight();
    for (int rows : arrangement.shelfRows) {
      shelves_.push_back({top, rows});
      top += shelfHeight(rows);
    }
    treeX_.resize(trees);
    treeY_.resize(trees);
    for (std::size_t t = 0; t < trees; ++t) {
      treeX_[t] = start + arrangement.leftOf[t] + boxLeft_[t];
      treeY_[t] = shelves_[at(arrangement.shelfOf[t])].top + kSizeStrip + radius_;
    }
    width_ = std::ceil(
        std::max({start + arrangement.width + kMargin, captionWidth(), keyWidth() + 2 * kMargin}));
    height_ = top;
  }

  // The caption's lines, and the key below them.
  std::vector<std::string> captionLines() const {
    std::vector<std::string> lines = {caption_};
    if (scene_.focus) {
      lines.push_back(
          "Focus: only the trees with a question, and in them only the walks; +k stands for k "
          "more nodes.");
      lines.push_back("Not drawn: " + counted(scene_.undrawnTrees, "tree", "trees") +
                      " without a question, " + counted(scene_.undrawnNodes, "node", "nodes") +
                      ".");
    }
    return lines;
  }
  static constexpr double kCaptionLine = 20;
  static constexpr double kKeyLine = 34;
  double topHeight() const {
    return 12 + kCaptionLine * static_cast<double>(captionLines().size()) + kKeyLine;
  }
  double captionWidth() const {
    double widest = 0;
    for (const std::string& line : captionLines()) {
      widest = std::max(widest, 7.8 * static_cast<double>(line.size()));
    }
    return 2 * kMargin + widest;
  }
  struct KeyEntry {
    std::string_view kind;  // the sample drawn
    std::string_view meaning;
  };
  std::vector<KeyEntry> keyEntries() const;
  double keyWidth() const;
  void writeKey(Svg& svg, double y) const;
  // The elbow from item v's top up to the bar between the rows, then to its parent's bottom.
  std::string linkPath(int v) const;

  const Marks& marks_;
  Scene scene_;
  Children items_;
  std::string caption_;
  double radius_ = 15;
  double slot_ = 42;
  double row_ = 66;
  std::vector<int> walkNumber_;  // by item: 1, 2, ... for an asked item, else 0
  std::vector<int> colour_;      // by item: the palette index of its walk, or -1
  int walks_ = 0;
  Layout layout_;
  std::vector<double> boxLeft_;      // by tree: from its box's left edge to its slot 0 centre
  std::vector<double> boxWidth_;     // by tree
  std::vector<int> tree_;            // by item: its tree's index
  std::vector<int> depth_;           // by item
  std::vector<long long> treeSize_;  // by tree: its nodes, those in stubs included
  std::vector<double> treeX_;        // by tree: the x of its slot 0
  std::vector<double> treeY_;        // by tree: the y of its row 0
  struct Shelf {
    double top;
    int rows;
  };
  std::vector<Shelf> shelves_;
  double width_ = 0;
  double height_ = 0;
};

std::vector<Picture::KeyEntry> Picture::keyEntries() const {
  std::vector<KeyEntry> entries = {
      {"root", "root"}, {"node", "node"}, {"link", "link to its parent"}};
  if (walks_ > 0) {
    entries.push_back({"asked", "asked"});
    entries.push_back({"walk", "on a walk"});
    entries.push_back({"walk link", "a walk's step"});
    entries.push_back({"find", "walk 1 and its answer"});
  }
  if (std::find(scene_.node.begin(), scene_.node.end(), Scene::kStub) != scene_.node.end()) {
    entries.push_back({"stub", "k more nodes"});
  }
  if (std::any_of(treeSize_.begin(), treeSize_.end(), [](long long size) { return size >= 2; })) {
    entries.push_back({"size", "nodes in the tree"});
  }
  return entries;
}

constexpr double kKeySample = 34;  // room for one entry's sample
double keyEntryWidth(std::string_view meaning) {
  return kKeySample + textWidth(meaning) + 18;
}

double Picture::keyWidth() const {
  double width = 0;
  for (const KeyEntry& entry : keyEntries()) {
    width += keyEntryWidth(entry.meaning);
  }
  return width;
}

void Picture::writeKey(Svg& svg, double y) const {
  svg << "<g class=\"key\">\n";
  double x = kMargin;
  const std::string cy = coordinate(y);
  for (const KeyEntry& entry : keyEntries()) {
    const std::string middle = coordinate(x + 10);
    if (entry.kind == "link" || entry.kind == "walk link") {
      const bool walk = entry.kind == "walk link";
      svg << "<path class=\"link" << (walk ? " walk w0" : "") << "\" d=\"M" << coordinate(x) << ' '
          << coordinate(y) << " H" << coordinate(x + 24) << "\" marker-end=\"url(#arrow"
          << (walk ? "-w0" : "") << ")\"/>";
    } else if (entry.kind == "stub") {
      svg << "<rect class=\"stub-box\" x=\"" << coordinate(x) << "\" y=\"" << coordinate(y - 9)
          << "\" width=\"24\" height=\"18\" rx=\"5\"/><text class=\"stub-count\" x=\"" << middle
          << "\" y=\"" << coordinate(y + 4) << "\">+k</text>";
    } else if (entry.kind == "size") {
      svg << "<text class=\"size\" x=\"" << coordinate(x + 12) << "\" y=\"" << coordinate(y + 4)
          << "\">size S</text>";
      x += 20;
    } else if (entry.kind == "find") {
      svg << "<circle class=\"badge w0\" cx=\"" << middle << "\" cy=\"" << cy << "\" r=\""
          << coordinate(kBadgeRadius) << "\"/><text class=\"badge-number\" x=\"" << middle
          << "\" y=\"" << coordinate(y + 4) << "\">1</text>";
    } else {
      const std::string_view kind = entry.kind == "root"    ? "node root"
                                    : entry.kind == "asked" ? "node walk w0 asked"
                                    : entry.kind == "walk"  ? "node walk w0"
                                                            : "node";
      svg << "<circle class=\"" << kind << "\" cx=\"" << middle << "\" cy=\"" << cy
          << "\" r=\"9\"/>";
    }
    svg << "<text class=\"key-text\" x=\"" << coordinate(x + kKeySample) << "\" y=\""
        << coordinate(y + 4) << "\">" << entry.meaning << "</text>\n";
    x += keyEntryWidth(entry.meaning);
  }
  svg << "</g>\n";
}

std::string Picture::linkPath(int v) const {
  const int up = scene_.parent[at(v)];
  const double top = scene_.isStub(v) ? centreY(v) - kStubHeight / 2 : centreY(v) - radius_;
  const double bar = centreY(up) + row_ / 2;
  std::string path = "M";
  for (const auto& [command, value] : {std::pair{"", centreX(v)},
                                       {" ", top},
                                       {" V", bar},
                                       {" H", centreX(up)},
                                       {" V", centreY(up) + radius_}}) {
    path += command;
    path += coordinate(value);
  }
  return path;
}

void Picture::write(std::ostream& out, double scale) const {
  Svg svg(out);
  svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << coordinate(width_ * scale)
      << "\" height=\"" << coordinate(height_ * scale) << "\" viewBox=\"0 0 " << coordinate(width_)
      << ' ' << coordinate(height_) << "\" font-family=\"DejaVu Sans, Verdana, sans-serif\">\n"
      << "<title>" << caption_ << "</title>\n<defs>\n";
  // Arrowheads, one for plain links and one for each walk colour, their tips at the parent.
  const auto arrow = [&](std::string_view id, std::string_view fill) {
    svg << "<marker id=\"" << id
        << "\" viewBox=\"0 0 10 10\" refX=\"10\" refY=\"5\" markerWidth=\"10\" markerHeight=\"10\" "
           "markerUnits=\"userSpaceOnUse\" orient=\"auto\"><path d=\"M0 0 L10 5 L0 10 z\" fill=\""
        << fill << "\"/></marker>\n";
  };
  arrow("arrow", "#616e7c");
  for (int c = 0; c < kWalkColourCount; ++c) {
    arrow("arrow-w" + std::to_string(c), kWalkColours[c]);
  }
  svg << "</defs>\n<style>\n"
         "  .link { fill: none; stroke: #616e7c; stroke-width: 1.5; }\n"
         "  .link.walk { stroke: #d55e00; stroke-width: 4; }\n"
         "  .node { fill: #ffffff; stroke: #52606d; stroke-width: 1.5; }\n"
         "  .node.root { fill: #1f3a5f; stroke: #1f3a5f; }\n"
         "  .node.walk { fill: #fff4e0; stroke: #d55e00; stroke-width: 4; }\n"
         "  .node.root.walk { fill: #1f3a5f; }\n"
         "  .node.asked { stroke-dasharray: 5 3; stroke-width: 5; }\n"
         "  .number { font-size: 12px; text-anchor: middle; fill: #1f2933; }\n"
         "  .number.root { fill: #ffffff; font-weight: bold; }\n"
         "  .stub-box { fill: #f0f4f8; stroke: #616e7c; stroke-width: 1.5; stroke-dasharray: 3 2; "
         "}\n"
         "  .stub-count { font-size: 12px; text-anchor: middle; fill: #1f2933; }\n"
         "  .badge-number { font-size: 11px; font-weight: bold; text-anchor: middle; fill: "
         "#ffffff; }\n"
         "  .find-text { font-size: 12px; fill: #1f2933; }\n"
         "  .size { font-size: 12px; text-anchor: middle; fill: #1f2933; font-style: italic; }\n"
         "  .depth { font-size: 12px; fill: #52606d; }\n"
         "  .caption { font-size: 14px; fill: #1f2933; }\n"
         "  .key-text { font-size: 12px; fill: #1f2933; }\n";
  for (int c = 0; c < kWalkColourCount; ++c) {
    svg << "  .walk.w" << c << " { stroke: " << kWalkColours[c] << "; }\n  .badge.w" << c
        << " { fill: " << kWalkColours[c] << "; }\n";
  }
  svg << "</style>\n<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  double y = 12;
  for (const std::string& line : captionLines()) {
    y += kCaptionLine;
    svg << "<text class=\"caption\" x=\"" << coordinate(kMargin) << "\" y=\"" << coordinate(y - 6)
        << "\">" << line << "</text>\n";
  }
  writeKey(svg, y + kKeyLine / 2);

  svg << "<g class=\"depths\">\n";
  for (const Shelf& shelf : shelves_) {
    for (int row = 0; row < shelf.rows; ++row) {
      svg << "<text class=\"depth\" x=\"" << coordinate(kMargin) << "\" y=\""
          << coordinate(shelf.top + kSizeStrip + radius_ + row * row_ + 4) << "\">depth " << row
          << "</text>\n";
    }
  }
  svg << "</g>\n<g class=\"links\">\n";
  const auto writeLink = [&](int v) {
    const int c = colour_[at(v)];
    svg << "<path id=\"link-" << node(v) << "\" class=\"link";
    if (c >= 0) {
      svg << " walk w" << c;
    }
    svg << "\" d=\"" << linkPath(v) << "\" marker-end=\"url(#arrow";
    if (c >= 0) {
      svg << "-w" << c;
    }
    svg << ")\"/>\n";
  };
  // A walk goes on from every item on it but its root, so the link to the parent is on it.
  for (int v = 0; v < scene_.size(); ++v) {
    if (!isRoot(v) && !scene_.isStub(v) && colour_[at(v)] < 0) {
      writeLink(v);
    }
  }
  for (int v = 0; v < scene_.size(); ++v) {
    if (scene_.isStub(v)) {
      const int owner = scene_.parent[at(v)];
      const double boxWidth = 2 * radius_;
      svg << "<g id=\"stub-" << node(owner) << "\" class=\"stub\"><path class=\"link\" d=\""
          << linkPath(v) << "\" marker-end=\"url(#arrow)\"/><rect class=\"stub-box\" x=\""
          << coordinate(centreX(v) - boxWidth / 2) << "\" y=\""
          << coordinate(centreY(v) - kStubHeight / 2) << "\" width=\"" << coordinate(boxWidth)
          << "\" height=\"" << coordinate(kStubHeight)
          << "\" rx=\"6\"/><text class=\"stub-count\" x=\"" << coordinate(centreX(v)) << "\" y=\""
          << coordinate(centreY(v) + 4) << "\">+" << hidden(v) << "</text></g>\n";
    }
  }
  for (int v = 0; v < scene_.size(); ++v) {
    if (!isRoot(v) && !scene_.isStub(v) && colour_[at(v)] >= 0) {
      writeLink(v);
    }
  }
  svg << "</g>\n<g class=\"nodes\">\n";
  for (int v = 0; v < scene_.size(); ++v) {
    if (scene_.isStub(v)) {
      continue;
    }
    const bool root = isRoot(v);
    const std::string x = coordinate(centreX(v));
    svg << "<circle id=\"node-" << node(v) << "\" class=\"node" << (root ? " root" : "");
    if (colour_[at(v)] >= 0) {
      svg << " walk w" << colour_[at(v)];
    }
    svg << (walkNumber_[at(v)] > 0 ? " asked" : "") << "\" cx=\"" << x << "\" cy=\""
        << coordinate(centreY(v)) << "\" r=\"" << coordinate(radius_) << "\"/><text class=\"number"
        << (root ? " root" : "") << "\" x=\"" << x << "\" y=\"" << coordinate(centreY(v) + 4)
        << "\">" << node(v) << "</text>\n";
  }
  svg << "</g>\n<g class=\"labels\">\n";
  for (std::size_t t = 0; t < treeSize_.size(); ++t) {
    if (treeSize_[t] >= 2) {
      const int root = items_.roots()[t];
      svg << "<text class=\"size\" x=\"" << coordinate(centreX(root)) << "\" y=\""
          << coordinate(centreY(root) - radius_ - 8) << "\">" << sizeLabel(static_cast<int>(t))
          << "</text>\n";
    }
  }
  for (int v = 0; v < scene_.size(); ++v) {
    if (walkNumber_[at(v)] == 0) {
      continue;
    }
    const double badgeX = centreX(v) + radius_ + kLabelStart + kBadgeRadius;
    const std::string cy = coordinate(centreY(v));
    const int own = (walkNumber_[at(v)] - 1) % kWalkColourCount;  // this walk's own colour
    svg << "<g id=\"find-" << node(v) << "\" class=\"find w" << own << "\"><circle class=\"badge w"
        << own << "\" cx=\"" << coordinate(badgeX) << "\" cy=\"" << cy << "\" r=\""
        << coordinate(kBadgeRadius) << "\"/><text class=\"badge-number\" x=\"" << coordinate(badgeX)
        << "\" y=\"" << coordinate(centreY(v) + 4) << "\">" << walkNumber_[at(v)]
        << "</text><text class=\"find-text\" x=\"" << coordinate(badgeX + kBadgeRadius + 4)
        << "\" y=\"" << coordinate(centreY(v) + 4) << "\">" << findLabel(v) << "</text></g>\n";
  }
  svg << "</g>\n</svg>\n";
}

}  // namespace

std::vector<TreeBox> measureTrees(const int* parent, int n) {
  const Marks none;
  return Picture(none, wholeScene(parent, n), "").treeBoxes();
}

void drawPicture(std::ostream& out, const int* parent, int n, const Marks& marks,
                 std::string_view caption, const DrawOptions& options) {
  // Two nodes in one row are a slot of at least 42 pixels apart and two rows at least 66, so
  // a forest of more nodes than 4096 × 4096 pixels hold in such cells cannot fit.
  constexpr double kFewestPixelsANode = 42.0 * 66.0;
  const Marks none;
  const Marks& shown = options.showMarks ? marks : none;
  if (options.arrangement != nullptr) {
    Picture(shown, wholeScene(parent, n), caption, options.arrangement).write(out, 1);
    return;
  }
  bool focus = options.view == View::kFocus;
  if (options.view == View::kAuto) {
    focus = n * kFewestPixelsANode > kLargestFullPicture * kLargestFullPicture;
    if (!focus) {
      const Picture whole(shown, wholeScene(parent, n), caption);
      if (whole.width() <= kLargestFullPicture && whole.height() <= kLargestFullPicture) {
        whole.write(out, 1);
        return;
      }
      focus = true;
    }
  }
  const Picture picture(shown, sceneOf(parent, n, marks, focus), caption);
  // Renderers such as rsvg-convert take at most 32767 pixels a side: a larger picture, which
  // only --full makes, is shown scaled down to that, and can be zoomed into.
  constexpr double kLargestSide = 32000;
  picture.write(out, std::min(1.0, kLargestSide / std::max(picture.width(), picture.height())));
}

}  // namespace unionfind::drawing
