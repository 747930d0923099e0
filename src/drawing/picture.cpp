#include <algorithm>
#include <cassert>
#include <cmath>
#include <initializer_list>
#include <numeric>
#include <string>
#include <string_view>
#include <unionfind/text_chunk.hpp>

#include "common/counted.hpp"
#include "common/fixed_decimals.hpp"
#include "drawing/drawing.hpp"

namespace unionfind::drawing {

using common::counted;

namespace {

// The picture's text, written in chunks.
using Svg = TextChunk<std::size_t{64} * 1024>;

// A coordinate with at most one decimal.
std::string coordinate(double value) {
  std::string shown = common::fixedDecimals(value, 1);
  if (shown.ends_with(".0")) {
    shown.resize(shown.size() - 2);
  }
  if (shown == "-0") {
    shown = "0";
  }
  return shown;
}

int digits(long long value) {
  int count = 1;
  for (; value >= 10; value /= 10) {
    ++count;
  }
  return count;
}

// Text widths are estimated: 12 px DejaVu Sans, whose digits are 7.6 px wide, averages about
// 7.2 px a character in these labels; bold digits are 8.4 px wide.
constexpr double kCharWidth = 7.2;
constexpr double kDigitWidth = 7.7;
constexpr double kBoldDigitWidth = 8.4;
double textWidth(std::string_view text) {
  return kCharWidth * static_cast<double>(text.size());
}

// Colours for the walks, from the palette of Okabe and Ito, which colour-blind readers can
// tell apart, each with the colour of the digits on its badges: white or black, whichever
// stands out more (at least 5:1).
struct WalkColour {
  std::string_view stroke;
  std::string_view digits;
};
constexpr WalkColour kWalkColours[] = {{"#d55e00", "#000000"}, {"#0072b2", "#ffffff"},
                                       {"#009e73", "#000000"}, {"#cc79a7", "#000000"},
                                       {"#e69f00", "#000000"}, {"#56b4e9", "#000000"}};
constexpr int kWalkColourCount = static_cast<int>(std::size(kWalkColours));
// Past the colours, the walks' strokes are told apart by their pattern: walks 1 to 6 solid,
// 7 to 12 dashed, 13 to 18 dotted; from walk 19 the styles come round again, and each walk's
// badges tell it apart.
constexpr std::string_view kWalkPatterns[] = {"", " dashed", " dotted"};
constexpr int kWalkStyleCount = kWalkColourCount * static_cast<int>(std::size(kWalkPatterns));

constexpr double kMargin = 20;
constexpr double kDepthColumn = 62;  // "depth 12" at the left of each row
constexpr double kSizeStrip = 22;    // room above a shelf's roots for "size S"
constexpr double kShelfGap = 26;     // between two shelves
constexpr double kWidestShelf = 1600;
constexpr double kLabelStart = 6;  // from a node's circle to its label
constexpr double kBadgeHeight = 18;
constexpr double kBadgeGap = 3;
constexpr double kStubHeight = 22;
// Walks that share a link are drawn side by side, this far apart, as lines that share a street
// on a transit map.
constexpr double kLaneGap = 5;

constexpr double kKeySample = 34;  // room for one entry's sample
double keyEntryWidth(std::string_view meaning) {
  return kKeySample + textWidth(meaning) + 18;
}

// How far below two nodes an old link between them curves, at most: nearly half a row.
double oldLinkDip(double row) {
  return row * 0.45;
}

// A badge holds a question's number: at least a circle, wider for more digits.
double badgeWidth(int number) {
  return std::max(kBadgeHeight, kBoldDigitWidth * digits(number) + 8);
}

// One walk as the picture draws it: the items from its asked item up to where it ended.
struct WalkPath {
  int from;  // its asked item
  long long steps;
  std::vector<int> questions;  // the questions (1, 2, ...) that took this walk
  std::vector<int> items;      // from, its parent, ..., the item the walk ended at
  int style;                   // its colour and pattern, 0 to kWalkStyleCount - 1
};

// One walk's step from item `child` up to its parent, in a lane of its own.
struct Lane {
  int walk;            // index into the walks
  int child;           // item
  double childX = 0;   // where it leaves the child
  double parentX = 0;  // where it reaches the parent
  double barY = 0;     // the height of its horizontal part
};

// Everything the picture needs, measured before a line of it is written.
class Picture {
 public:
  // With an arrangement the trees go where it says, else in shelves of their own.
  Picture(const int* parent, const Marks& marks, Scene scene, std::string_view caption,
          bool showMarks, const Arrangement* arrangement = nullptr)
      : marks_(marks),
        scene_(std::move(scene)),
        items_(scene_.parent.data(), scene_.size()),
        caption_(caption),
        showMarks_(showMarks),
        bits_(itemMarks(scene_, parent, marks)) {
    int widest = 1;
    for (int v = 0; v < scene_.size(); ++v) {
      widest = std::max(widest, scene_.isStub(v) ? digits(hidden(v)) + 1 : digits(node(v)));
    }
    // Every node's number, and every stub's "+k", fits inside a circle of this radius.
    radius_ = std::max(15.0, std::ceil(kDigitWidth * widest / 2 + 4));
    tree_.resize(static_cast<std::size_t>(scene_.size()));
    inPreorder(items_, [&](const Visit& visit) {
      tree_[at(visit.item)] = visit.tree;
      if (visit.depth == 0) {
        treeSize_.push_back(0);
      }
      treeSize_.back() += scene_.isStub(visit.item) ? hidden(visit.item) : 1;
    });
    if (showMarks_) {
      collectWalks();
    }
    collectOldLinks();
    // Room for the widest bundle of lanes: between two nodes of a row, and between two rows.
    const double bundle = (widestBundle() - 1) * kLaneGap;
    slot_ = std::max(2 * radius_ + 12, bundle + 16);
    row_ = 2 * radius_ + std::max(36.0, bundle + 20);
    std::vector<double> room(static_cast<std::size_t>(scene_.size()), 0);
    for (int v = 0; v < scene_.size(); ++v) {
      // Arranged trees keep the places that their boxes were measured with, without labels.
      if (arrangement == nullptr && labelWidth(v) > 0) {
        room[at(v)] = (labelWidth(v) + kLabelStart + 8) / slot_;
      }
    }
    layout_ = layOut(items_, room);
    measureBoxes();
    if (arrangement != nullptr) {
      setArranged(*arrangement);
    } else {
      setShelves();
    }
    setLanes();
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

  // Writes the SVG document, its size scaled by `scale`. O(items + the walks' steps).
  void write(std::ostream& out, double scale) const;

 private:
  static std::size_t at(int v) { return static_cast<std::size_t>(v); }
  int node(int v) const { return scene_.node[at(v)]; }
  long long hidden(int v) const { return scene_.hidden[at(v)]; }
  bool isRoot(int v) const { return scene_.parent[at(v)] == v; }
  bool has(int v, ItemMark mark) const { return showMarks_ && (bits_[at(v)] & mark) != 0; }
  // The walk asked at item v, or null. O(1).
  const WalkPath* walkFrom(int v) const {
    return walkAt_.empty() || walkAt_[at(v)] < 0 ? nullptr : &walks_[at(walkAt_[at(v)])];
  }
  double centreX(int v) const { return treeX_[at(tree_[at(v)])] + layout_.places[at(v)].x * slot_; }
  double centreY(int v) const {
    return treeY_[at(tree_[at(v)])] + layout_.places[at(v)].row * row_;
  }

  // The walks, one for each asked item, numbered in the order first asked, with the questions
  // that asked each; and the lanes of their steps. O(the walks' steps).
  void collectWalks();
  // The old link of each changed item that has one, by item: the item of its old parent.
  void collectOldLinks();
  // The most lanes that meet at one item, coming up from its children or leaving it. O(lanes).
  int widestBundle() const;
  // Places each lane once the layout is known. O(lanes log lanes).
  void setLanes();

  // The label of item v: its questions' badges, then "find(6) = 11 (4 steps)", then "was 5"
  // for an old link. Empty when it has none.
  std::string findText(int v) const;
  std::string oldParentText(int v) const;
  double badgesWidth(int v) const;
  double labelWidth(int v) const;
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
  void setShelves();

  // Sets the trees where `arrangement` says. Needs one shelf and one left edge for each tree.
  // O(trees + shelves).
  void setArranged(const Arrangement& arrangement) {
    const std::size_t trees = items_.roots().size();
    assert(arrangement.shelfOf.size() == trees && arrangement.leftOf.size() == trees);
    const double start = kMargin + kDepthColumn;
    // The key wraps within the trees' width, so that it does not make the picture wider.
    keyLimit_ = std::min(keyLimit_, start + arrangement.width - kMargin);
    double top = topHeight();
    // Every shelf keeps room for the old links that curve below its nodes, whether this
    // picture has any or not, so that all pictures of one arrangement have one size.
    for (int rows : arrangement.shelfRows) {
      shelves_.push_back({top, rows});
      top += shelfHeight(rows) + oldLinkDip(row_) + 4;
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
  std::vector<std::string> captionLines() const;
  static constexpr double kCaptionLine = 20;
  static constexpr double kKeyLine = 34;
  double topHeight() const {
    return 12 + kCaptionLine * static_cast<double>(captionLines().size()) +
           kKeyLine * static_cast<double>(keyRows().size());
  }
  double captionWidth() const;
  // The widest row of the key.
  double keyWidth() const;
  struct KeyEntry {
    std::string_view kind;  // the sample drawn
    std::string meaning;
  };
  std::vector<KeyEntry> keyEntries() const;
  // The key's entries in rows that fit the picture's width, or the widest of them.
  std::vector<std::vector<KeyEntry>> keyRows() const;
  void writeKey(Svg& svg, double y) const;
  void writeKeySample(Svg& svg, std::string_view kind, double x, double y) const;
  // The elbow from item v's top up to the bar between the rows, then to its parent's bottom.
  std::string linkPath(int v) const;

  // The parts of the document, in the order written; each O(what it writes).
  void writeStyle(Svg& svg, double scale) const;  // the <svg> element, arrowheads and style
  void writeCaptionAndKey(Svg& svg) const;
  void writeDepths(Svg& svg) const;
  void writeLinks(Svg& svg) const;  // and the stubs and the old links
  void writeLink(Svg& svg, int v) const;
  void writeStub(Svg& svg, int v) const;
  void writeOldLink(Svg& svg, int v) const;
  void writeWalks(Svg& svg) const;
  void writeNodes(Svg& svg) const;
  void writeLabels(Svg& svg) const;  // the sizes at the roots, the find labels, the old parents

  const Marks& marks_;
  Scene scene_;
  Children items_;
  std::string caption_;
  bool showMarks_;
  std::vector<std::uint8_t> bits_;  // by item
  double radius_ = 15;
  double slot_ = 42;
  double row_ = 66;
  std::vector<WalkPath> walks_;
  std::vector<int> walkAt_;     // by item: the walk asked there, or -1 (empty without walks)
  std::vector<Lane> lanes_;     // by child item, then walk
  std::vector<int> oldParent_;  // by item: the item of its old parent, or -1 (or empty)
  Layout layout_;
  std::vector<double> boxLeft_;      // by tree: from its box's left edge to its slot 0 centre
  std::vector<double> boxWidth_;     // by tree
  std::vector<int> tree_;            // by item: its tree's index
  std::vector<long long> treeSize_;  // by tree: its nodes, those in stubs included
  std::vector<double> treeX_;        // by tree: the x of its slot 0
  std::vector<double> treeY_;        // by tree: the y of its row 0
  struct Shelf {
    double top;
    int rows;
  };
  std::vector<Shelf> shelves_;
  double width_ = 0;
  double keyLimit_ = kWidestShelf - 2 * kMargin;  // the widest row of the key
  double height_ = 0;
};

void Picture::collectWalks() {
  walkAt_.assign(at(scene_.size()), -1);
  for (std::size_t q = 0; q < marks_.walks.size(); ++q) {
    const Walk& walk = marks_.walks[q];
    const int from = scene_.itemOf(walk.from);
    if (from < 0) {
      continue;
    }
    int& index = walkAt_[at(from)];
    if (index < 0) {
      index = static_cast<int>(walks_.size());
      WalkPath path{from, walk.steps, {}, {from}, index % kWalkStyleCount};
      for (long long step = 0; step < walk.steps; ++step) {
        path.items.push_back(scene_.parent[at(path.items.back())]);
      }
      walks_.push_back(std::move(path));
    }
    walks_[at(index)].questions.push_back(static_cast<int>(q) + 1);
  }
  for (std::size_t w = 0; w < walks_.size(); ++w) {
    const std::vector<int>& items = walks_[w].items;
    for (std::size_t i = 0; i + 1 < items.size(); ++i) {
      lanes_.push_back({static_cast<int>(w), items[i]});
    }
  }
  std::sort(lanes_.begin(), lanes_.end(), [](const Lane& a, const Lane& b) {
    return a.child != b.child ? a.child < b.child : a.walk < b.walk;
  });
}

void Picture::collectOldLinks() {
  if (marks_.oldLinks.empty()) {
    return;
  }
  oldParent_.assign(at(scene_.size()), -1);
  for (const OldLink& old : marks_.oldLinks) {
    const int item = scene_.itemOf(old.node);
    const int parent = scene_.itemOf(old.parent);
    if (item >= 0 && parent >= 0) {
      oldParent_[at(item)] = parent;
    }
  }
}

int Picture::widestBundle() const {
  int widest = 1;
  std::vector<int> arriving(at(scene_.size()), 0);
  for (std::size_t i = 0; i < lanes_.size();) {
    std::size_t end = i;
    for (; end < lanes_.size() && lanes_[end].child == lanes_[i].child; ++end) {
    }
    widest = std::max(widest, static_cast<int>(end - i));
    arriving[at(scene_.parent[at(lanes_[i].child)])] += static_cast<int>(end - i);
    i = end;
  }
  for (int count : arriving) {
    widest = std::max(widest, count);
  }
  return widest;
}

void Picture::setLanes() {
  // Where each lane leaves its child: the lanes of one child side by side around its centre.
  for (std::size_t i = 0; i < lanes_.size();) {
    std::size_t end = i;
    for (; end < lanes_.size() && lanes_[end].child == lanes_[i].child; ++end) {
    }
    const double first = centreX(lanes_[i].child) - static_cast<double>(end - i - 1) * kLaneGap / 2;
    for (std::size_t k = i; k < end; ++k) {
      lanes_[k].childX = first + static_cast<double>(k - i) * kLaneGap;
    }
    i = end;
  }
  // The lanes that reach one parent, in the order of where they leave their children, reach
  // it side by side in that order. A lane that goes right has its bar above those that start
  // right of it, and one that goes left above those that start left of it: so no lane's bar
  // crosses another lane's upright part.
  std::vector<std::size_t> order(lanes_.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  const auto parentOf = [&](std::size_t i) { return scene_.parent[at(lanes_[i].child)]; };
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return parentOf(a) != parentOf(b) ? parentOf(a) < parentOf(b)
                                      : lanes_[a].childX < lanes_[b].childX;
  });
  for (std::size_t i = 0; i < order.size();) {
    std::size_t end = i;
    const int parent = parentOf(order[i]);
    for (; end < order.size() && parentOf(order[end]) == parent; ++end) {
    }
    const std::size_t count = end - i;
    const double first = centreX(parent) - static_cast<double>(count - 1) * kLaneGap / 2;
    std::vector<std::size_t> right;
    std::vector<std::size_t> left;
    for (std::size_t k = i; k < end; ++k) {
      Lane& lane = lanes_[order[k]];
      lane.parentX = first + static_cast<double>(k - i) * kLaneGap;
      if (lane.parentX > lane.childX) {
        right.push_back(order[k]);
      } else {
        left.insert(left.begin(), order[k]);  // the rightmost first
      }
    }
    const double middle = centreY(parent) + row_ / 2;
    const double band = static_cast<double>(std::max(right.size(), left.size()) - 1) * kLaneGap;
    for (const std::vector<std::size_t>* side : {&right, &left}) {
      for (std::size_t rank = 0; rank < side->size(); ++rank) {
        lanes_[(*side)[rank]].barY = middle - band / 2 + static_cast<double>(rank) * kLaneGap;
      }
    }
    i = end;
  }
}

std::string Picture::findText(int v) const {
  const WalkPath* walk = walkFrom(v);
  if (walk == nullptr) {
    return "";
  }
  return "find(" + std::to_string(node(v)) + ") = " + std::to_string(node(walk->items.back())) +
         " (" + counted(walk->steps, "step", "steps") + ")";
}

std::string Picture::oldParentText(int v) const {
  if (oldParent_.empty() || oldParent_[at(v)] < 0) {
    return "";
  }
  return "was " + std::to_string(node(oldParent_[at(v)]));
}

double Picture::badgesWidth(int v) const {
  const WalkPath* walk = walkFrom(v);
  if (walk == nullptr) {
    return 0;
  }
  double width = 0;
  for (int q : walk->questions) {
    width += badgeWidth(q) + kBadgeGap;
  }
  return width;
}

double Picture::labelWidth(int v) const {
  const std::string find = findText(v);
  const std::string old = oldParentText(v);
  if (find.empty() && old.empty()) {
    return 0;
  }
  double width = badgesWidth(v) + textWidth(find);
  if (!old.empty()) {
    width += (find.empty() ? 0 : 10) + textWidth(old);
  }
  return width;
}

void Picture::setShelves() {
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
  // Old links curve below their nodes, at most this far.
  const double oldLinkRoom = oldParent_.empty() ? 0 : oldLinkDip(row_) + 4;
  const auto endShelf = [&] {
    shelves_.push_back({top, shelfRows});
    top += kSizeStrip + 2 * radius_ + (shelfRows - 1) * row_ + oldLinkRoom + kShelfGap;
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

std::vector<std::string> Picture::captionLines() const {
  std::vector<std::string> lines = {caption_};
  if (showMarks_ && !marks_.note.empty()) {
    lines.push_back(marks_.note);
  }
  if (scene_.focus) {
    const bool walksOnly = marks_.changed.empty() && !marks_.newLink;
    lines.push_back(walksOnly ? "Focus: only the trees with a question, and in them only the "
                                "walks; +k stands for k more nodes."
                              : "Focus: only the trees with a mark, and in them only the marked "
                                "nodes and their paths to the root; +k stands for k more nodes.");
    if (scene_.undrawnChanged == 0) {
      lines.push_back("Not drawn: " + counted(scene_.undrawnTrees, "tree", "trees") +
                      (walksOnly ? " without a question, " : " without a mark, ") +
                      counted(scene_.undrawnNodes, "node", "nodes") + ".");
    } else {
      lines.push_back("Not drawn: " + counted(scene_.undrawnTrees, "tree", "trees") + ", " +
                      counted(scene_.undrawnNodes, "node", "nodes") + ", " +
                      std::to_string(scene_.undrawnChanged) +
                      " of them changed entries, for which there was no room.");
    }
    if (scene_.foldedChanged > 0) {
      lines.push_back(
          "Folded: " + counted(scene_.foldedChanged, "changed entry", "changed entries") +
          ", counted in the +k boxes with a dark border.");
    }
  }
  return lines;
}

double Picture::keyWidth() const {
  double widest = 0;
  for (const std::vector<KeyEntry>& row : keyRows()) {
    double rowWidth = 0;
    for (const KeyEntry& entry : row) {
      rowWidth += keyEntryWidth(entry.meaning);
    }
    widest = std::max(widest, rowWidth);
  }
  return widest;
}

double Picture::captionWidth() const {
  double widest = 0;
  for (const std::string& line : captionLines()) {
    widest = std::max(widest, 7.8 * static_cast<double>(line.size()));
  }
  return 2 * kMargin + widest;
}

std::vector<Picture::KeyEntry> Picture::keyEntries() const {
  std::vector<KeyEntry> entries = {
      {"root", "root"}, {"node", "node"}, {"link", "link to its parent"}};
  if (!showMarks_) {
    // For a page, which marks its frames with these: every mark it may show.
    for (KeyEntry entry : std::initializer_list<KeyEntry>{{"asked", "asked"},
                                                          {"walk", "on a walk"},
                                                          {"step", "a walk's step"},
                                                          {"new link", "new link (unify)"},
                                                          {"changed", "changed entry"},
                                                          {"old link", "the link it had"}}) {
      entries.push_back(std::move(entry));
    }
  }
  if (!walks_.empty()) {
    entries.push_back({"asked", "asked"});
    entries.push_back({"walk", "on a walk"});
    entries.push_back({"step", "a walk's step"});
    entries.push_back({"find", "walk 1 and its question"});
    const auto walks = static_cast<int>(walks_.size());
    if (walks > kWalkColourCount) {
      entries.push_back({"dashed", "walks 7 to 12"});
    }
    if (walks > 2 * kWalkColourCount) {
      entries.push_back({"dotted", "walks 13 to 18"});
    }
    if (walks > kWalkStyleCount) {
      entries.push_back({"", "from walk 19 the styles repeat: the badges tell the walks apart"});
    }
  }
  const auto anyItem = [&](ItemMark mark) {
    return std::any_of(bits_.begin(), bits_.end(),
                       [&](std::uint8_t bits) { return showMarks_ && (bits & mark) != 0; });
  };
  if (anyItem(kNewLinkChild)) {
    entries.push_back({"new link", "new link (unify)"});
  }
  if (anyItem(kChanged) || (showMarks_ && scene_.foldedChanged + scene_.undrawnChanged > 0)) {
    entries.push_back({"changed", "changed entry"});
  }
  if (showMarks_ && !oldParent_.empty()) {
    entries.push_back({"old link", "the link it had"});
  }
  if (std::find(scene_.node.begin(), scene_.node.end(), Scene::kStub) != scene_.node.end()) {
    entries.push_back({"stub", "k more nodes"});
  }
  // A page's pictures have one key whatever their trees, so that they have one size.
  if (!showMarks_ ||
      std::any_of(treeSize_.begin(), treeSize_.end(), [](long long size) { return size >= 2; })) {
    entries.push_back({"size", "nodes in the tree"});
  }
  return entries;
}

std::vector<std::vector<Picture::KeyEntry>> Picture::keyRows() const {
  std::vector<std::vector<KeyEntry>> rows(1);
  double x = 0;
  for (KeyEntry& entry : keyEntries()) {
    const double width = keyEntryWidth(entry.meaning);
    if (x > 0 && x + width > keyLimit_) {
      rows.emplace_back();
      x = 0;
    }
    rows.back().push_back(std::move(entry));
    x += width;
  }
  return rows;
}

void Picture::writeKeySample(Svg& svg, std::string_view kind, double x, double y) const {
  const std::string middle = coordinate(x + 12);
  const std::string cy = coordinate(y);
  const auto line = [&](std::string_view type, std::string_view marker) {
    svg << "<path class=\"" << type << "\" d=\"M" << coordinate(x) << ' ' << cy << " H"
        << coordinate(x + 24) << '"';
    if (!marker.empty()) {
      svg << " marker-end=\"url(#" << marker << ")\"";
    }
    svg << "/>";
  };
  if (kind == "link") {
    line("link", "arrow");
  } else if (kind == "step") {
    line("step w0", "arrow-w0");
  } else if (kind == "dashed") {
    line("step w0 dashed", "");
  } else if (kind == "dotted") {
    line("step w0 dotted", "");
  } else if (kind == "new link") {
    line("link new-link", "arrow-new");
  } else if (kind == "changed") {
    svg << "<circle class=\"node changed\" cx=\"" << middle << "\" cy=\"" << cy << "\" r=\"9\"/>";
  } else if (kind == "old link") {
    line("old-link-path", "arrow-old");
  } else if (kind == "stub") {
    svg << "<rect class=\"stub-box\" x=\"" << coordinate(x) << "\" y=\"" << coordinate(y - 9)
        << "\" width=\"24\" height=\"18\" rx=\"5\"/><text class=\"stub-count\" x=\"" << middle
        << "\" y=\"" << coordinate(y + 4) << "\">+k</text>";
  } else if (kind == "size") {
    svg << "<text class=\"size\" x=\"" << middle << "\" y=\"" << coordinate(y + 4)
        << "\">size S</text>";
  } else if (kind == "find") {
    svg << "<rect class=\"badge w0\" x=\"" << coordinate(x + 3) << "\" y=\""
        << coordinate(y - kBadgeHeight / 2) << "\" width=\"" << coordinate(kBadgeHeight)
        << "\" height=\"" << coordinate(kBadgeHeight) << "\" rx=\"" << coordinate(kBadgeHeight / 2)
        << "\"/><text class=\"badge-number w0\" x=\"" << middle << "\" y=\"" << coordinate(y + 4)
        << "\">1</text>";
  } else if (!kind.empty()) {
    const std::string_view classes = kind == "root"    ? "node root"
                                     : kind == "asked" ? "node asked w0"
                                     : kind == "walk"  ? "node walk"
                                                       : "node";
    svg << "<circle class=\"" << classes << "\" cx=\"" << middle << "\" cy=\"" << cy
        << "\" r=\"9\"/>";
  }
}

void Picture::writeKey(Svg& svg, double y) const {
  svg << "<g class=\"key\">\n";
  for (const std::vector<KeyEntry>& row : keyRows()) {
    double x = kMargin;
    for (const KeyEntry& entry : row) {
      const double text = entry.kind.empty() ? x : x + kKeySample + (entry.kind == "size" ? 20 : 0);
      writeKeySample(svg, entry.kind, x, y);
      svg << "<text class=\"key-text\" x=\"" << coordinate(text) << "\" y=\"" << coordinate(y + 4)
          << "\">" << entry.meaning << "</text>\n";
      x += keyEntryWidth(entry.meaning) + (entry.kind == "size" ? 20 : 0);
    }
    y += kKeyLine;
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
  writeStyle(svg, scale);
  writeCaptionAndKey(svg);
  writeDepths(svg);
  writeLinks(svg);
  writeWalks(svg);
  writeNodes(svg);
  writeLabels(svg);
  svg << "</svg>\n";
}

void Picture::writeStyle(Svg& svg, double scale) const {
  svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << coordinate(width_ * scale)
      << "\" height=\"" << coordinate(height_ * scale) << "\" viewBox=\"0 0 " << coordinate(width_)
      << ' ' << coordinate(height_) << "\" font-family=\"DejaVu Sans, Verdana, sans-serif\">\n"
      << "<title>" << caption_ << "</title>\n<defs>\n";
  // Arrowheads, their tips at the parent: for plain links, new links, old links, and one for
  // each walk colour.
  const auto arrow = [&](std::string_view id, std::string_view fill, int size) {
    svg << "<marker id=\"" << id << "\" viewBox=\"0 0 10 10\" refX=\"10\" refY=\"5\" markerWidth=\""
        << size << "\" markerHeight=\"" << size
        << "\" markerUnits=\"userSpaceOnUse\" orient=\"auto\"><path d=\"M0 0 L10 5 L0 10 z\" "
           "fill=\""
        << fill << "\"/></marker>\n";
  };
  arrow("arrow", "#616e7c", 10);
  arrow("arrow-new", "#1f2933", 14);
  arrow("arrow-old", "#7b8794", 8);
  for (int c = 0; c < kWalkColourCount; ++c) {
    arrow("arrow-w" + std::to_string(c), kWalkColours[c].stroke, 10);
  }
  svg << "</defs>\n<style>\n"
         "  .link { fill: none; stroke: #616e7c; stroke-width: 1.5; }\n"
         "  .link.walk { stroke: #d55e00; stroke-width: 4; }\n"
         "  .link.changed { stroke: #1f2933; stroke-width: 3; }\n"
         "  .link.new-link { stroke: #1f2933; stroke-width: 6; }\n"
         "  .step { fill: none; stroke: #d55e00; stroke-width: 3.5; }\n"
         "  .step.dashed { stroke-dasharray: 9 4; }\n"
         "  .step.dotted { stroke-dasharray: 2.5 2.5; }\n"
         "  .old-link-path { fill: none; stroke: #7b8794; stroke-width: 1.5; stroke-dasharray: 5 "
         "4; "
         "}\n"
         "  .node { fill: #ffffff; stroke: #52606d; stroke-width: 1.5; }\n"
         "  .node.root { fill: #1f3a5f; stroke: #1f3a5f; }\n"
         "  .node.walk { fill: #fff4e0; }\n"
         "  .node.root.walk { fill: #1f3a5f; }\n"
         "  .node.asked { stroke: #d55e00; stroke-width: 4; }\n"
         "  .node.asked.dashed { stroke-dasharray: 7 3; }\n"
         "  .node.asked.dotted { stroke-dasharray: 2.5 2; }\n"
         "  .node.changed { stroke: #1f2933; stroke-width: 3.5; stroke-dasharray: 4 2; }\n"
         "  .number { font-size: 12px; text-anchor: middle; fill: #1f2933; }\n"
         "  .number.root { fill: #ffffff; font-weight: bold; }\n"
         "  .stub-box { fill: #f0f4f8; stroke: #616e7c; stroke-width: 1.5; stroke-dasharray: 3 2; "
         "}\n"
         "  .stub.changed .stub-box { stroke: #1f2933; stroke-width: 3; }\n"
         "  .stub-count { font-size: 12px; text-anchor: middle; fill: #1f2933; }\n"
         "  .badge { fill: #d55e00; }\n"
         "  .badge-number { font-size: 12px; font-weight: bold; text-anchor: middle; fill: "
         "#000000; }\n"
         "  .find-text { font-size: 12px; fill: #1f2933; }\n"
         "  .old-parent { font-size: 12px; fill: #52606d; font-style: italic; }\n"
         "  .size { font-size: 12px; text-anchor: middle; fill: #1f2933; font-style: italic; }\n"
         "  .depth { font-size: 12px; fill: #52606d; }\n"
         "  .caption { font-size: 14px; fill: #1f2933; }\n"
         "  .key-text { font-size: 12px; fill: #1f2933; }\n";
  for (int c = 0; c < kWalkColourCount; ++c) {
    svg << "  .step.w" << c << ", .node.asked.w" << c << " { stroke: " << kWalkColours[c].stroke
        << "; }\n  .badge.w" << c << " { fill: " << kWalkColours[c].stroke
        << "; }\n  .badge-number.w" << c << " { fill: " << kWalkColours[c].digits << "; }\n";
  }
  svg << "</style>\n<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
}

void Picture::writeCaptionAndKey(Svg& svg) const {
  double y = 12;
  for (const std::string& line : captionLines()) {
    y += kCaptionLine;
    svg << "<text class=\"caption\" x=\"" << coordinate(kMargin) << "\" y=\"" << coordinate(y - 6)
        << "\">" << line << "</text>\n";
  }
  writeKey(svg, y + kKeyLine / 2);
}

void Picture::writeDepths(Svg& svg) const {
  svg << "<g class=\"depths\">\n";
  for (const Shelf& shelf : shelves_) {
    for (int row = 0; row < shelf.rows; ++row) {
      svg << "<text class=\"depth\" x=\"" << coordinate(kMargin) << "\" y=\""
          << coordinate(shelf.top + kSizeStrip + radius_ + row * row_ + 4) << "\">depth " << row
          << "</text>\n";
    }
  }
  svg << "</g>\n";
}

void Picture::writeLink(Svg& svg, int v) const {
  const bool newLink = has(v, kNewLinkChild);
  const bool changed = has(v, kChanged);
  svg << "<path id=\"link-" << node(v) << "\" class=\"link"
      << (newLink   ? " new-link"
          : changed ? " changed"
                    : "")
      << "\" d=\"" << linkPath(v) << "\" marker-end=\"url(#" << (newLink ? "arrow-new" : "arrow")
      << ")\"/>\n";
}

void Picture::writeStub(Svg& svg, int v) const {
  const int owner = scene_.parent[at(v)];
  const double boxWidth = 2 * radius_;
  const bool changed = !scene_.hiddenChanged.empty() && scene_.hiddenChanged[at(v)] > 0;
  svg << "<g id=\"stub-" << node(owner) << "\" class=\"stub" << (changed ? " changed" : "")
      << "\"><path class=\"link\" d=\"" << linkPath(v)
      << "\" marker-end=\"url(#arrow)\"/><rect class=\"stub-box\" x=\""
      << coordinate(centreX(v) - boxWidth / 2) << "\" y=\""
      << coordinate(centreY(v) - kStubHeight / 2) << "\" width=\"" << coordinate(boxWidth)
      << "\" height=\"" << coordinate(kStubHeight) << "\" rx=\"6\"/><text class=\"stub-count\" x=\""
      << coordinate(centreX(v)) << "\" y=\"" << coordinate(centreY(v) + 4) << "\">+" << hidden(v)
      << "</text></g>\n";
}

// A dashed curve below the two nodes, from the changed node to its old parent, and the old
// parent named beside the node.
void Picture::writeOldLink(Svg& svg, int v) const {
  const int old = oldParent_[at(v)];
  const double fromX = centreX(v);
  const double fromY = centreY(v) + radius_;
  const double toX = centreX(old);
  const double toY = centreY(old) + radius_;
  const double dip = std::min(oldLinkDip(row_), 12 + std::abs(toX - fromX) / 4);
  svg << "<g id=\"old-link-" << node(v)
      << "\" class=\"old-link\"><path class=\"old-link-path\" d=\"M" << coordinate(fromX) << ' '
      << coordinate(fromY) << " Q" << coordinate((fromX + toX) / 2) << ' '
      << coordinate(std::max(fromY, toY) + 2 * dip) << ' ' << coordinate(toX) << ' '
      << coordinate(toY) << "\" marker-end=\"url(#arrow-old)\"/><text class=\"old-parent\" x=\""
      << coordinate(centreX(v) + radius_ + kLabelStart + badgesWidth(v) +
                    (findText(v).empty() ? 0 : textWidth(findText(v)) + 10))
      << "\" y=\"" << coordinate(centreY(v) + 4) << "\">" << oldParentText(v) << "</text></g>\n";
}

void Picture::writeLinks(Svg& svg) const {
  svg << "<g class=\"links\">\n";
  // Plain links first, then the stubs, then the marked links over them: changed entries, then
  // the new link.
  const auto linksMarked = [&](std::uint8_t mark) {
    for (int v = 0; v < scene_.size(); ++v) {
      if (!isRoot(v) && !scene_.isStub(v) &&
          (showMarks_ ? bits_[at(v)] & (kChanged | kNewLinkChild) : 0) == mark) {
        writeLink(svg, v);
      }
    }
  };
  linksMarked(0);
  for (int v = 0; v < scene_.size(); ++v) {
    if (scene_.isStub(v)) {
      writeStub(svg, v);
    }
  }
  linksMarked(kChanged);
  linksMarked(kNewLinkChild);
  for (int v = 0; !oldParent_.empty() && v < scene_.size(); ++v) {
    if (oldParent_[at(v)] >= 0) {
      writeOldLink(svg, v);
    }
  }
  svg << "</g>\n";
}

// Each walk's steps, each in its lane: up from the child, along the lane's bar, up into the
// parent. Where the lanes of a node are wider than its circle, they start and end beside it.
void Picture::writeWalks(Svg& svg) const {
  if (lanes_.empty()) {
    return;
  }
  const auto edge = [&](double dx) {
    return std::sqrt(std::max(0.0, radius_ * radius_ - dx * dx));
  };
  std::vector<std::size_t> order(lanes_.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return lanes_[a].walk < lanes_[b].walk; });
  // A lane ends in an arrowhead when it is the only one that reaches its parent, and the new
  // link's arrowhead is not there.
  std::vector<int> reaching(at(scene_.size()), 0);
  for (const Lane& lane : lanes_) {
    ++reaching[at(scene_.parent[at(lane.child)])];
  }
  for (int v = 0; v < scene_.size(); ++v) {
    if (has(v, kNewLinkChild)) {
      ++reaching[at(scene_.parent[at(v)])];
    }
  }
  svg << "<g class=\"walks\">\n";
  for (std::size_t i : order) {
    const Lane& lane = lanes_[i];
    const WalkPath& walk = walks_[at(lane.walk)];
    const int parent = scene_.parent[at(lane.child)];
    const int colour = walk.style % kWalkColourCount;
    const bool arrowhead = reaching[at(parent)] == 1;
    svg << "<path class=\"step w" << colour << kWalkPatterns[walk.style / kWalkColourCount]
        << "\" data-walk=\"" << lane.walk + 1 << "\" d=\"M" << coordinate(lane.childX) << ' '
        << coordinate(centreY(lane.child) - edge(lane.childX - centreX(lane.child))) << " V"
        << coordinate(lane.barY) << " H" << coordinate(lane.parentX) << " V"
        << coordinate(centreY(parent) + edge(lane.parentX - centreX(parent))) << '"';
    if (arrowhead) {
      svg << " marker-end=\"url(#arrow-w" << colour << ")\"";
    }
    svg << "/>\n";
  }
  svg << "</g>\n";
}

void Picture::writeNodes(Svg& svg) const {
  svg << "<g class=\"nodes\">\n";
  for (int v = 0; v < scene_.size(); ++v) {
    if (scene_.isStub(v)) {
      continue;
    }
    const bool root = isRoot(v);
    const std::string x = coordinate(centreX(v));
    svg << "<circle id=\"node-" << node(v) << "\" class=\"node" << (root ? " root" : "")
        << (has(v, kOnWalk) ? " walk" : "");
    if (const WalkPath* walk = has(v, kAsked) ? walkFrom(v) : nullptr) {
      const int style = walk->style;
      svg << " asked w" << style % kWalkColourCount << kWalkPatterns[style / kWalkColourCount];
    }
    svg << (has(v, kChanged) ? " changed" : "") << "\" cx=\"" << x << "\" cy=\""
        << coordinate(centreY(v)) << "\" r=\"" << coordinate(radius_) << "\"/><text class=\"number"
        << (root ? " root" : "") << "\" x=\"" << x << "\" y=\"" << coordinate(centreY(v) + 4)
        << "\">" << node(v) << "</text>\n";
  }
  svg << "</g>\n";
}

void Picture::writeLabels(Svg& svg) const {
  svg << "<g class=\"labels\">\n";
  for (std::size_t t = 0; t < treeSize_.size(); ++t) {
    if (treeSize_[t] >= 2) {
      const int root = items_.roots()[t];
      svg << "<text class=\"size\" x=\"" << coordinate(centreX(root)) << "\" y=\""
          << coordinate(centreY(root) - radius_ - 8) << "\">" << sizeLabel(static_cast<int>(t))
          << "</text>\n";
    }
  }
  for (std::size_t index = 0; index < walks_.size(); ++index) {
    const WalkPath& walk = walks_[index];
    const int v = walk.from;
    const int colour = walk.style % kWalkColourCount;
    const double y = centreY(v);
    double x = centreX(v) + radius_ + kLabelStart;
    svg << "<g id=\"find-" << node(v) << "\" class=\"find w" << colour
        << kWalkPatterns[walk.style / kWalkColourCount] << "\" data-walk=\""
        << static_cast<long long>(index) + 1 << "\">";
    for (int q : walk.questions) {
      const double width = badgeWidth(q);
      svg << "<rect class=\"badge w" << colour << "\" x=\"" << coordinate(x) << "\" y=\""
          << coordinate(y - kBadgeHeight / 2) << "\" width=\"" << coordinate(width)
          << "\" height=\"" << coordinate(kBadgeHeight) << "\" rx=\""
          << coordinate(kBadgeHeight / 2) << "\"/><text class=\"badge-number w" << colour
          << "\" x=\"" << coordinate(x + width / 2) << "\" y=\"" << coordinate(y + 4) << "\">" << q
          << "</text>";
      x += width + kBadgeGap;
    }
    svg << "<text class=\"find-text\" x=\"" << coordinate(x + 1) << "\" y=\"" << coordinate(y + 4)
        << "\">" << findText(v) << "</text></g>\n";
  }
  svg << "</g>\n";
}

}  // namespace

std::vector<TreeBox> measureTrees(const int* parent, int n) {
  const Marks none;
  return Picture(parent, none, wholeScene(parent, n), "", false).treeBoxes();
}

void drawPicture(std::ostream& out, const int* parent, int n, const Marks& marks,
                 std::string_view caption, const DrawOptions& options) {
  // Two nodes in one row are a slot of at least 42 pixels apart and two rows at least 66, so
  // a forest of more nodes than 4096 × 4096 pixels hold in such cells cannot fit.
  constexpr double kFewestPixelsANode = 42.0 * 66.0;
  if (options.arrangement != nullptr) {
    Picture(parent, marks, wholeScene(parent, n), caption, options.showMarks, options.arrangement)
        .write(out, 1);
    return;
  }
  bool focus = options.view == View::kFocus;
  if (options.view == View::kAuto) {
    focus = n * kFewestPixelsANode > kLargestFullPicture * kLargestFullPicture;
    if (!focus) {
      const Picture whole(parent, marks, wholeScene(parent, n), caption, options.showMarks);
      if (whole.width() <= kLargestFullPicture && whole.height() <= kLargestFullPicture) {
        whole.write(out, 1);
        return;
      }
      focus = true;
    }
  }
  const Picture picture(parent, marks, sceneOf(parent, n, marks, focus), caption,
                        options.showMarks);
  // Renderers such as rsvg-convert take at most 32767 pixels a side: a larger picture, which
  // only --full makes, is shown scaled down to that, and can be zoomed into.
  constexpr double kLargestSide = 32000;
  picture.write(out, std::min(1.0, kLargestSide / std::max(picture.width(), picture.height())));
}

}  // namespace unionfind::drawing
