// The SVG picture: walks that can each be followed whole, their colours, badges and labels,
// and text that is large enough and stands out from what lies under it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "drawing/drawing.hpp"
#include "forests.hpp"

namespace unionfind::drawing {
namespace {

std::string pictureOf(const std::vector<int>& parents, const Marks& marks,
                      const DrawOptions& options = {}) {
  std::ostringstream svg;
  drawPicture(svg, parents.data(), static_cast<int>(parents.size()), marks, "a picture", options);
  return svg.str();
}

// One element of a picture: its tag, its attributes and, for a text, what it says.
struct Element {
  std::string tag;
  std::map<std::string, std::string> attributes;
  std::string text;

  std::string operator[](const std::string& name) const {
    const auto found = attributes.find(name);
    return found == attributes.end() ? "" : found->second;
  }
  double number(const std::string& name) const { return std::stod((*this)[name]); }
  std::set<std::string> classes() const {
    std::istringstream words((*this)["class"]);
    return {std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
  }
};

// Every element of `svg` whose tag `tag` matches (a name, or names as "circle|path"), in
// document order.
std::vector<Element> elementsOf(const std::string& svg, const std::string& tag) {
  std::vector<Element> found;
  const std::regex element("<(" + tag + ")((?: [a-z-]+=\"[^\"]*\")*)/?>([^<]*)");
  static const std::regex attribute("([a-z-]+)=\"([^\"]*)\"");
  for (std::sregex_iterator it(svg.begin(), svg.end(), element), end; it != end; ++it) {
    Element e{(*it)[1], {}, (*it)[3]};
    const std::string attributes = (*it)[2];
    for (std::sregex_iterator a(attributes.begin(), attributes.end(), attribute), none; a != none;
         ++a) {
      e.attributes[(*a)[1]] = (*a)[2];
    }
    found.push_back(std::move(e));
  }
  return found;
}

// Walks of the kind the viewer marks: each from an asked node up to its root.
std::vector<Walk> walksToTheRoot(const std::vector<int>& parents, const std::vector<int>& asked) {
  std::vector<Walk> walks;
  for (int x : asked) {
    long long depth = 0;
    for (int y = x; parents[y] != y; y = parents[y]) {
      ++depth;
    }
    walks.push_back({x, depth});
  }
  return walks;
}

// A walk's step as drawn: "M x y V y1 H x2 V y3", three straight pieces, or from a wrapped
// node's later band "M x y V y1 H trunk V y2 H x2 V y3", five.
struct Segment {
  double x1, y1, x2, y2;
};
std::vector<Segment> segmentsOf(const std::string& path) {
  static const std::regex elbow(
      "M([0-9.-]+) ([0-9.-]+) V([0-9.-]+)(?: H([0-9.-]+) V([0-9.-]+))? H([0-9.-]+) V([0-9.-]+)");
  std::smatch m;
  EXPECT_TRUE(std::regex_match(path, m, elbow)) << path;
  if (m.empty()) {
    return {};
  }
  const double x = std::stod(m[1]), y = std::stod(m[2]), bar = std::stod(m[3]),
               x2 = std::stod(m[6]), y2 = std::stod(m[7]);
  if (!m[4].matched) {
    return {{x, y, x, bar}, {x, bar, x2, bar}, {x2, bar, x2, y2}};
  }
  const double trunk = std::stod(m[4]), top = std::stod(m[5]);
  return {{x, y, x, bar},
          {x, bar, trunk, bar},
          {trunk, bar, trunk, top},
          {trunk, top, x2, top},
          {x2, top, x2, y2}};
}

double distance(double px, double py, const Segment& s) {
  const double dx = s.x2 - s.x1;
  const double dy = s.y2 - s.y1;
  const double length = dx * dx + dy * dy;
  const double t =
      length == 0 ? 0 : std::clamp(((px - s.x1) * dx + (py - s.y1) * dy) / length, 0.0, 1.0);
  return std::hypot(px - (s.x1 + t * dx), py - (s.y1 + t * dy));
}

// After the caption and the key, the picture's elements stand in groups, in the order drawn:
// the depths, the links, the walks' steps (only where there are walks), the nodes, the labels.
TEST(Picture, DrawsItsGroupsInOrderWithTheWalksOnlyWhereThereAreSome) {
  const std::vector<int> parents = {0, 0, 1, 3};
  struct Case {
    const char* name;
    std::vector<int> asked;
    std::string groups;
  } cases[] = {
      {"no question", {}, "key depths links nodes labels"},
      {"a question", {2}, "key depths links walks nodes labels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string svg = pictureOf(parents, {walksToTheRoot(parents, c.asked)});
    std::string groups;
    for (const Element& group : elementsOf(svg, "g")) {
      if (!group["class"].empty() && group["id"].empty()) {
        if (!groups.empty()) {
          groups += ' ';
        }
        groups += group["class"];
      }
    }
    EXPECT_EQ(groups, c.groups);
  }
}

// Where walks share links, each is drawn whole in its own lane: along every walk's steps, no
// point outside the circles lies under another walk's stroke.
TEST(Picture, DrawsEveryWalkWholeWhereWalksShareLinks) {
  std::mt19937 random(3);
  struct Case {
    const char* name;
    int n;
    ForestKind kind;
    int questions;
  } cases[] = {
      {"a 20-node run with 10 questions", 20, ForestKind::kRandomLinks, 10},
      {"a 200-node run with 30 questions", 200, ForestKind::kRandomLinks, 30},
      {"union by size, 60 nodes and 25 questions", 60, ForestKind::kUnionBySize, 25},
      {"any shape, 80 nodes and 12 questions", 80, ForestKind::kAnyShape, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<int> parents = randomForest(random, c.n, c.kind);
    std::vector<int> asked;
    for (int q = 0; q < c.questions; ++q) {
      asked.push_back(static_cast<int>(random() % static_cast<unsigned>(c.n)));
    }
    const std::string svg = pictureOf(parents, {walksToTheRoot(parents, asked)});
    std::vector<std::pair<int, Segment>> strokes;  // by walk
    for (const Element& step : elementsOf(svg, "path")) {
      if (!step["data-walk"].empty()) {  // not the key's sample
        for (const Segment& s : segmentsOf(step["d"])) {
          strokes.emplace_back(std::stoi(step["data-walk"]), s);
        }
      }
    }
    ASSERT_FALSE(strokes.empty());
    std::smatch width;
    ASSERT_TRUE(
        std::regex_search(svg, width, std::regex("\\.step \\{[^}]*stroke-width: ([0-9.]+)")));
    const double stroke = std::stod(width[1]);
    std::vector<Element> circles = elementsOf(svg, "circle");
    std::erase_if(circles, [](const Element& e) { return e["id"].empty(); });  // the key's
    int overlaps = 0;
    for (const auto& [walk, s] : strokes) {
      const double length = std::hypot(s.x2 - s.x1, s.y2 - s.y1);
      for (double t = 0; t <= length; t += 1) {
        const double px = s.x1 + (length == 0 ? 0 : t / length) * (s.x2 - s.x1);
        const double py = s.y1 + (length == 0 ? 0 : t / length) * (s.y2 - s.y1);
        const bool inCircle = std::any_of(circles.begin(), circles.end(), [&](const Element& e) {
          return std::hypot(px - e.number("cx"), py - e.number("cy")) <= e.number("r");
        });
        if (inCircle) {
          continue;
        }
        for (const auto& [other, o] : strokes) {
          if (other != walk && distance(px, py, o) < stroke) {
            ++overlaps;
          }
        }
      }
    }
    EXPECT_EQ(overlaps, 0);
  }
}

// The asked node's ring, its walk's strokes and its badges are of one colour and pattern;
// walks are told apart by colour, then by pattern past the six colours, and the key says so.
TEST(Picture, GivesEachWalkOneStyleForItsRingStepsAndBadges) {
  // A star: 25 leaves under root 25, each asked, and a chain of three asked at its foot.
  std::vector<int> parents(29, 25);
  parents[26] = 27;
  parents[27] = 28;
  parents[28] = 25;
  std::vector<int> asked(25);
  std::iota(asked.begin(), asked.end(), 0);
  asked.push_back(26);
  const std::string svg = pictureOf(parents, {walksToTheRoot(parents, asked)});
  std::map<std::string, std::set<std::string>> styleOfWalk;  // by walk: the styles of its parts
  const auto styleOf = [](const Element& e) {
    std::string style;
    for (const std::string& c : e.classes()) {
      const bool colour = c.size() == 2 && c[0] == 'w' && std::isdigit(c[1]) != 0;
      if (colour || c == "dashed" || c == "dotted") {
        style += c + " ";
      }
    }
    return style;
  };
  std::map<std::string, std::string> walkAt;  // by asked node
  for (const Element& g : elementsOf(svg, "g")) {
    if (g.classes().contains("find")) {
      walkAt[g["id"].substr(5)] = g["data-walk"];
      styleOfWalk[g["data-walk"]].insert(styleOf(g));
    }
  }
  ASSERT_EQ(walkAt.size(), 26U);
  for (const Element& step : elementsOf(svg, "path")) {
    if (!step["data-walk"].empty()) {
      styleOfWalk[step["data-walk"]].insert(styleOf(step));
    }
  }
  for (const Element& circle : elementsOf(svg, "circle")) {
    if (circle.classes().contains("asked") && !circle["id"].empty()) {
      styleOfWalk[walkAt[circle["id"].substr(5)]].insert(styleOf(circle));
    }
  }
  std::map<std::string, std::string> styles;  // walk → its one style
  for (const auto& [walk, seen] : styleOfWalk) {
    EXPECT_EQ(seen.size(), 1U) << "walk " << walk;
    styles[walk] = *seen.begin();
  }
  for (int a = 1; a <= 18; ++a) {
    for (int b = a + 1; b <= 18; ++b) {
      EXPECT_NE(styles[std::to_string(a)], styles[std::to_string(b)]) << a << " and " << b;
    }
  }
  EXPECT_EQ(styles["19"], styles["1"]);
  for (const char* key : {">walks 7 to 12<", ">walks 13 to 18<",
                          ">from walk 19 the styles repeat: the badges tell the walks apart<"}) {
    EXPECT_NE(svg.find(key), std::string::npos) << key;
  }
  EXPECT_EQ(pictureOf(parents, {walksToTheRoot(parents, {0, 1})}).find(">walks 7 to 12<"),
            std::string::npos);
}

// The relative luminance of "#rrggbb", and the contrast of two colours, as WCAG 2 defines them.
double luminance(const std::string& colour) {
  const auto channel = [&](std::size_t at) {
    const double c = std::stoi(colour.substr(at, 2), nullptr, 16) / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(1) + 0.7152 * channel(3) + 0.0722 * channel(5);
}
double contrast(const std::string& a, const std::string& b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The picture's own style sheet, applied to an element's classes: each rule whose selector is
// classes only, all of them the element's, in order.
std::map<std::string, std::string> styleOf(const std::string& svg, const Element& element) {
  std::map<std::string, std::string> style;
  const std::string sheet =
      svg.substr(svg.find("<style>"), svg.find("</style>") - svg.find("<style>"));
  static const std::regex rule("\\n  ([^{\\n]+) \\{ ([^}]*)\\}");
  static const std::regex declaration("([a-z-]+): ([^;]+);");
  const std::set<std::string> classes = element.classes();
  for (std::sregex_iterator it(sheet.begin(), sheet.end(), rule), end; it != end; ++it) {
    bool applies = false;
    std::istringstream selectors((*it)[1].str() + ",");
    for (std::string selector; std::getline(selectors >> std::ws, selector, ',');) {
      if (selector.find(' ') != std::string::npos) {
        continue;
      }
      std::istringstream names(selector.substr(1));
      bool all = true;
      for (std::string name; std::getline(names, name, '.');) {
        all = all && classes.contains(name);
      }
      applies = applies || all;
    }
    if (applies) {
      const std::string body = (*it)[2];
      for (std::sregex_iterator d(body.begin(), body.end(), declaration), none; d != none; ++d) {
        style[(*d)[1]] = (*d)[2];
      }
    }
  }
  return style;
}

// Every text is at least 12 px and stands out at least 4.5:1 from what lies under it: a node's
// number from its circle, a badge's number from its badge, a stub's count from its box, and
// every other text from the white page.
TEST(Picture, WritesEveryTextLargeAndClear) {
  // Marks of every kind: seven walks (one asked twice), a new link, changed entries with and
  // without old links, in a picture and in a focus with stubs.
  std::vector<int> parents = {0, 0, 0, 1, 1, 2, 2, 3, 4, 5, 6, 7, 8, 9, 14, 14};
  Marks marks{walksToTheRoot(parents, {3, 7, 11, 12, 13, 10, 9, 3})};
  marks.newLink = NewLink{14, 0, 2, 14};
  marks.changed = {4, 8};
  marks.oldLinks = {{8, 12}};
  for (const View view : {View::kAuto, View::kFocus}) {
    const std::string svg = pictureOf(parents, marks, {.view = view});
    const std::vector<Element> circles = elementsOf(svg, "circle");
    const std::vector<Element> rects = elementsOf(svg, "rect");
    const auto under = [&](const Element& text) -> std::string {
      const double x = text.number("x");
      const double y = text.number("y") - 4;
      const std::set<std::string> classes = text.classes();
      if (classes.contains("number")) {
        for (const Element& c : circles) {
          if (std::hypot(c.number("cx") - x, c.number("cy") - y) < 1) {
            return styleOf(svg, c)["fill"];
          }
        }
      }
      if (classes.contains("badge-number") || classes.contains("stub-count")) {
        for (const Element& r : rects) {
          if (!r["x"].empty() && r.number("x") <= x && x <= r.number("x") + r.number("width") &&
              r.number("y") <= y && y <= r.number("y") + r.number("height")) {
            return styleOf(svg, r)["fill"];
          }
        }
      }
      return "#ffffff";
    };
    int texts = 0;
    for (const Element& text : elementsOf(svg, "text")) {
      const std::map<std::string, std::string> style = styleOf(svg, text);
      ASSERT_TRUE(style.contains("font-size")) << text["class"];
      EXPECT_GE(std::stod(style.at("font-size")), 12) << text["class"] << ": " << text.text;
      const std::string background = under(text);
      ASSERT_FALSE(background.empty()) << text["class"];
      EXPECT_GE(contrast(style.at("fill"), background), 4.5)
          << text["class"] << " \"" << text.text << "\": " << style.at("fill") << " on "
          << background;
      ++texts;
    }
    EXPECT_GT(texts, 40);
  }
}

// Each sample in the key looks as what it explains looks in the picture: the same element,
// under the same style for what tells it apart.
TEST(Picture, DrawsEachKeySampleAsWhatItExplains) {
  using Pick = bool (*)(const Element&);
  struct Case {
    std::string meaning;
    Pick drawn;  // an element of the picture that the entry explains
    std::vector<std::string> properties;
  };
  const std::vector<Case> cases = {
      {"root",
       [](const Element& e) { return e.tag == "circle" && e.classes().contains("root"); },
       {"fill", "stroke"}},
      {"node",
       [](const Element& e) { return e.classes() == std::set<std::string>{"node"}; },
       {"fill", "stroke", "stroke-width"}},
      {"link to its parent",
       [](const Element& e) { return e["class"] == "link"; },
       {"stroke", "stroke-width", "marker-end"}},
      {"asked",
       [](const Element& e) { return e.classes().contains("asked") && e.classes().contains("w0"); },
       {"stroke", "stroke-width", "stroke-dasharray"}},
      {"on a walk", [](const Element& e) { return e["class"] == "node walk"; }, {"fill"}},
      {"a walk's step",
       [](const Element& e) { return e["data-walk"] == "1" && e.tag == "path"; },
       {"stroke", "stroke-width", "stroke-dasharray"}},
      {"walks 7 to 12",
       [](const Element& e) { return e["data-walk"] == "7" && e.tag == "path"; },
       {"stroke", "stroke-dasharray"}},
      {"walks 13 to 18",
       [](const Element& e) { return e["data-walk"] == "13" && e.tag == "path"; },
       {"stroke", "stroke-dasharray"}},
      {"new link (unify)",
       [](const Element& e) { return e.classes().contains("new-link"); },
       {"stroke", "stroke-width", "marker-end"}},
      {"changed entry",
       [](const Element& e) { return e.tag == "circle" && e.classes().contains("changed"); },
       {"stroke", "stroke-width", "stroke-dasharray"}},
      {"the link it had",
       [](const Element& e) { return e["class"] == "old-link-path"; },
       {"stroke", "stroke-dasharray", "marker-end"}},
      {"k more nodes",
       [](const Element& e) { return e["class"] == "stub-box"; },
       {"fill", "stroke", "stroke-dasharray"}},
      {"nodes in the tree",
       [](const Element& e) { return e["class"] == "size"; },
       {"fill", "font-style"}},
      {"walk 1 and its question",
       [](const Element& e) { return e["class"] == "badge w0"; },
       {"fill"}},
  };
  // A star of 20 asked leaves, one of them below a node that is not asked, and a tree of three
  // linked to its root, a new link, with a changed entry and its old link; and a focus with stubs.
  std::vector<int> star(25, 0);
  star[21] = 22;
  star[22] = 0;
  star[23] = 22;
  star[24] = 1;
  std::vector<int> leaves(19);
  std::iota(leaves.begin(), leaves.end(), 2);
  leaves.push_back(24);
  Marks starMarks{walksToTheRoot(star, leaves)};
  starMarks.newLink = NewLink{22, 0, 3, 22};
  starMarks.changed = {21};
  starMarks.oldLinks = {{21, 23}};
  const std::vector<int> deep = {0, 0, 0, 1, 1, 2, 2, 3, 4, 5, 6, 7, 8, 9, 14, 14};
  const std::string pictures[] = {
      pictureOf(star, starMarks),
      pictureOf(deep, {walksToTheRoot(deep, {12})}, {.view = View::kFocus})};
  std::set<std::string> checked;
  for (const std::string& svg : pictures) {
    const std::size_t keyStart = svg.find("<g class=\"key\">");
    const std::size_t keyEnd = svg.find("</g>", keyStart);
    const std::string key = svg.substr(keyStart, keyEnd - keyStart);
    const std::vector<Element> drawn = elementsOf(svg.substr(keyEnd), "circle|path|rect|text");
    const std::vector<Element> samples = elementsOf(key, "circle|path|rect|text");
    std::size_t first = 0;  // the first element of the next entry's sample
    for (std::size_t i = 0; i < samples.size(); ++i) {
      if (samples[i]["class"] != "key-text") {
        continue;
      }
      const Element& sample = samples[first];
      first = i + 1;
      const auto known = std::find_if(cases.begin(), cases.end(),
                                      [&](const Case& c) { return c.meaning == samples[i].text; });
      if (known == cases.end()) {
        continue;  // an entry without a sample
      }
      const auto element = std::find_if(drawn.begin(), drawn.end(), known->drawn);
      if (element == drawn.end()) {
        continue;  // nothing of the kind in this picture, the key's entries being fixed
      }
      EXPECT_EQ(sample.tag, element->tag) << known->meaning;
      std::map<std::string, std::string> sampleStyle = styleOf(svg, sample);
      std::map<std::string, std::string> drawnStyle = styleOf(svg, *element);
      sampleStyle["marker-end"] = sample["marker-end"];
      drawnStyle["marker-end"] = (*element)["marker-end"];
      for (const std::string& property : known->properties) {
        EXPECT_EQ(sampleStyle[property], drawnStyle[property])
            << known->meaning << ": " << property;
      }
      checked.insert(known->meaning);
    }
  }
  for (const Case& c : cases) {
    EXPECT_TRUE(checked.contains(c.meaning)) << c.meaning << ": in no picture";
  }
}

// A badge is at least a circle, and wider for more digits: question 116 fits its badge.
TEST(Picture, GrowsBadgesWithTheirDigits) {
  const std::vector<int> parents = {1, 1, 1};
  std::vector<Walk> walks(115, Walk{0, 1});
  walks.push_back({2, 1});
  const std::string svg = pictureOf(parents, {walks});
  int badges = 0;
  for (const Element& badge : elementsOf(svg, "rect")) {
    if (badge.classes().contains("badge")) {
      ++badges;
      EXPECT_GE(badge.number("width"), badge.number("height"));
    }
  }
  EXPECT_EQ(badges, 1 + 116);  // the key's, and one for each question
  static const std::regex last(
      "<rect class=\"badge w1\" x=\"[0-9.]+\" y=\"[0-9.]+\" width=\"([0-9.]+)\"[^>]*/><text "
      "class=\"badge-number w1\"[^>]*>116<");
  std::smatch found;
  ASSERT_TRUE(std::regex_search(svg, found, last));
  // Bold digits of 12 px DejaVu Sans are 8.4 px wide.
  EXPECT_GE(std::stod(found[1]), 3 * 8.4 + 4);
}

}  // namespace
}  // namespace unionfind::drawing
