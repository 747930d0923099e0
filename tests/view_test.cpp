// unionfind-view: the whole run through the program, as text, picture and messages.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/version.hpp"
#include "drawing/scene.hpp"
#include "forests.hpp"
#include "program_output.hpp"
#include "view/viewer.hpp"

namespace unionfind::view {
namespace {

using common::kVersion;
using drawing::Children;

// Runs the viewer in-process on the transcript as its input and hands back both output texts and
// the status, so a test can compare whole runs without files or pipes. The arguments are views, so
// what they point to must outlive the call, as string literals do.
Outcome view(const std::string& transcript, std::vector<std::string_view> arguments = {}) {
  std::stringbuf input(transcript);
  std::ostringstream out;
  std::ostringstream err;
  const int status = runViewer(arguments, input, out, err, false);
  return {out.str(), err.str(), status};
}

// In this table 0 hangs under 1, 3 under 4, and 2 is a tree by itself. The summary follows from
// that: depths 1, 0, 0, 1, 0 have the mean 2/5 = 0.40, and the three walks take 1 + 1 + 0 = 2
// steps. Node 2 is both asked and root, and shows only the asked mark.
TEST(Viewer, DrawsTreesWalksAndASummary) {
  const Outcome r =
      view(tableLine({1, 1, 2, 4, 4}) + kPrompt + "The root for  0 is 1...\n" + kPrompt +
           "The root for  3 is 4...\n" + kPrompt + "The root for  2 is 2...\n");
  EXPECT_EQ(r.out,
            "1 (size 2) +\n"
            "└── 0 *\n"
            "2 *\n"
            "4 (size 2) +\n"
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
            "0 (size 2)\n└── 1\n\n2 nodes in 1 tree; the tallest has height 1; mean depth 0.50;\n0 "
            "questions took 0 steps\n")
      << "- is standard input, and no key without a mark";
}

// Up to 2000 nodes the text drawing shows every node, above that the focus.
TEST(Viewer, DrawsTheFocusAbove2000Nodes) {
  // Entry 1999 holds 1999, so that node is the root and 0 to 1998 are its children. The last two
  // children appear by name, which a shortened drawing would not give.
  const Outcome whole =
      view(tableLine(std::vector<int>(2000, 1999)) + "The root for  0 is 1999...\n");
  EXPECT_NE(whole.out.find("├── 1997\n└── 1998\n"), std::string::npos);
  // One node more tips the drawing into the focus: of 2001 nodes the root and the asked node 0 are
  // drawn, which leaves 1999 for the counting line.
  const Outcome focus =
      view(tableLine(std::vector<int>(2001, 2000)) + "The root for  0 is 2000...\n");
  EXPECT_TRUE(focus.out.starts_with("2000 (size 2001) +\n├── 0 *\n└── … 1999 more nodes\n(* asked"))
      << focus.out;
  // With no question at all there is nothing to focus on, so even the only tree shrinks to a
  // counted line.
  EXPECT_TRUE(view(tableLine(std::vector<int>(2001, 2000)))
                  .out.starts_with("… 1 tree without a question (2001 nodes)\n\n"));
}

// The cases share the table 1, 1, 2, whose nodes are 0 to 2: node 0 has root 1, and 1 and 2 are
// roots. Node 3 is therefore the first one outside.
TEST(Viewer, SetsTheStatusForEveryWrongAnswer) {
  struct Case {
    const char* name;
    std::string answers;
    std::vector<std::string_view> arguments;
    // A part of the expected message, looked up anywhere in the error text; empty means that the
    // run must succeed.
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
    // The expected status is derived from the message, so a case that expects a complaint also
    // expects status 1.
    EXPECT_EQ(r.status, c.err.empty() ? 0 : 1) << c.name;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.name << ": " << r.err;
  }
}

// Output that fails only when it is flushed: the failure still counts.
TEST(Viewer, FailsWhenTheOutputCannotBeFlushed) {
  // Writing into this buffer works as in any string buffer; only the flush reports failure. The
  // viewer can notice the error only if it flushes the stream and checks it afterwards, before it
  // settles the status.
  struct FailingSync : std::stringbuf {
    int sync() override { return -1; }
  } failing;
  // The stream does not own its buffer, so the buffer must be declared first and outlive it.
  std::ostream out(&failing);
  std::stringbuf input(tableLine({0}));
  std::ostringstream err;
  EXPECT_EQ(runViewer({}, input, out, err, false), 1);
  EXPECT_EQ(err.str(), "unionfind-view: cannot write to standard output\n");
}

// Wrong answers do not stop the run: the first contradicts the table, the second names a node
// outside it, the third is right. The messages keep the order of the answers, and the drawing
// still comes out.
TEST(Viewer, ReportsAnswersThatTheTableContradicts) {
  const Outcome r = view(tableLine({1, 1, 2}) +
                         "The root for  0 is 0...\nThe root for  7 is 7...\n"
                         "The root for  1 is 1...\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "unionfind-view: the root for 0 is 1, not 0\n"
            "unionfind-view: the answer for node 7 names a node outside the table (0 to 2)\n");
  // The walk is taken from the table, not from the answer, and the false root is only noted beside
  // it. Node 7 has no walk to show, but keeps its line between the other two.
  EXPECT_NE(
      r.out.find("0 → 1 (1 step)  ✗ the transcript says 0\n7 is not in the table\n1 (0 steps)\n"),
      std::string::npos)
      << r.out;
  // Node 7 is left out of the count, so the steps are 1 from node 0 and 0 from node 1.
  EXPECT_NE(r.out.find("2 questions took 1 step\n"), std::string::npos) << r.out;
}

TEST(Viewer, RefusesWhatItCannotDraw) {
  struct Case {
    const char* name;
    std::string transcript;
    std::vector<std::string_view> arguments;
    // Refused arguments give 2; a transcript or file that cannot be used gives 1.
    int status;
    // The beginning of the error text, program name included; more may follow it.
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
    // A refused run must leave standard output empty, so that nobody takes a partial drawing for a
    // result.
    EXPECT_EQ(r.out, "") << c.name;
  }
  // Help and version succeed on an empty transcript, which as input for a drawing would be refused
  // for its missing table.
  const Outcome help = view("", {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("usage: unionfind-view [--svg | --html] [--focus | --full]"))
      << help.out;
  const Outcome version = view("", {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "unionfind-view " + std::string(kVersion) + "\n");
}

// Walk lines break between two steps to keep within the width: 80 columns, or the terminal's.
TEST(Viewer, ShowsWalksOfUpTo20StepsWhole) {
  const Outcome whole = view(tableLine(chain(21)) + "The root for  0 is 20...\n");
  // Widths count columns, not bytes: an arrow is three bytes in UTF-8 but one column. Up to node
  // 17 the line takes 77 columns, and another \" → 18\" would make 82, past the 80 allowed.
  EXPECT_NE(whole.out.find("\n0 → 1 → 2 → 3 → 4 → 5 → 6 → 7 → 8 → 9 → 10 → 11 → 12 → 13 → 14 → "
                           "15 → 16 → 17\n    → 18 → 19 → 20 (20 steps)\n"),
            std::string::npos)
      << whole.out;
  // One step more and the walk is shortened to its first ten and last ten nodes: of 0 to 21, only
  // 10 and 11 give way to the dots.
  const Outcome shortened = view(tableLine(chain(22)) + "The root for  0 is 21...\n");
  EXPECT_NE(shortened.out.find("\n0 → 1 → 2 → 3 → 4 → 5 → 6 → 7 → 8 → 9 → … → 12 → 13 → 14 → 15 "
                               "→ 16 → 17 → 18\n    → 19 → 20 → 21 (21 steps)\n"),
            std::string::npos)
      << shortened.out;
  std::stringbuf input(tableLine(chain(21)) + "The root for  0 is 20...\n");
  std::ostringstream wide;
  std::ostringstream err;
  // The helper passes no width, so this run calls the viewer directly with 120 as the last
  // argument. The whole walk with its step count takes 103 columns.
  EXPECT_EQ(runViewer({}, input, wide, err, false, nullptr, 120), 0);
  EXPECT_NE(wide.str().find("→ 19 → 20 (20 steps)\n21 nodes"), std::string::npos) << wide.str();
}

// A hand-made chain of a million nodes: a walk to shorten, and deep lines to mark.
TEST(Viewer, ShortensALongWalk) {
  const Outcome r = view(tableLine(chain(1000000)) + "The root for  0 is 999999...\n");
  EXPECT_EQ(r.status, 0);
  // The summary still counts what the shortened walk omits. The depths run from 0 to 999999, so
  // their mean is 999999 / 2 = 499999.50.
  EXPECT_TRUE(r.out.ends_with(
      "\n0 → 1 → 2 → 3 → 4 → 5 → 6 → 7 → 8 → 9 → … → 999990 → 999991 → 999992 → 999993\n"
      "    → 999994 → 999995 → 999996 → 999997 → 999998 → 999999 (999999 steps)\n"
      "1000000 nodes in 1 tree; the tallest has height 999999; mean depth 499999.50;\n"
      "1 question took 999999 steps\n"));
  // A line this deep states its depth instead of being indented; the line break at the start of
  // the pattern shows that nothing stands before it.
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
  // Lists the matches in document order, each as its first two groups joined by a colon. A pattern
  // therefore needs two groups, which is why some below capture a fixed word such as size.
  const auto all = [&](const char* pattern) {
    std::vector<std::string> found;
    const std::regex re(pattern);
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), re), end; it != end; ++it) {
      found.push_back((*it)[1].str() + ":" + (*it)[2].str());
    }
    return found;
  };
  // The colour number follows the order in which nodes are first asked about: 6 gets w0 and 2 gets
  // w1. Node 3 lies on a walk but was not asked about, so it has no colour class.
  EXPECT_EQ(
      all("<circle id=\"node-([0-9]+)\" class=\"([a-z0-9 ]+)\""),
      (std::vector<std::string>{"0:node", "1:node", "2:node walk asked w1", "3:node walk",
                                "4:node root walk", "5:node root walk", "6:node walk asked w0"}));
  // Roots 4 and 5 have no parent and so no link.
  EXPECT_EQ(all("<path id=\"link-([0-9]+)\" class=\"([a-z0-9 -]+)\""),
            (std::vector<std::string>{"0:link", "1:link", "2:link", "3:link", "6:link"}));
  // Each walk's steps in its own colour, walk 1 from 6 and walk 2 from 2.
  EXPECT_EQ(all("<path class=\"(step w[0-9])\" data-walk=\"([0-9]+)\""),
            (std::vector<std::string>{"step w0:1", "step w0:1", "step w1:2"}));
  // Questions 1 and 3 asked about 6, question 2 about 2: a badge for each, in question order.
  EXPECT_EQ(all("<g id=\"find-([0-9]+)\".*?>([0-9]+)</text>"),
            (std::vector<std::string>{"6:1", "2:2"}));
  // Reads the question numbers on one node's label. The label is cut from its opening tag to the
  // end of that line, so it must be written on a single line; for a node without a label, substr
  // throws.
  const auto badges = [&](int node) {
    const std::size_t start = r.out.find("<g id=\"find-" + std::to_string(node) + "\"");
    const std::string label = r.out.substr(start, r.out.find('\n', start) - start);
    std::vector<int> numbers;
    static const std::regex badge("class=\"badge-number w[0-9]\"[^>]*>([0-9]+)<");
    for (std::sregex_iterator it(label.begin(), label.end(), badge), end; it != end; ++it) {
      numbers.push_back(std::stoi((*it)[1]));
    }
    return numbers;
  };
  // Both questions about node 6 share one label, which carries a badge for each.
  EXPECT_EQ(badges(6), (std::vector<int>{1, 3}));
  EXPECT_EQ(badges(2), (std::vector<int>{2}));
  EXPECT_EQ(all("class=\"find-text\"[^>]*>(find)\\(([^<]*)</text>"),
            (std::vector<std::string>{"find:6) = 4 (2 steps)", "find:2) = 5 (1 step)"}));
  // The tree of 4 holds 0, 1, 3, 4 and 6; the tree of 5 holds 2 and 5.
  EXPECT_EQ(all("class=\"(size)\" x=\"[0-9.]+\" y=\"[0-9.]+\">size ([0-9]+)<"),
            (std::vector<std::string>{"size:5", "size:2"}));
  // Node 6 is the deepest, two links below root 4, so the depth labels end at 2.
  EXPECT_NE(r.out.find(">depth 2</text>"), std::string::npos);
  EXPECT_EQ(r.out.find(">depth 3</text>"), std::string::npos);
  // The caption counts the steps of all questions.
  EXPECT_NE(r.out.find("3 questions took 5 steps</text>"), std::string::npos);
  EXPECT_EQ(r.out.find("k more nodes"), std::string::npos) << "no stub in the key without stubs";
}

// Every question is on the picture, repeats included, so that the labels add up to the
// caption: questions 1 3 1 1 6 on the dialogue guide's run.
TEST(Viewer, LabelsEveryQuestionAsTheCaptionCountsThem) {
  const std::vector<int> table = {9, 6, 5, 5, 4, 8, 7, 9, 10, 11, 10, 11};
  std::string answers;
  for (const char* node : {"1", "3", "1", "1", "6"}) {
    answers += kPrompt + "The root for  " + node + " is 0...\n";  // roots are not checked here
  }
  const Outcome r = view(tableLine(table) + answers, {"--svg"});
  // The answers name false roots, so the status is no use here; the caption is checked instead.
  // The walks from 1, 3 and 6 take 4, 3 and 3 steps, and with 1 asked three times that makes 12 +
  // 3 + 3 = 18.
  ASSERT_NE(r.out.find("5 questions took 18 steps</text>"), std::string::npos) << r.out;
  // Takes a label from its opening tag to the step count at its end, without crossing a line, and
  // captures the steps.
  static const std::regex label("<g id=\"find-[0-9]+\"[^\\n]*?\\((\\d+) steps?\\)</text></g>");
  static const std::regex badge("class=\"badge-number w[0-9]\"[^>]*>([0-9]+)<");
  std::vector<int> numbers;
  long long steps = 0;
  for (std::sregex_iterator it(r.out.begin(), r.out.end(), label), end; it != end; ++it) {
    // The inner iterator points into this string, so it needs a name; a temporary would be gone
    // before the loop body runs.
    const std::string group = it->str();
    for (std::sregex_iterator b(group.begin(), group.end(), badge), none; b != none; ++b) {
      numbers.push_back(std::stoi((*b)[1]));
      // The label's steps count once for each badge on it: node 1's label says 4 steps and has
      // badges 1, 3 and 4, so it adds 12.
      steps += std::stoi((*it)[1]);
    }
  }
  // Badges are grouped by node, so the numbers do not arrive in question order.
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(steps, 18);
}

// Every link, an elbow of vertical and horizontal lines, passes through no node but its ends.
TEST(Viewer, DrawsNoLinkThroughANode) {
  // The fixed seed makes the generator give the same sequence on each run, so a failure can be
  // repeated.
  std::mt19937 random(5);
  for (int round = 0; round < 30; ++round) {
    const int n = 2 + static_cast<int>(random() % 80);
    // The forests have 2 to 81 nodes, and the thirty rounds take the three kinds in turn, ten
    // each.
    const std::vector<int> parents = randomForest(random, n, static_cast<ForestKind>(round % 3));
    std::string answers;
    for (int q = 0; q < 3; ++q) {
      int x = static_cast<int>(random() % static_cast<unsigned>(n));
      answers += "The root for  " + std::to_string(x) + " is ";
      // Follows the parents to the root, so that each answer agrees with the table and the run
      // ends with status 0. The loop ends because the table is a forest, where a root is its own
      // parent.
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
      // One radius is kept for the whole picture, so the checks below rely on all circles having
      // the same size.
      radius = std::stod((*it)[4]);
    }
    // Groups 2 to 4 are the start and the height of the bar, 5 and 6 the optional trunk and its
    // upper bar, 7 and 8 the end. A change in how paths are written must be followed here; the
    // count after the loop catches links that no longer match.
    static const std::regex link(
        "<path id=\"link-([0-9]+)\"[^>]*d=\"M([0-9.]+) ([0-9.]+) V([0-9.]+)(?: H([0-9.]+) "
        "V([0-9.]+))? H([0-9.]+) V([0-9.]+)\"");
    int links = 0;
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), link), end; it != end; ++it, ++links) {
      const int child = std::stoi((*it)[1]);
      const double x1 = std::stod((*it)[2]), y1 = std::stod((*it)[3]), bar = std::stod((*it)[4]),
                   x2 = std::stod((*it)[7]), y2 = std::stod((*it)[8]);
      // A link from a wrapped node's later band goes along its bar to a trunk, up it to the
      // first band's bar, and along that.
      const bool trunked = (*it)[5].matched;
      // Without a trunk these fall back to the child's x and its own bar. The second and third
      // segments then shrink to a point, and one list of five serves both shapes.
      const double trunk = trunked ? std::stod((*it)[5]) : x1;
      const double top = trunked ? std::stod((*it)[6]) : bar;
      // In SVG y grows downwards, so a link leaves the top of the child's circle and ends at the
      // bottom of the parent's. The comparison is exact, and holds only while the printed
      // coordinates add up without rounding.
      EXPECT_EQ(std::make_pair(x1, y1 + radius), centre[child]) << "starts at the child";
      EXPECT_EQ(std::make_pair(x2, y2 - radius), centre[parents[child]]) << "ends at the parent";
      // Each segment as a box, which no other circle may reach into.
      const double segments[5][4] = {{x1, bar, x1, y1},
                                     {std::min(x1, trunk), bar, std::max(x1, trunk), bar},
                                     {trunk, top, trunk, bar},
                                     {std::min(trunk, x2), top, std::max(trunk, x2), top},
                                     {x2, y2, x2, top}};
      for (int x = 0; x < n; ++x) {
        if (x == child || x == parents[child]) {
          continue;
        }
        for (const auto& box : segments) {
          // The distance from the centre to the box along one axis, or 0 when the centre lies
          // within its span. A centre at 10 beside a box from 25 to 40 gives max(15, 0, -30) = 15.
          const double dx = std::max({box[0] - centre[x].first, 0.0, centre[x].first - box[2]});
          const double dy = std::max({box[1] - centre[x].second, 0.0, centre[x].second - box[3]});
          // The nearest point of the segment must lie outside the circle; even touching it fails.
          EXPECT_GT(std::hypot(dx, dy), radius) << "link-" << child << " through node " << x;
        }
      }
    }
    // Each node except the roots has exactly one link. Without this count, a pattern that matched
    // nothing would let the test pass.
    EXPECT_EQ(links, n - static_cast<int>(Children(parents.data(), n).roots().size()));
  }
}

// Many small trees make a block of shelves about 1600 pixels wide, in root order.
TEST(Viewer, SetsManyTreesInShelves) {
  std::vector<int> parents(300);  // 150 trees of two nodes: 2k + 1 under 2k
  for (int x = 0; x < 300; ++x) {
    parents[static_cast<std::size_t>(x)] = x - x % 2;
  }
  const Outcome r = view(tableLine(parents), {"--svg"});
  ASSERT_EQ(r.status, 0) << r.err;
  static const std::regex size("<svg [^>]*width=\"([0-9.]+)\" height=\"([0-9.]+)\"");
  std::smatch found;
  ASSERT_TRUE(std::regex_search(r.out, found, size));
  EXPECT_LE(std::stod(found[1]), 1600);
  // With no questions asked, the roots carry no walk class, so this exact class finds all of them.
  static const std::regex circle(
      "<circle id=\"node-([0-9]+)\" class=\"node root\"[^>]*cx=\"([0-9.]+)\" cy=\"([0-9.]+)\"");
  std::vector<std::pair<double, double>> places;  // of the roots: (y, x) in node order
  for (std::sregex_iterator it(r.out.begin(), r.out.end(), circle), end; it != end; ++it) {
    places.emplace_back(std::stod((*it)[3]), std::stod((*it)[2]));
  }
  ASSERT_EQ(places.size(), 150u);
  // Pairs compare by y first and x second, so sorted order means top shelf first and left to right
  // within a shelf. It needs the roots of one shelf to have exactly the same y.
  EXPECT_TRUE(std::is_sorted(places.begin(), places.end())) << "shelf by shelf, left to right";
  EXPECT_GT(places.back().first, places.front().first) << "more than one shelf";
}

// A forest too large for 4096 pixels at full size gets the focus, which --full overrides.
TEST(Viewer, FocusesAPictureTooLargeToShowWhole) {
  // Root 1999 over 1000 children, each of 1 to 999 over one child more: a row too wide to wrap.
  std::vector<int> wide(2000, 1999);
  for (int x = 1000; x < 1999; ++x) {
    // Node 1000 goes under 1, and 1998 under 999; node 0 stays a leaf of the root.
    wide[static_cast<std::size_t>(x)] = x - 999;
  }
  const std::string star = tableLine(wide) + "The root for  0 is 1999...\n";
  const Outcome focus = view(star, {"--svg"});
  ASSERT_EQ(focus.status, 0) << focus.err;
  EXPECT_NE(focus.out.find("<g id=\"stub-1999\" class=\"stub\">"), std::string::npos);
  // Only the root and the asked node 0 are drawn, so the stub stands for 2000 - 2 nodes.
  EXPECT_NE(focus.out.find(">+1998</text>"), std::string::npos);
  EXPECT_EQ(focus.out.find("id=\"node-1\""), std::string::npos);
  // The stub's nodes belong to the tree that was asked about, so they do not count as trees left
  // out.
  EXPECT_NE(focus.out.find("Not drawn: 0 trees without a question, 0 nodes."), std::string::npos);

  // The option asks for the focus on a forest that would fit whole. Node 2 is a tree of its own
  // without a question, and the caption uses the singular for it.
  const Outcome two =
      view(tableLine({0, 0, 2}) + "The root for  1 is 0...\n", {"--svg", "--focus"});
  EXPECT_NE(two.out.find("Not drawn: 1 tree without a question, 1 node."), std::string::npos);

  // The largest full picture, a chain of 2000 nodes, stays within what renderers take; a star
  // of 2000 nodes wraps its leaves into a grid, which needs no scaling.
  for (const bool isChain : {true, false}) {
    const Outcome r =
        view(tableLine(isChain ? chain(2000) : std::vector<int>(2000, 1999)), {"--svg", "--full"});
    ASSERT_EQ(r.status, 0) << r.err;
    static const std::regex size("<svg [^>]*width=\"([0-9.]+)\" height=\"([0-9.]+)\"");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(r.out, found, size));
    const double width = std::stod(found[1]);
    const double height = std::stod(found[2]);
    EXPECT_LE(width, 32767);
    EXPECT_LE(height, 32767);
    if (isChain) {
      // The lower bound keeps the chain from being shrunk much further than the limit demands.
      EXPECT_GE(std::max(width, height), 30000) << "scaled to the largest side";
    } else {
      // In a single row, 1999 leaves would be far wider than high; the ratio shows that they are
      // wrapped.
      EXPECT_LE(width, 3 * height) << "the star's grid";
      EXPECT_LE(width, 4096);
    }
  }
}

}  // namespace
}  // namespace unionfind::view
