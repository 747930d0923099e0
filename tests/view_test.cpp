// unionfind-view: reading transcripts, checking the forest, the drawings and the whole run.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "view/drawing.hpp"
#include "view/transcript.hpp"
#include "view/viewer.hpp"

namespace unionfind::view {
namespace {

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
  } cases[] = {
      {"a saved run", run, true, {1, 1, 2, 4, 4}, std::nullopt, {{0, 1}, {3, 4}}},
      {"a terminal's echo and line ends",
       tableLine({0, 0}) + kPrompt + "1\r\nThe root for  1 is 0...\r\n",
       true,
       {0, 0},
       std::nullopt,
       {{1, 0}}},
      {"no line end at the end", kHeading + "0:0, ", true, {0}, std::nullopt, {}},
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
    }
  }
}

TEST(CheckForest, GivesDepthsOrNamesTheFirstBadEntry) {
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
      {"a negative parent", {-1}, {}, "table entry 0: its parent lies outside 0 to 0"},
      {"a cycle, named by its smallest node",
       {0, 3, 1, 2, 1},
       {},
       "table entry 1: node 1 lies on a cycle, so the table is no forest"},
      {"two cycles",
       {1, 0, 3, 2},
       {},
       "table entry 0: node 0 lies on a cycle, so the table is no forest"},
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
  EXPECT_NE(coloured.str().find("\x1b[1;33m6 *\x1b[0m"), std::string::npos) << coloured.str();
  EXPECT_NE(coloured.str().find("\x1b[36m4 +\x1b[0m"), std::string::npos) << coloured.str();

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

// Random forests of both kinds: every parent above its node (as unionfind links), and any
// forest (a random tree shape over shuffled node numbers).
std::vector<int> randomForest(std::mt19937& random, int n, bool upward) {
  std::vector<int> parents(static_cast<std::size_t>(n));
  if (upward) {
    for (int i = 0; i < n; ++i) {
      parents[i] = i + static_cast<int>(random() % static_cast<unsigned>(n - i));
    }
    return parents;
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

TEST(LayOut, KeepsItsRulesOnRandomForests) {
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    const int n = 1 + static_cast<int>(random() % 60);
    const std::vector<int> parents = randomForest(random, n, round % 2 == 0);
    const std::vector<Place> places = layOut(parents.data(), n);
    const Children children(parents.data(), n);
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
      for (int y = x + 1; y < n; ++y) {
        if (places[x].row == places[y].row) {
          EXPECT_GE(std::abs(places[x].x - places[y].x), 1.0) << x << " and " << y << " overlap";
        }
      }
    }
    for (std::size_t i = 1; i < children.roots().size(); ++i) {
      EXPECT_GT(places[children.roots()[i]].x, places[children.roots()[i - 1]].x)
          << "trees in root order";
    }
  }
}

struct Outcome {
  std::string out;
  std::string err;
  int status;
};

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
  EXPECT_EQ(
      r.out,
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
      "5 nodes in 3 trees; the tallest has height 1; mean depth 0.40; 3 questions took 2 steps\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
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
      {"a cycle",
       tableLine({1, 0}),
       {},
       1,
       "unionfind-view: table entry 0: node 0 lies on a cycle, so the table is no forest\n"},
      {"a picture too large",
       tableLine(std::vector<int>(2001, 2000)),
       {"--svg"},
       1,
       "unionfind-view: the picture is for at most 2000 nodes; this table has 2001\n"},
      {"an unknown option", "", {"--tree"}, 2, "unionfind-view: unknown option --tree\n"},
      {"two files", "", {"a", "b"}, 2, "unionfind-view: more than one FILE\n"},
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
  EXPECT_TRUE(help.out.starts_with("usage: unionfind-view [--svg] [FILE]\n")) << help.out;
}

// parents[i] = i + 1: one chain 0 -> 1 -> ... -> n-1.
std::vector<int> chain(int n) {
  std::vector<int> parents(static_cast<std::size_t>(n));
  std::iota(parents.begin(), parents.end(), 1);
  parents.back() = n - 1;
  return parents;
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

// A hand-made chain of a million nodes: too many to draw, and a walk to shorten.
TEST(Viewer, ShortensALongWalk) {
  const Outcome r = view(tableLine(chain(1000000)) + "The root for  0 is 999999...\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "The trees are not drawn: 1000000 nodes are more than 2000.\n\n"
            "0 → 1 → 2 → 3 → 4 → 5 → 6 → 7 → 8 → 9 → … → 999990 → 999991 → 999992 → "
            "999993 → 999994 → 999995 → 999996 → 999997 → 999998 → 999999 (999999 steps)\n"
            "1000000 nodes in 1 tree; the tallest has height 999999; mean depth 499999.50; "
            "1 question took 999999 steps\n");
}

TEST(Viewer, DrawsAPictureWithACircleForEachNode) {
  const Outcome r = view(tableLine({1, 1, 2, 4, 4}) + "The root for  0 is 1...\n", {"--svg"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("<?xml")) << r.out;
  EXPECT_TRUE(r.out.ends_with("</svg>\n"));
  static const std::regex circle(
      "<circle id=\"node-([0-9]+)\" class=\"([a-z ]+)\" cx=\"[0-9.]+\" "
      "cy=\"[0-9.]+\" r=\"15\"/>");
  std::vector<std::pair<int, std::string>> circles;
  for (std::sregex_iterator it(r.out.begin(), r.out.end(), circle), end; it != end; ++it) {
    circles.emplace_back(std::stoi((*it)[1]), (*it)[2]);
  }
  EXPECT_EQ(circles, (std::vector<std::pair<int, std::string>>{{0, "node walk asked"},
                                                               {1, "node root walk"},
                                                               {2, "node root"},
                                                               {3, "node"},
                                                               {4, "node root"}}));
}

// The largest pictures, a chain and a row of 2000 nodes, stay within what renderers take.
TEST(Viewer, ScalesALargePictureDown) {
  for (const std::vector<int>& parents : {chain(2000), std::vector<int>(2000, 1999)}) {
    const Outcome r = view(tableLine(parents), {"--svg"});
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
