// The page's steady layout: trees that a step leaves as they are keep their places.

#include "page/steady_layout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace unionfind::page {
namespace {

using drawing::Arrangement;
using drawing::TreeBox;

using Table = std::vector<int>;

// Where a root's tree is in an arrangement of `table`: its shelf and its left edge.
std::pair<int, double> placeOf(const Table& table, const Arrangement& arrangement, int root) {
  const std::vector<TreeBox> boxes =
      drawing::measureTrees(table.data(), static_cast<int>(table.size()));
  for (std::size_t t = 0; t < boxes.size(); ++t) {
    if (boxes[t].root == root) {
      return {arrangement.shelfOf[t], arrangement.leftOf[t]};
    }
  }
  ADD_FAILURE() << "no root " << root;
  return {};
}

// No two trees of a state share room in a shelf.
void expectNoOverlap(const Table& table, const Arrangement& arrangement) {
  const std::vector<TreeBox> boxes =
      drawing::measureTrees(table.data(), static_cast<int>(table.size()));
  ASSERT_EQ(arrangement.shelfOf.size(), boxes.size());
  for (std::size_t s = 0; s < boxes.size(); ++s) {
    for (std::size_t t = s + 1; t < boxes.size(); ++t) {
      if (arrangement.shelfOf[s] == arrangement.shelfOf[t]) {
        EXPECT_TRUE(arrangement.leftOf[s] + boxes[s].width <= arrangement.leftOf[t] ||
                    arrangement.leftOf[t] + boxes[t].width <= arrangement.leftOf[s])
            << "roots " << boxes[s].root << " and " << boxes[t].root;
      }
    }
  }
}

// The width and height attributes of the picture of `table` in `arrangement`.
std::string sizeOfPicture(const Table& table, const Arrangement& arrangement) {
  std::ostringstream svg;
  drawing::drawPicture(svg, table.data(), static_cast<int>(table.size()), {}, "forest",
                       {.showMarks = false, .arrangement = &arrangement});
  std::smatch size;
  const std::string text = svg.str();
  EXPECT_TRUE(std::regex_search(text, size, std::regex(R"(width="[0-9.]+" height="[0-9.]+")")));
  return size.str();
}

// The width attribute of the picture of `table` in `arrangement`.
std::string widthOfPicture(const Table& table, const Arrangement& arrangement) {
  const std::string size = sizeOfPicture(table, arrangement);
  return size.substr(0, size.find(' '));
}

// Each shelf is drawn with the rows of its tallest tree, so that no row is empty, and takes
// at least as much room.
void expectRowsOfTheirTrees(const Table& table, const Arrangement& arrangement) {
  const std::vector<TreeBox> boxes =
      drawing::measureTrees(table.data(), static_cast<int>(table.size()));
  std::vector<int> tallest(arrangement.shelfRows.size(), 0);
  for (std::size_t t = 0; t < boxes.size(); ++t) {
    int& rows = tallest.at(static_cast<std::size_t>(arrangement.shelfOf[t]));
    rows = std::max(rows, boxes[t].rows);
  }
  EXPECT_EQ(arrangement.shelfRows, tallest);
  ASSERT_EQ(arrangement.shelfRoom.size(), arrangement.shelfRows.size());
  for (std::size_t s = 0; s < tallest.size(); ++s) {
    EXPECT_GE(arrangement.shelfRoom[s], arrangement.shelfRows[s]) << "shelf " << s;
  }
}

// 40 nodes: first each alone, then unify-like steps that hang one root under another, then a
// compress-like flattening, then the undo of a step.
std::vector<Table> aSession() {
  Table table(40);
  for (int x = 0; x < 40; ++x) {
    table[static_cast<std::size_t>(x)] = x;
  }
  std::vector<Table> states = {table};
  for (const auto& [child, parent] :
       {std::pair{1, 0}, {2, 0}, {3, 2}, {11, 10}, {12, 11}, {4, 3}}) {
    table[static_cast<std::size_t>(child)] = parent;
    states.push_back(table);
  }
  table[4] = 0;  // compress 4
  table[3] = 0;
  states.push_back(table);
  table[12] = 12;  // an undo: 12 is a root again
  states.push_back(table);
  return states;
}

TEST(SteadyLayout, TreesThatAStepLeavesAloneStayWhereTheyWere) {
  const std::vector<Table> states = aSession();
  const std::vector<std::optional<Arrangement>> arranged = arrangeStates(states);
  ASSERT_EQ(arranged.size(), states.size());
  for (std::size_t s = 0; s < states.size(); ++s) {
    SCOPED_TRACE(s);
    ASSERT_TRUE(arranged[s]);
    expectNoOverlap(states[s], *arranged[s]);
    EXPECT_EQ(widthOfPicture(states[s], *arranged[s]), widthOfPicture(states[0], *arranged[0]));
    if (s == 0) {
      continue;
    }
    // Every root of both states keeps its place: the trees left alone, and the tree that grew
    // or was flattened, whose root's place has room for all it becomes.
    for (int x = 0; x < 40; ++x) {
      const auto at = static_cast<std::size_t>(x);
      if (states[s][at] == x && states[s - 1][at] == x) {
        EXPECT_EQ(placeOf(states[s], *arranged[s], x), placeOf(states[s - 1], *arranged[s - 1], x))
            << "root " << x;
      }
    }
  }
  // The node that is a root again takes the place it had.
  EXPECT_EQ(placeOf(states.back(), *arranged.back(), 12), placeOf(states[0], *arranged[0], 12));
}

TEST(SteadyLayout, StartsAnewWhenNothingStaysOrTheCountChanges) {
  const Table three = {0, 1, 2};
  const Table chain = {1, 2, 2};    // every tree of `three` changed
  const Table four = {0, 1, 2, 3};  // another node count
  Table large(static_cast<std::size_t>(kMostArrangedNodes) + 1);
  for (std::size_t x = 0; x < large.size(); ++x) {
    large[x] = static_cast<int>(x);
  }
  const std::vector<std::optional<Arrangement>> arranged =
      arrangeStates({three, chain, four, large});
  ASSERT_TRUE(arranged[0] && arranged[1] && arranged[2]);
  // A run of its own: the chain's shelves are not kept for three trees of one row each.
  EXPECT_EQ(arranged[0]->shelfRows, std::vector<int>{1});
  EXPECT_EQ(arranged[1]->shelfRows, std::vector<int>{3});
  EXPECT_EQ(arranged[2]->shelfOf.size(), 4U);
  EXPECT_FALSE(arranged[3]);  // drawn as drawPicture chooses
}

// The tree that `x` is in: its members, and the parent of each. O(N).
std::vector<std::pair<int, int>> treeOf(const Table& table, int x) {
  const auto rootOf = [&](int y) {
    while (table[static_cast<std::size_t>(y)] != y) {
      y = table[static_cast<std::size_t>(y)];
    }
    return y;
  };
  std::vector<std::pair<int, int>> tree;
  for (int y = 0; y < static_cast<int>(table.size()); ++y) {
    if (rootOf(y) == rootOf(x)) {
      tree.emplace_back(y, table[static_cast<std::size_t>(y)]);
    }
  }
  return tree;
}

// Where the picture of `table` in `arrangement` draws each node: "cx cy" by node.
std::vector<std::string> nodePlaces(const Table& table, const Arrangement& arrangement) {
  std::ostringstream svg;
  drawing::drawPicture(svg, table.data(), static_cast<int>(table.size()), {}, "forest",
                       {.showMarks = false, .arrangement = &arrangement});
  const std::string text = svg.str();
  std::vector<std::string> places(table.size());
  const std::regex node(R"re(id="node-(\d+)" class="[^"]*" cx="([0-9.]+)" cy="([0-9.]+)")re");
  for (std::sregex_iterator at(text.begin(), text.end(), node), end; at != end; ++at) {
    places[std::stoul((*at)[1])] = (*at)[2].str() + ' ' + (*at)[3].str();
  }
  return places;
}

TEST(GrowingLayout, AStateKeepsItsPlacesAndANewOneMovesOnlyTheTreesItsStepChanged) {
  // aSession's steps; one that makes 0's tree wider, and one that makes it wider than the
  // shelves, which starts a run; then another node count.
  std::vector<Table> states = aSession();
  Table wide = states.back();
  for (int x = 13; x < 40; ++x) {
    wide[static_cast<std::size_t>(x)] = 0;
    if (x == 16 || x == 39) {
      states.push_back(wide);
    }
  }
  const std::size_t widest = states.size() - 1;
  states.push_back({0, 0, 2});
  GrowingLayout layout;
  std::vector<std::optional<Arrangement>> first;  // each state's arrangement when it came
  for (std::size_t s = 0; s < states.size(); ++s) {
    SCOPED_TRACE(s);
    layout.follow({states.begin(), states.begin() + static_cast<std::ptrdiff_t>(s) + 1});
    first.push_back(layout.of(static_cast<int>(s)));
    ASSERT_TRUE(first[s]);
    expectNoOverlap(states[s], *first[s]);
    if (s == 0 || states[s].size() != states[s - 1].size()) {
      continue;
    }
    if (s == widest) {
      EXPECT_NE(sizeOfPicture(states[s], *first[s]), sizeOfPicture(states[0], *first[0]));
      continue;
    }
    // From the picture of the state before, as it was drawn when it came, to this one, every
    // node of a tree that the step left as it was stays where it was drawn.
    const std::vector<std::string> before = nodePlaces(states[s - 1], *first[s - 1]);
    const std::vector<std::string> after = nodePlaces(states[s], *first[s]);
    for (int x = 0; x < static_cast<int>(states[s].size()); ++x) {
      if (treeOf(states[s], x) == treeOf(states[s - 1], x)) {
        EXPECT_EQ(after[static_cast<std::size_t>(x)], before[static_cast<std::size_t>(x)])
            << "node " << x;
      }
    }
    // Earlier states keep their trees' places; the pictures of a run have one size.
    for (std::size_t t = 0; t < s; ++t) {
      const std::optional<Arrangement> now = layout.of(static_cast<int>(t));
      ASSERT_TRUE(now);
      EXPECT_EQ(now->shelfOf, first[t]->shelfOf) << t;
      EXPECT_EQ(now->leftOf, first[t]->leftOf) << t;
      if (t < widest && s < widest) {
        EXPECT_EQ(widthOfPicture(states[t], *now),
                  widthOfPicture(states[s], *layout.of(static_cast<int>(s))))
            << t;
      }
    }
  }
  // A root again takes the place it had when it is free.
  const std::size_t undone = aSession().size() - 1;
  EXPECT_EQ(placeOf(states[undone], *first[undone], 12), placeOf(states[0], *first[0], 12));
  EXPECT_EQ(first.back()->shelfOf.size(), 2U);  // a run of its own
}

// Sessions of 60 nodes, which start with 1 under 0 and 58 under 59, whose trees grow taller
// (mostly without growing wider) and flatter in turn, in the first shelf and in the last, while
// single nodes stand in the shelves between.
std::vector<std::vector<Table>> growingSessions() {
  Table start(60);
  for (int x = 0; x < 60; ++x) {
    start[static_cast<std::size_t>(x)] = x;
  }
  start[1] = 0;
  start[58] = 59;
  const auto session = [&](const std::vector<std::pair<int, int>>& steps) {
    std::vector<Table> states = {start};
    Table table = start;
    for (const auto& [child, parent] : steps) {
      table[static_cast<std::size_t>(child)] = parent;
      states.push_back(table);
    }
    return states;
  };
  return {
      // A chain under 0 that grows one row a step, is flattened, and grows again.
      session({{2, 1}, {3, 2}, {4, 3}, {4, 0}, {3, 0}, {2, 0}, {5, 4}, {6, 5}}),
      // The same at the far end, then a chain near the start that takes the room it left.
      session({{57, 58}, {56, 57}, {57, 59}, {56, 59}, {2, 1}, {3, 2}, {4, 3}}),
      // Two trees that grow in turn, one taller than the other.
      session({{21, 20}, {2, 1}, {22, 21}, {3, 2}, {23, 22}, {24, 23}, {4, 3}, {2, 0}}),
  };
}

TEST(SteadyLayout, ShelvesHaveTheRowsOfTheirTreesAndATreeGrowingTallerMovesNoOther) {
  for (const std::vector<Table>& states : growingSessions()) {
    std::vector<std::optional<Arrangement>> ahead = arrangeStates(states);
    GrowingLayout growing;
    growing.follow(states);
    for (const bool asTheyCome : {false, true}) {
      SCOPED_TRACE(asTheyCome ? "as they come" : "all ahead");
      for (std::size_t s = 0; s < states.size(); ++s) {
        SCOPED_TRACE(s);
        const std::optional<Arrangement> now =
            asTheyCome ? growing.of(static_cast<int>(s)) : ahead[s];
        ASSERT_TRUE(now);
        expectNoOverlap(states[s], *now);
        expectRowsOfTheirTrees(states[s], *now);
        if (s == 0) {
          continue;
        }
        const std::optional<Arrangement> before =
            asTheyCome ? growing.of(static_cast<int>(s) - 1) : ahead[s - 1];
        const std::vector<std::string> placesBefore = nodePlaces(states[s - 1], *before);
        const std::vector<std::string> placesNow = nodePlaces(states[s], *now);
        for (int x = 0; x < static_cast<int>(states[s].size()); ++x) {
          if (treeOf(states[s], x) == treeOf(states[s - 1], x)) {
            EXPECT_EQ(placesNow[static_cast<std::size_t>(x)],
                      placesBefore[static_cast<std::size_t>(x)])
                << "node " << x;
          }
        }
      }
    }
  }
}

// What the picture of `table` in `arrangement` draws of its runs: "5–19 at x y" each, in order.
std::vector<std::string> runsDrawn(const Table& table, const Arrangement& arrangement) {
  std::ostringstream svg;
  drawing::drawPicture(svg, table.data(), static_cast<int>(table.size()), {}, "forest",
                       {.showMarks = false, .arrangement = &arrangement});
  const std::string text = svg.str();
  std::vector<std::string> runs;
  const std::regex run(
      R"re(class="run" x="([0-9.]+)" y="([0-9.]+)">([0-9]+–[0-9]+): one node each)re");
  for (std::sregex_iterator at(text.begin(), text.end(), run), end; at != end; ++at) {
    runs.push_back((*at)[3].str() + " at " + (*at)[1].str() + ' ' + (*at)[2].str());
  }
  return runs;
}

// Each run's nodes by name, "5–19"; the text before " at ".
std::vector<std::string> runNames(const std::vector<std::string>& drawn) {
  std::vector<std::string> names;
  for (const std::string& run : drawn) {
    names.push_back(run.substr(0, run.find(" at ")));
  }
  return names;
}

std::vector<bool> keeping(std::size_t n, std::initializer_list<int> nodes) {
  std::vector<bool> kept(n, false);
  for (const int x : nodes) {
    kept[static_cast<std::size_t>(x)] = true;
  }
  return kept;
}

TEST(SteadyLayout, DrawsSixOrMoreConsecutiveSingleNodesThatNoFrameMarksAsOneRun) {
  Table alone(12);
  for (int x = 0; x < 12; ++x) {
    alone[static_cast<std::size_t>(x)] = x;
  }
  Table joined = alone;
  joined[3] = 2;
  const struct {
    const char* what;
    Table table;
    std::vector<bool> kept;
    std::vector<std::string> runs;
  } cases[] = {
      {"twelve alone", alone, keeping(12, {}), {"0–11"}},
      {"six before a marked node", alone, keeping(12, {6}), {"0–5"}},
      {"five before a marked node", alone, keeping(12, {5}), {"6–11"}},
      {"two marked", alone, keeping(12, {3, 8}), {}},
      {"a tree between", joined, keeping(12, {}), {"4–11"}},
      {"five alone", {0, 1, 2, 3, 4}, keeping(5, {}), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::vector<bool>> kept = {c.kept};
    const std::vector<std::optional<Arrangement>> arranged = arrangeStates({c.table}, &kept);
    ASSERT_TRUE(arranged[0]);
    const std::vector<std::string> drawn = runsDrawn(c.table, *arranged[0]);
    EXPECT_EQ(runNames(drawn), c.runs);
    // The nodes of a run have no circle; every other node has one.
    const std::vector<std::string> places = nodePlaces(c.table, *arranged[0]);
    for (int x = 0; x < static_cast<int>(c.table.size()); ++x) {
      bool inRun = false;
      for (const drawing::NodeRun& run : arranged[0]->runs) {
        inRun = inRun || (run.first <= x && x <= run.last);
      }
      EXPECT_EQ(places[static_cast<std::size_t>(x)].empty(), inRun) << "node " << x;
    }
  }
  // Without the marks, no state has runs.
  EXPECT_TRUE(arrangeStates({alone})[0]->runs.empty());
}

TEST(SteadyLayout, ARunThatSplitsMovesOnlyItsNodes) {
  // 40 nodes, 1 under 0: then a node of the run joins 0's tree, a frame marks a node of a run,
  // a second tree takes in the nodes of a short piece, and the marked node is left alone again.
  Table table(40);
  for (int x = 0; x < 40; ++x) {
    table[static_cast<std::size_t>(x)] = x;
  }
  table[1] = 0;
  std::vector<Table> states = {table};
  std::vector<std::vector<bool>> kept = {keeping(40, {})};
  const auto step = [&](std::initializer_list<std::pair<int, int>> links,
                        std::initializer_list<int> marked) {
    for (const auto& [child, parent] : links) {
      table[static_cast<std::size_t>(child)] = parent;
    }
    states.push_back(table);
    kept.push_back(keeping(40, marked));
  };
  step({{15, 0}}, {});
  step({}, {25});  // a state of its own, as a page has for each table shown
  step({{3, 2}, {4, 2}, {5, 2}}, {});
  step({{39, 38}}, {});
  // Each step's table differs from the one before; a mark alone makes a state here too.
  const std::vector<std::optional<Arrangement>> arranged = arrangeStates(states, &kept);
  const std::vector<std::vector<std::string>> expected = {{"2–39"},
                                                          {"2–14", "16–39"},
                                                          {"2–14", "16–24", "26–39"},
                                                          {"6–14", "16–39"},
                                                          {"6–14", "16–37"}};
  for (std::size_t s = 0; s < states.size(); ++s) {
    SCOPED_TRACE(s);
    ASSERT_TRUE(arranged[s]);
    const std::vector<std::string> drawn = runsDrawn(states[s], *arranged[s]);
    EXPECT_EQ(runNames(drawn), expected[s]);
    if (s == 0) {
      continue;
    }
    // A run drawn in both pictures stays where it was, and so do the circles of the nodes that
    // are in no run and whose tree the step left as it was.
    const std::vector<std::string> before = runsDrawn(states[s - 1], *arranged[s - 1]);
    const std::vector<std::string> namesBefore = runNames(before);
    for (const std::string& run : drawn) {
      const std::string name = run.substr(0, run.find(" at "));
      if (std::find(namesBefore.begin(), namesBefore.end(), name) != namesBefore.end()) {
        EXPECT_NE(std::find(before.begin(), before.end(), run), before.end()) << run;
      }
    }
    const std::vector<std::string> placesBefore = nodePlaces(states[s - 1], *arranged[s - 1]);
    const std::vector<std::string> placesNow = nodePlaces(states[s], *arranged[s]);
    for (int x = 0; x < 40; ++x) {
      const auto at = static_cast<std::size_t>(x);
      if (!placesBefore[at].empty() && !placesNow[at].empty() &&
          treeOf(states[s], x) == treeOf(states[s - 1], x)) {
        EXPECT_EQ(placesNow[at], placesBefore[at]) << "node " << x;
      }
    }
  }
}

TEST(SteadyLayout, APictureIsAtMostThreeTimesAsWideAsTall) {
  // 200 nodes alone, drawn as one run, in shelves as wide as the star that all but the last
  // become: a wide picture of one row.
  Table table(200);
  for (int x = 0; x < 200; ++x) {
    table[static_cast<std::size_t>(x)] = x;
  }
  std::vector<Table> states = {table};
  for (int x = 1; x < 199; ++x) {
    table[static_cast<std::size_t>(x)] = 0;
  }
  states.push_back(table);
  const std::vector<std::vector<bool>> kept(2, std::vector<bool>(200, false));
  const std::vector<std::optional<Arrangement>> arranged = arrangeStates(states, &kept);
  for (std::size_t s = 0; s < states.size(); ++s) {
    SCOPED_TRACE(s);
    ASSERT_TRUE(arranged[s]);
    std::smatch size;
    const std::string text = sizeOfPicture(states[s], *arranged[s]);
    ASSERT_TRUE(
        std::regex_search(text, size, std::regex(R"re(width="([0-9.]+)" height="([0-9.]+)")re")));
    const double width = std::stod(size[1]);
    const double height = std::stod(size[2]);
    EXPECT_GE(width, 900);  // the case meant: shelves wider than one row's picture is tall
    EXPECT_LE(width, 3 * height) << text;
  }
}

TEST(GrowingLayout, LeavesStatesAboveItsLimitToDrawPicture) {
  Table large(static_cast<std::size_t>(kMostArrangedNodes) + 1);
  for (std::size_t x = 0; x < large.size(); ++x) {
    large[x] = static_cast<int>(x);
  }
  GrowingLayout layout;
  layout.follow({{0, 1}, large, {1, 1}});
  EXPECT_TRUE(layout.of(0));
  EXPECT_FALSE(layout.of(1));
  EXPECT_TRUE(layout.of(2));
}

}  // namespace
}  // namespace unionfind::page
