// unionfind-view: reading transcripts, checking the forest, the drawings and the whole run.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <unionfind/union_find.hpp>
#include <vector>

#include "common/version.hpp"
#include "drawing/drawing.hpp"
#include "drawing/layout.hpp"
#include "program_output.hpp"
#include "run/forest_check.hpp"
#include "run/transcript.hpp"
#include "view/viewer.hpp"

namespace unionfind::view {
namespace {

using namespace unionfind::drawing;  // NOLINT(google-build-using-namespace)
using namespace unionfind::run;      // NOLINT(google-build-using-namespace)
using common::kVersion;

const std::string kHeading = "printParents(node#:parent#): ";
const std::string kPrompt = "For which node would you like to getGroup()? (between 0 & 4) ? ";

// A table line of unionfind's for `parents`.
std::string tableLine(const std::vector<int>& parents) {
  std::string line = kHeading;
  for (std::size_t x = 0; x < parents.size(); ++x) {
    line += std::to_string(x) + ":" + std::to_string(parents[x]) + ", ";
  }
  return line + "\n";
}

Transcript parse(const std::string& text, bool byteByByte) {
  TranscriptParser parser;
  if (byteByByte) {
    for (char c : text) {
      parser.feed(std::string_view(&c, 1));
    }
  } else {
    parser.feed(text);
  }
  return parser.finish();
}

TEST(Transcript, ReadsTheTableAndTheAnswers) {
  const std::string run =
      "Union Find\nHow many nodes would you like? (ex 20)UnionFind "
      "constructor: Creating 5 nodes \nConnecting them in random ways for "
      "testing...\n" +
      tableLine({1, 1, 2, 4, 4}) + kPrompt + "The root for  0 is 1...\n" + kPrompt + kPrompt +
      "The root for  3 is 4...\n" + kPrompt + "\n";
  struct Case {
    const char* name;
    std::string text;
    bool hasTable;
    std::vector<int> parents;
    std::optional<std::string> fault;
    std::vector<Answer> answers;
    std::optional<std::string> cutAnswer = std::nullopt;
  } cases[] = {
      {"a saved run", run, true, {1, 1, 2, 4, 4}, std::nullopt, {{0, 1}, {3, 4}}},
      {"a terminal's echo and line ends",
       tableLine({0, 0}) + kPrompt + "1\r\nThe root for  1 is 0...\r\n",
       true,
       {0, 0},
       std::nullopt,
       {{1, 0}}},
      {"a table line without its line end",
       kHeading + "0:0, ",
       true,
       {0},
       "the table line is cut short after table entry 0",
       {}},
      {"an empty table line without its line end",
       kHeading,
       true,
       {},
       "the table line is cut short",
       {}},
      {"an answer cut short",
       tableLine({0}) + kPrompt + "The root for  0 is 0",
       true,
       {0},
       std::nullopt,
       {},
       "The root for  0 is 0"},
      {"an answer cut short in its first word",
       tableLine({0}) + "The ro",
       true,
       {0},
       std::nullopt,
       {},
       "The ro"},
      {"a last line that is no answer", tableLine({0}) + kPrompt, true, {0}, std::nullopt, {}},
      {"a last answer without its line end",
       "The root for  0 is 0...",
       false,
       {},
       std::nullopt,
       {{0, 0}}},
      {"a long answer after a prompt",
       kPrompt + "The root for  " + std::string(230, '0') + "1 is 1...\n",
       false,
       {},
       std::nullopt,
       {{1, 1}}},
      {"the last table counts", tableLine({0, 0}) + tableLine({1, 1, 2}), true, {1, 1, 2}, {}, {}},
      {"an empty table", kHeading + "\n", true, {}, std::nullopt, {}},
      {"no table", "The root for  0 is 0...\n", false, {}, std::nullopt, {{0, 0}}},
      {"other lines and look-alikes are ignored",
       "x printParents(node#:parent#): 0:0, \nprintParents(node#:parent#)0:0, \n"
       "said: The root for  1 is 1...\nThe root for  1 is 1... and more\n"
       "The root for 1 is 1...\nThe root for  x is 1...\n",
       false,
       {},
       std::nullopt,
       {}},
      {"answers with numbers past 64 bits keep them out of range",
       "The root for  18446744073709551616 is -99999999999999999999...\n",
       false,
       {},
       std::nullopt,
       {{1LL << 32, -(1LL << 32)}}},
      {"a table cut short", kHeading + "0:1, 1:", true, {1}, "table entry 1 is cut short", {}},
      {"a table cut after its node",
       kHeading + "0:0, 1",
       true,
       {0},
       "table entry 1 is cut short",
       {}},
      {"a table cut before its gap",
       kHeading + "0:0,",
       true,
       {0},
       "table entry 0 is cut short",
       {}},
      {"entries out of order",
       kHeading + "0:0, 2:2, \n",
       true,
       {0},
       "table entry 1 is not numbered 1",
       {}},
      {"a node that is no number",
       kHeading + "x:0, \n",
       true,
       {},
       "table entry 0 is not numbered 0",
       {}},
      {"a parent that is no number",
       kHeading + "0:zero, \n",
       true,
       {},
       "table entry 0 has no parent number",
       {}},
      {"a missing gap",
       kHeading + "0:0,1:1, \n",
       true,
       {0},
       "table entry 0 is not followed by \", \"",
       {}},
      {"a NUL byte",
       kHeading + std::string("0:0, 1:\0, \n", 11),
       true,
       {0},
       "table entry 1 has no parent number",
       {}},
      {"a huge parent stands as -1",
       kHeading + "0:99999999999999999999999, \n",
       true,
       {-1},
       std::nullopt,
       {}},
      {"a parent below what an int holds stands as -1",
       kHeading + "0:-4294967296, \n",
       true,
       {-1},
       std::nullopt,
       {}},
      {"signs as the dialogue reads them",
       kHeading + "+0:+0, +1:-0, \n",
       true,
       {0, 0},
       std::nullopt,
       {}},
  };
  for (const Case& c : cases) {
    for (bool byteByByte : {false, true}) {
      const Transcript t = parse(c.text, byteByByte);
      EXPECT_EQ(t.hasTable, c.hasTable) << c.name;
      EXPECT_EQ(t.parents, c.parents) << c.name;
      EXPECT_EQ(t.fault, c.fault) << c.name;
      EXPECT_EQ(t.answers, c.answers) << c.name;
      EXPECT_EQ(t.cutAnswer, c.cutAnswer) << c.name;
    }
  }
  // Text in front of an answer, short or long, makes it none, however long the line and
  // wherever the kept end of the line begins.
  for (const std::string& answer : {std::string("The root for  0 is 0...\n"),
                                    "The root for  " + std::string(238, '0') + " is 0...\n"}) {
    for (std::size_t before = 1; before < 1100; ++before) {
      EXPECT_EQ(parse(std::string(before, 'x') + answer, false).answers, std::vector<Answer>{})
          << before;
    }
  }
}

TEST(CheckForest, GivesDepthsOrNamesTheFirstBadEntry) {
  constexpr int kCycle = 50000;
  std::vector<int> bigCycle(kCycle);
  std::string bigCycleFault = "table entry 0: the cycle 0";
  for (int x = 0; x < kCycle; ++x) {
    bigCycle[x] = (x + 1) % kCycle;
    bigCycleFault += " → " + std::to_string((x + 1) % kCycle);
  }
  bigCycleFault += " makes the table no forest";
  struct Case {
    const char* name;
    std::vector<int> parents;
    std::vector<int> depth;
    std::optional<std::string> fault;
  } cases[] = {
      {"parents above", {2, 2, 3, 3}, {2, 2, 1, 0}, std::nullopt},
      {"parents below", {0, 0, 1, 2}, {0, 1, 2, 3}, std::nullopt},
      {"mixed", {3, 1, 1, 2, 4}, {3, 0, 1, 2, 0}, std::nullopt},
      {"nothing", {}, {}, std::nullopt},
      {"a parent past the end", {0, 5, 9}, {}, "table entry 1: its parent lies outside 0 to 2"},
      {"a parent one past the end", {0, 2}, {}, "table entry 1: its parent lies outside 0 to 1"},
      {"a negative parent", {-1}, {}, "table entry 0: its parent lies outside 0 to 0"},
      {"a cycle, from its smallest node",
       {0, 3, 1, 2, 1},
       {},
       "table entry 1: the cycle 1 → 3 → 2 → 1 makes the table no forest"},
      {"two cycles",
       {1, 0, 3, 2},
       {},
       "table entry 0: the cycle 0 → 1 → 0 makes the table no forest"},
      {"a cycle of 50,000 nodes, found in linear time", bigCycle, {}, bigCycleFault},
  };
  for (const Case& c : cases) {
    const Depths result = checkForest(c.parents.data(), static_cast<int>(c.parents.size()));
    EXPECT_EQ(result.fault, c.fault) << c.name;
    if (!c.fault) {
      EXPECT_EQ(result.depth, c.depth) << c.name;
    }
  }
}

TEST(DrawTrees, DrawsEachTreeBelowItsRootWithMarks) {
  //      4           5
  //    / | \         |
  //   0  1  3        2
  //         |
  //         6
  const std::vector<int> parents = {4, 4, 5, 4, 4, 5, 3};
  Marks marks{std::vector<bool>(7), std::vector<bool>(7)};
  marks.asked[6] = true;
  for (int x : {6, 3, 4}) {
    marks.walked[x] = true;
  }
  std::ostringstream plain;
  drawTrees(plain, parents.data(), 7, marks, false);
  EXPECT_EQ(plain.str(),
            "4 +\n"
            "├── 0\n"
            "├── 1\n"
            "└── 3 +\n"
            "    └── 6 *\n"
            "5\n"
            "└── 2\n");

  std::ostringstream coloured;
  drawTrees(coloured, parents.data(), 7, marks, true);
  EXPECT_NE(coloured.str().find("\x1b[1;31m6 *\x1b[0m"), std::string::npos) << coloured.str();
  EXPECT_NE(coloured.str().find("\x1b[35m4 +\x1b[0m"), std::string::npos) << coloured.str();
  EXPECT_EQ(walkLine(parents.data(), 6, 2, true),
            "\x1b[1;31m6\x1b[0m\x1b[35m → 3 → 4\x1b[0m (2 steps)");

  std::ostringstream focus;
  drawTrees(focus, parents.data(), 7, marks, false, {View::kFocus});
  EXPECT_EQ(focus.str(),
            "4 +\n"
            "├── 3 +\n"
            "│   └── 6 *\n"
            "└── … 2 more nodes\n"
            "… 1 more tree without a question (2 nodes)\n");

  // A parent that is not a last child keeps its line going down to its later siblings.
  const std::vector<int> deeper = {3, 0, 3, 3};
  std::ostringstream text;
  drawTrees(text, deeper.data(), 4, {}, false);
  EXPECT_EQ(text.str(),
            "3\n"
            "├── 0\n"
            "│   └── 1\n"
            "└── 2\n");
}

// The width of a line of text in terminal columns (one a code point).
std::size_t columns(std::string_view line) {
  return static_cast<std::size_t>(std::count_if(line.begin(), line.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xc0) != 0x80;
  }));
}

// parents[i] = i + 1: one chain 0 -> 1 -> ... -> n-1.
std::vector<int> chain(int n) {
  std::vector<int> parents(static_cast<std::size_t>(n));
  std::iota(parents.begin(), parents.end(), 1);
  parents.back() = n - 1;
  return parents;
}

TEST(DrawTrees, KeepsDeepLinesWithin120Columns) {
  const std::vector<int> parents = chain(300);
  std::ostringstream text;
  drawTrees(text, parents.data(), 300, {}, false);
  std::istringstream lines(text.str());
  int depth = 0;
  for (std::string line; std::getline(lines, line); ++depth) {
    EXPECT_LE(columns(line), 120u) << line;
    if (depth == 31) {
      EXPECT_EQ(line, "[depth 31] └── 268");
    }
  }
  EXPECT_EQ(depth, 300);
}

// Random forests of the kinds that runs make: unionfind's random linking (each parent above
// its node), and union by size over random pairs; and any forest (a random tree shape over
// shuffled node numbers).
enum class Kind { kRandomLinks, kUnionBySize, kAnyShape };
std::vector<int> randomForest(std::mt19937& random, int n, Kind kind) {
  std::vector<int> parents(static_cast<std::size_t>(n));
  if (kind == Kind::kRandomLinks) {
    for (int i = 0; i < n; ++i) {
      parents[i] = i + static_cast<int>(random() % static_cast<unsigned>(n - i));
    }
    return parents;
  }
  if (kind == Kind::kUnionBySize) {
    std::ostream nowhere(nullptr);
    UnionFind forest(n, false, nowhere);
    for (int i = 0; i < n; ++i) {
      forest.unify(static_cast<int>(random() % static_cast<unsigned>(n)),
                   static_cast<int>(random() % static_cast<unsigned>(n)));
    }
    return std::vector<int>(forest.parents.get(), forest.parents.get() + n);
  }
  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), random);
  for (int i = 0; i < n; ++i) {
    const bool root = i == 0 || random() % 5 == 0;
    parents[order[i]] = root ? order[i] : order[random() % static_cast<unsigned>(i)];
  }
  return parents;
}

// The leftmost and rightmost x at each depth below `top`, by depth from it.
std::map<int, std::pair<double, double>> contour(const Children& children,
                                                 const std::vector<Place>& places, int top) {
  std::map<int, std::pair<double, double>> extent;
  std::vector<int> stack = {top};
  while (!stack.empty()) {
    const int x = stack.back();
    stack.pop_back();
    const int depth = places[x].row - places[top].row;
    const auto [at, fresh] = extent.try_emplace(depth, places[x].x, places[x].x);
    at->second = {std::min(at->second.first, places[x].x),
                  std::max(at->second.second, places[x].x)};
    for (int child : children.of(x)) {
      stack.push_back(child);
    }
  }
  return extent;
}

TEST(LayOut, KeepsItsRulesOnRandomForests) {
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    const int n = 1 + static_cast<int>(random() % 60);
    const std::vector<int> parents = randomForest(random, n, static_cast<Kind>(round % 3));
    const Children children(parents.data(), n);
    const std::vector<Place> places = layOut(children).places;
    for (int x = 0; x < n; ++x) {
      const std::span<const int> below = children.of(x);
      for (std::size_t i = 0; i < below.size(); ++i) {
        EXPECT_EQ(places[below[i]].row, places[x].row + 1) << "child below its parent";
        if (i > 0) {
          EXPECT_GT(places[below[i]].x, places[below[i - 1]].x) << "siblings in order";
        }
      }
      if (!below.empty()) {
        EXPECT_DOUBLE_EQ(places[x].x, (places[below.front()].x + places[below.back()].x) / 2)
            << "parent centred";
      }
      if (below.size() >= 2) {
        // The last subtree sits as close to the ones on its left as their contours allow.
        std::map<int, std::pair<double, double>> left;
        for (std::size_t i = 0; i + 1 < below.size(); ++i) {
          for (const auto& [depth, extent] : contour(children, places, below[i])) {
            const auto [at, fresh] = left.try_emplace(depth, extent);
            at->second.second = std::max(at->second.second, extent.second);
          }
        }
        double closest = 1e9;
        for (const auto& [depth, extent] : contour(children, places, below.back())) {
          if (left.contains(depth)) {
            closest = std::min(closest, extent.first - left[depth].second);
          }
        }
        EXPECT_DOUBLE_EQ(closest, 1) << "packed";
      }
    }
    // No overlap: within a tree, two items in one row are at least a slot apart.
    std::vector<int> treeOf(n);
    for (int x = 0; x < n; ++x) {
      int root = x;
      while (parents[root] != root) {
        root = parents[root];
      }
      treeOf[x] = root;
    }
    for (int x = 0; x < n; ++x) {
      for (int y = x + 1; y < n; ++y) {
        if (treeOf[x] == treeOf[y] && places[x].row == places[y].row) {
          EXPECT_GE(std::abs(places[x].x - places[y].x), 1.0 - 1e-9) << x << " and " << y;
        }
      }
    }
  }
  // Identical subtrees are drawn alike: a root with three chains of two under it.
  const std::vector<int> same = {0, 0, 0, 0, 1, 2, 3};
  const std::vector<Place> places = layOut(Children(same.data(), 7)).places;
  EXPECT_DOUBLE_EQ(places[4].x - places[1].x, places[5].x - places[2].x);
  EXPECT_DOUBLE_EQ(places[2].x - places[1].x, 1);
}

// Without recursion, a chain of a million nodes is laid out, each node under the next.
TEST(LayOut, TakesAChainOfAMillionNodes) {
  const std::vector<int> parents = chain(1000000);
  const Layout layout = layOut(Children(parents.data(), 1000000));
  EXPECT_EQ(layout.rows, std::vector<int>{1000000});
  EXPECT_EQ(layout.places[0].row, 999999);
  EXPECT_EQ(layout.places[0].x, 0);
}

// The focus draws the walks of the trees with a question and accounts for every other node.
TEST(FocusScene, AccountsForEveryNode) {
  std::mt19937 random(11);
  for (int round = 0; round < 60; ++round) {
    const int n = 1 + static_cast<int>(random() % 300);
    const std::vector<int> parents = randomForest(random, n, static_cast<Kind>(round % 3));
    Marks marks{std::vector<bool>(n), std::vector<bool>(n)};
    // A few questions, or (for the wider item numbers) one for every node.
    for (int q = round % 4 == 3 ? n : static_cast<int>(random() % 4); q > 0; --q) {
      int x = static_cast<int>(random() % static_cast<unsigned>(n));
      marks.asked[x] = true;
      for (marks.walked[x] = true; parents[x] != x; marks.walked[x] = true) {
        x = parents[x];
      }
    }
    const Scene scene = focusScene(parents.data(), n, marks);
    const int walked = static_cast<int>(std::count(marks.walked.begin(), marks.walked.end(), true));
    long long stubbed = 0;
    for (int v = 0; v < scene.size(); ++v) {
      if (scene.isStub(v)) {
        EXPECT_GT(scene.hidden[v], 0);
        stubbed += scene.hidden[v];
      } else {
        EXPECT_TRUE(marks.walked[scene.node[v]]);
        const int p = scene.parent[v];
        EXPECT_EQ(scene.node[p], parents[scene.node[v]]) << "the parent kept";
      }
    }
    long long rootsUnasked = 0;
    for (int x = 0; x < n; ++x) {
      rootsUnasked += parents[x] == x && !marks.walked[x] ? 1 : 0;
    }
    EXPECT_EQ(walked + stubbed + scene.undrawnNodes, n);
    EXPECT_EQ(scene.undrawnTrees, rootsUnasked);
  }
  // More walked nodes than two bytes number: a chain of 70,000 asked at its foot, and one
  // more node below its root.
  std::vector<int> parents = chain(70000);
  parents.push_back(69999);
  Marks marks{std::vector<bool>(70001), std::vector<bool>(70001, true)};
  marks.walked[70000] = false;
  marks.asked[0] = true;
  const Scene scene = focusScene(parents.data(), 70001, marks);
  ASSERT_EQ(scene.size(), 70001);
  EXPECT_TRUE(scene.isStub(70000));
  EXPECT_EQ(scene.parent[70000], 69999);
  EXPECT_EQ(scene.hidden[70000], 1);
}

Outcome view(const std::string& transcript, std::vector<std::string_view> arguments = {}) {
  std::stringbuf input(transcript);
  std::ostringstream out;
  std::ostringstream err;
  const int status = runViewer(arguments, input, out, err, false);
  return {out.str(), err.str(), status};
}

TEST(Viewer, DrawsTreesWalksAndASummary) {
  const Outcome r =
      view(tableLine({1, 1, 2, 4, 4}) + kPrompt + "The root for  0 is 1...\n" + kPrompt +
           "The root for  3 is 4...\n" + kPrompt + "The root for  2 is 2...\n");
  EXPECT_EQ(r.out,
            "1 +\n"
            "└── 0 *\n"
            "2 *\n"
            "4 +\n"
            "└── 3 *\n"
            "(* asked, + on the walk from an asked node to its root)\n"
            "\n"
            "0 → 1 (1 step)\n"
            "3 → 4 (1 step)\n"
            "2 (0 steps)\n"
            "5 nodes in 3 trees; the tallest has height 1; mean depth 0.40;\n"
            "3 questions took 2 steps\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(view(tableLine({0, 0}), {"-"}).out,
            "0\n└── 1\n\n2 nodes in 1 tree; the tallest has height 1; mean depth 0.50;\n0 "
            "questions took 0 steps\n")
      << "- is standard input, and no key without a mark";
}

// Up to 2000 nodes the text drawing shows every node, above that the focus.
TEST(Viewer, DrawsTheFocusAbove2000Nodes) {
  const Outcome whole =
      view(tableLine(std::vector<int>(2000, 1999)) + "The root for  0 is 1999...\n");
  EXPECT_NE(whole.out.find("├── 1997\n└── 1998\n"), std::string::npos);
  const Outcome focus =
      view(tableLine(std::vector<int>(2001, 2000)) + "The root for  0 is 2000...\n");
  EXPECT_TRUE(focus.out.starts_with("2000 +\n├── 0 *\n└── … 1999 more nodes\n(* asked"))
      << focus.out;
  EXPECT_TRUE(view(tableLine(std::vector<int>(2001, 2000)))
                  .out.starts_with("… 1 tree without a question (2001 nodes)\n\n"));
}

TEST(Viewer, SetsTheStatusForEveryWrongAnswer) {
  struct Case {
    const char* name;
    std::string answers;
    std::vector<std::string_view> arguments;
    std::string err;
  } cases[] = {
      {"all right", "The root for  0 is 1...\n", {}, ""},
      {"a wrong root", "The root for  0 is 0...\n", {}, "the root for 0 is 1, not 0"},
      {"the node just past the table",
       "The root for  3 is 3...\n",
       {},
       "the answer for node 3 names a node outside the table (0 to 2)"},
      {"a wrong root, in a picture", "The root for  0 is 0...\n", {"--svg"}, "not 0"},
      {"an answer cut short",
       "The root for  0 is 1",
       {},
       "the last answer is cut short: \"The root for  0 is 1\""},
  };
  for (const Case& c : cases) {
    const Outcome r = view(tableLine({1, 1, 2}) + c.answers, c.arguments);
    EXPECT_EQ(r.status, c.err.empty() ? 0 : 1) << c.name;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.name << ": " << r.err;
  }
}

// Output that fails only when it is flushed: the failure still counts.
TEST(Viewer, FailsWhenTheOutputCannotBeFlushed) {
  struct FailingSync : std::stringbuf {
    int sync() override { return -1; }
  } failing;
  std::ostream out(&failing);
  std::stringbuf input(tableLine({0}));
  std::ostringstream err;
  EXPECT_EQ(runViewer({}, input, out, err, false), 1);
  EXPECT_EQ(err.str(), "unionfind-view: cannot write to standard output\n");
}

TEST(Viewer, ReportsAnswersThatTheTableContradicts) {
  const Outcome r = view(tableLine({1, 1, 2}) +
                         "The root for  0 is 0...\nThe root for  7 is 7...\n"
                         "The root for  1 is 1...\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "unionfind-view: the root for 0 is 1, not 0\n"
            "unionfind-view: the answer for node 7 names a node outside the table (0 to 2)\n");
  EXPECT_NE(
      r.out.find("0 → 1 (1 step)  ✗ the transcript says 0\n7 is not in the table\n1 (0 steps)\n"),
      std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("2 questions took 1 step\n"), std::string::npos) << r.out;
}

TEST(Viewer, RefusesWhatItCannotDraw) {
  struct Case {
    const char* name;
    std::string transcript;
    std::vector<std::string_view> arguments;
    int status;
    std::string err;
  } cases[] = {
      {"no table",
       "Union Find\n",
       {},
       1,
       "unionfind-view: no table line (\"printParents(node#:parent#): ...\") in the transcript\n"},
      {"a damaged table",
       kHeading + "0:0, 1:",
       {},
       1,
       "unionfind-view: table entry 1 is cut short\n"},
      {"a table line without its line end",
       kHeading + "0:0, ",
       {},
       1,
       "unionfind-view: the table line is cut short after table entry 0\n"},
      {"a cycle",
       tableLine({1, 0}),
       {},
       1,
       "unionfind-view: table entry 0: the cycle 0 → 1 → 0 makes the table no forest\n"},
      {"an unknown option", "", {"--tree"}, 2, "unionfind-view: unknown option --tree\n"},
      {"an unknown colour",
       "",
       {"--color=sometimes"},
       2,
       "unionfind-view: unknown option --color=sometimes\n"},
      {"two files", "", {"a", "b"}, 2, "unionfind-view: more than one FILE\n"},
      {"a picture and a page",
       "",
       {"--html", "--svg"},
       2,
       "unionfind-view: --svg and --html do not go together\n"},
      {"two views",
       "",
       {"--full", "--focus"},
       2,
       "unionfind-view: --focus and --full do not go together\n"},
      {"a file that is not there",
       "",
       {"/nonexistent/run.txt"},
       1,
       "unionfind-view: cannot open /nonexistent/run.txt: No such file or directory\n"},
      {"a file that cannot be read",
       "",
       {"/"},
       1,
       "unionfind-view: cannot read /: Is a directory\n"},
  };
  for (const Case& c : cases) {
    const Outcome r = view(c.transcript, c.arguments);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_TRUE(r.err.starts_with(c.err)) << c.name << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.name;
  }
  const Outcome help = view("", {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("usage: unionfind-view [--svg | --html] [--focus | --full]"))
      << help.out;
  const Outcome version = view("", {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "unionfind-view " + std::string(kVersion) + "\n");
}

TEST(Viewer, ShowsWalksOfUpTo20StepsWhole) {
  const Outcome whole = view(tableLine(chain(21)) + "The root for  0 is 20...\n");
  EXPECT_NE(whole.out.find("\n0 → 1 → 2 → 3 → 4 → 5 → 6 → 7 → 8 → 9 → 10 → 11 → 12 → 13 → 14 → "
                           "15 → 16 → 17 → 18 → 19 → 20 (20 steps)\n"),
            std::string::npos)
      << whole.out;
  const Outcome shortened = view(tableLine(chain(22)) + "The root for  0 is 21...\n");
  EXPECT_NE(shortened.out.find("\n0 → 1 → 2 → 3 → 4 → 5 → 6 → 7 → 8 → 9 → … → 12 → 13 → 14 → 15 "
                               "→ 16 → 17 → 18 → 19 → 20 → 21 (21 steps)\n"),
            std::string::npos)
      << shortened.out;
}

// A hand-made chain of a million nodes: a walk to shorten, and deep lines to mark.
TEST(Viewer, ShortensALongWalk) {
  const Outcome r = view(tableLine(chain(1000000)) + "The root for  0 is 999999...\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.ends_with(
      "\n0 → 1 → 2 → 3 → 4 → 5 → 6 → 7 → 8 → 9 → … → 999990 → 999991 → 999992 → "
      "999993 → 999994 → 999995 → 999996 → 999997 → 999998 → 999999 (999999 steps)\n"
      "1000000 nodes in 1 tree; the tallest has height 999999; mean depth 499999.50;\n"
      "1 question took 999999 steps\n"));
  EXPECT_NE(r.out.find("\n[depth 999999] └── 0 *\n"), std::string::npos);
}

// The circles, links and labels of a picture; a small forest:
//      4           5
//    / | \         |
//   0  1  3        2
//         |
//         6
TEST(Viewer, DrawsAPictureOfEveryNodeAndQuestion) {
  const Outcome r = view(tableLine({4, 4, 5, 4, 4, 5, 3}) +
                             "The root for  6 is 4...\nThe root for  2 is 5...\n"
                             "The root for  6 is 4...\n",
                         {"--svg"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("<?xml")) << r.out;
  EXPECT_TRUE(r.out.ends_with("</svg>\n"));
  const auto all = [&](const char* pattern) {
    std::vector<std::string> found;
    const std::regex re(pattern);
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), re), end; it != end; ++it) {
      found.push_back((*it)[1].str() + ":" + (*it)[2].str());
    }
    return found;
  };
  EXPECT_EQ(all("<circle id=\"node-([0-9]+)\" class=\"([a-z0-9 ]+)\""),
            (std::vector<std::string>{"0:node", "1:node", "2:node walk w1 asked", "3:node walk w0",
                                      "4:node root walk w0", "5:node root walk w1",
                                      "6:node walk w0 asked"}));
  // Walk links come after, so above, every plain link.
  EXPECT_EQ(all("<path id=\"link-([0-9]+)\" class=\"([a-z0-9 ]+)\""),
            (std::vector<std::string>{"0:link", "1:link", "2:link walk w1", "3:link walk w0",
                                      "6:link walk w0"}));
  EXPECT_EQ(all("<g id=\"find-([0-9]+)\".*?>([0-9]+)</text>"),
            (std::vector<std::string>{"2:2", "6:1"}));
  EXPECT_EQ(all("class=\"find-text\"[^>]*>(find)\\(([^<]*)</text>"),
            (std::vector<std::string>{"find:2) = 5 (1 step)", "find:6) = 4 (2 steps)"}));
  EXPECT_EQ(all("class=\"(size)\" x=\"[0-9.]+\" y=\"[0-9.]+\">size ([0-9]+)<"),
            (std::vector<std::string>{"size:5", "size:2"}));
  EXPECT_NE(r.out.find(">depth 2</text>"), std::string::npos);
  EXPECT_EQ(r.out.find(">depth 3</text>"), std::string::npos);
  // The caption counts the steps of all questions.
  EXPECT_NE(r.out.find("3 questions took 5 steps</text>"), std::string::npos);
  EXPECT_EQ(r.out.find("k more nodes"), std::string::npos) << "no stub in the key without stubs";
}

// Every link, an elbow of vertical and horizontal lines, passes through no node but its ends.
TEST(Viewer, DrawsNoLinkThroughANode) {
  std::mt19937 random(5);
  for (int round = 0; round < 30; ++round) {
    const int n = 2 + static_cast<int>(random() % 80);
    const std::vector<int> parents = randomForest(random, n, static_cast<Kind>(round % 3));
    std::string answers;
    for (int q = 0; q < 3; ++q) {
      int x = static_cast<int>(random() % static_cast<unsigned>(n));
      answers += "The root for  " + std::to_string(x) + " is ";
      while (parents[x] != x) {
        x = parents[x];
      }
      answers += std::to_string(x) + "...\n";
    }
    const Outcome r = view(tableLine(parents) + answers, {"--svg"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::pair<double, double>> centre(n);
    static const std::regex circle(
        "<circle id=\"node-([0-9]+)\"[^>]*cx=\"([0-9.]+)\" cy=\"([0-9.]+)\" r=\"([0-9.]+)\"");
    double radius = 0;
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), circle), end; it != end; ++it) {
      centre[std::stoi((*it)[1])] = {std::stod((*it)[2]), std::stod((*it)[3])};
      radius = std::stod((*it)[4]);
    }
    static const std::regex link(
        "<path id=\"link-([0-9]+)\"[^>]*d=\"M([0-9.]+) ([0-9.]+) V([0-9.]+) H([0-9.]+) "
        "V([0-9.]+)\"");
    int links = 0;
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), link), end; it != end; ++it, ++links) {
      const int child = std::stoi((*it)[1]);
      const double x1 = std::stod((*it)[2]), y1 = std::stod((*it)[3]), bar = std::stod((*it)[4]),
                   x2 = std::stod((*it)[5]), y2 = std::stod((*it)[6]);
      EXPECT_EQ(std::make_pair(x1, y1 + radius), centre[child]) << "starts at the child";
      EXPECT_EQ(std::make_pair(x2, y2 - radius), centre[parents[child]]) << "ends at the parent";
      // Each segment as a box, which no other circle may reach into.
      const double segments[3][4] = {
          {x1, bar, x1, y1}, {std::min(x1, x2), bar, std::max(x1, x2), bar}, {x2, y2, x2, bar}};
      for (int x = 0; x < n; ++x) {
        if (x == child || x == parents[child]) {
          continue;
        }
        for (const auto& box : segments) {
          const double dx = std::max({box[0] - centre[x].first, 0.0, centre[x].first - box[2]});
          const double dy = std::max({box[1] - centre[x].second, 0.0, centre[x].second - box[3]});
          EXPECT_GT(std::hypot(dx, dy), radius) << "link-" << child << " through node " << x;
        }
      }
    }
    EXPECT_EQ(links, n - static_cast<int>(Children(parents.data(), n).roots().size()));
  }
}

// Many small trees make a block of shelves about 1600 pixels wide, in root order.
TEST(Viewer, SetsManyTreesInShelves) {
  std::vector<int> parents(300);
  std::iota(parents.begin(), parents.end(), 0);
  const Outcome r = view(tableLine(parents), {"--svg"});
  ASSERT_EQ(r.status, 0) << r.err;
  static const std::regex size("<svg [^>]*width=\"([0-9.]+)\" height=\"([0-9.]+)\"");
  std::smatch found;
  ASSERT_TRUE(std::regex_search(r.out, found, size));
  EXPECT_LE(std::stod(found[1]), 1600);
  static const std::regex circle(
      "<circle id=\"node-([0-9]+)\"[^>]*cx=\"([0-9.]+)\" cy=\"([0-9.]+)\"");
  std::vector<std::pair<double, double>> places;  // (y, x) in node order
  for (std::sregex_iterator it(r.out.begin(), r.out.end(), circle), end; it != end; ++it) {
    places.emplace_back(std::stod((*it)[3]), std::stod((*it)[2]));
  }
  ASSERT_EQ(places.size(), 300u);
  EXPECT_TRUE(std::is_sorted(places.begin(), places.end())) << "shelf by shelf, left to right";
  EXPECT_GT(places.back().first, places.front().first) << "more than one shelf";
}

// A forest too large for 4096 pixels at full size gets the focus, which --full overrides.
TEST(Viewer, FocusesAPictureTooLargeToShowWhole) {
  const std::string star = tableLine(std::vector<int>(2000, 1999)) + "The root for  0 is 1999...\n";
  const Outcome focus = view(star, {"--svg"});
  ASSERT_EQ(focus.status, 0) << focus.err;
  EXPECT_NE(focus.out.find("<g id=\"stub-1999\" class=\"stub\">"), std::string::npos);
  EXPECT_NE(focus.out.find(">+1998</text>"), std::string::npos);
  EXPECT_EQ(focus.out.find("id=\"node-1\""), std::string::npos);
  EXPECT_NE(focus.out.find("Not drawn: 0 trees without a question, 0 nodes."), std::string::npos);

  const Outcome two =
      view(tableLine({0, 0, 2}) + "The root for  1 is 0...\n", {"--svg", "--focus"});
  EXPECT_NE(two.out.find("Not drawn: 1 tree without a question, 1 node."), std::string::npos);

  // The largest full pictures, a chain and a row of 2000 nodes, stay within what renderers
  // take.
  for (const std::vector<int>& parents : {chain(2000), std::vector<int>(2000, 1999)}) {
    const Outcome r = view(tableLine(parents), {"--svg", "--full"});
    ASSERT_EQ(r.status, 0) << r.err;
    static const std::regex size("<svg [^>]*width=\"([0-9.]+)\" height=\"([0-9.]+)\"");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(r.out, found, size));
    EXPECT_LE(std::stod(found[1]), 32767);
    EXPECT_LE(std::stod(found[2]), 32767);
    EXPECT_GE(std::max(std::stod(found[1]), std::stod(found[2])), 30000)
        << "scaled to the largest side";
  }
}

}  // namespace
}  // namespace unionfind::view
