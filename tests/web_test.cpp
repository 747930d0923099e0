// The lab as the page in the browser runs it: each line's result, refusal and frames against
// the lab run over pipes on the same script, the limits of the page, the files that lines
// write and that the user opens, and the JSON that the page's script reads.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "lab/compare.hpp"
#include "lab/session.hpp"
#include "web/lab_session.hpp"
#include "web/outcome_json.hpp"

namespace unionfind::web {
namespace {

// Each test in a fresh working directory, where the lab's FILE arguments land.
class WebSession : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "web-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(directory_);
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(directory_);
  }

 private:
  std::filesystem::path directory_;
  std::filesystem::path previous_;
};

struct Piped {
  std::string out;
  std::string err;
};

// The lab over `script` as typed lines (no prompts, no drawings), with `arguments`.
Piped pipedLab(const std::string& script, std::vector<std::string_view> arguments, unsigned seed) {
  std::stringbuf in(script);
  std::ostringstream out;
  std::ostringstream err;
  lab::Settings settings;
  settings.typed = true;  // as the page runs it: typed lines, no prompts or drawings
  settings.seed = seed;
  lab::runLab(arguments, in, out, err, settings);
  return {out.str(), err.str()};
}

std::string contentOf(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(WebSession, EachLineGivesWhatTheLabWritesForItAndRefusalsChangeNothing) {
  const std::vector<std::string> script = {
      "unify 0 1",  "unify 2 3", "unify 2 4",     "unify 0 4",   "draw",         "find 1",
      "compress 1", "frob 2",    "connected 1 5", "size 3",      "find 9",       "find x",
      "unify 1",    "undo",      "undo",          "count",       "seed 5",       "random",
      "stats",      "groups",    "parents",       "members 2",   "compress all", "new 3",
      "new -1",     "undo",      "help",          "  find   2 ", "union 1 2"};
  LabSession session("6", 5);
  std::string text = session.opening();
  std::string refusals;
  for (const std::string& line : script) {
    const std::vector<std::string> linesBefore = session.lines();
    const std::string pageBefore = session.livePage();
    const std::string pictureBefore = session.picture();
    const Outcome outcome = session.run(line);
    if (outcome.refusal) {
      refusals += *outcome.refusal + '\n';
      EXPECT_EQ(outcome.result, "") << line;
      EXPECT_EQ(session.lines(), linesBefore) << line;
      EXPECT_EQ(session.livePage(), pageBefore) << line;
      EXPECT_EQ(session.picture(), pictureBefore) << line;
    }
    EXPECT_EQ(outcome.line, outcome.refusal ? "" : session.lines().back()) << line;
    text += outcome.result;
  }
  std::string joined;
  for (const std::string& line : script) {
    joined += line + '\n';
  }
  const Piped piped = pipedLab(joined, {"6"}, 5);
  EXPECT_EQ(text, piped.out);
  EXPECT_EQ(refusals, piped.err);
  EXPECT_EQ(session.lines().back(), "union 1 2");
  EXPECT_EQ(session.lines()[session.lines().size() - 2], "find 2");  // its words, as typed
}

TEST_F(WebSession, EachLineAppendsTheFramesTheLabsPageAddsForIt) {
  LabSession session("6", 1);
  EXPECT_EQ(session.frameCount(), 1);
  struct Step {
    std::string line;
    int frames;  // after it
  } steps[] = {
      {"unify 0 1", 5},    // find(0), find(1), the sizes compared, the link
      {"find 1", 7},       // at 1, then one step
      {"count", 8},        // one frame of its own
      {"frob", 8},         // refused: none
      {"html x.html", 8},  // the page itself adds none
      {"undo", 9},
  };
  std::string appended = session.framesFrom(0);
  for (const Step& step : steps) {
    const int before = session.frameCount();
    session.run(step.line);
    EXPECT_EQ(session.frameCount(), step.frames) << step.line;
    appended += session.framesFrom(before);
  }
  EXPECT_EQ(session.framesFrom(9), "");
  EXPECT_EQ(session.chapters(), 4);  // html is none of them
  // The frames are those of the page that the lab writes for the session, each as it came:
  // its heading counted the commands there were then, which the page's script counts again.
  const std::string native = "native.html";
  pipedLab("unify 0 1\nfind 1\ncount\nhtml x.html\nundo\n", {"--html", native, "6"}, 1);
  const std::string page = contentOf(native);
  const auto framesOf = [](const std::string& html) {
    const std::size_t from = html.find("<section class=\"frame\"");
    return html.substr(from, html.find("</div>", from) - from);
  };
  EXPECT_EQ(framesOf(session.livePage()), framesOf(page));
  EXPECT_EQ(session.framesFrom(0), framesOf(page));
  const std::regex counted("command (\\d+) of \\d+:");
  EXPECT_EQ(std::regex_replace(appended, counted, "command $1:"),
            std::regex_replace(framesOf(page), counted, "command $1:"));
  EXPECT_NE(appended, framesOf(page));  // the first unify's frames said "command 1 of 1"
  // The live page holds no states; each comes when asked for, its table as the page's.
  EXPECT_NE(page.find("<template data-state=\"2\">"), std::string::npos);
  EXPECT_EQ(session.livePage().find("<template"), std::string::npos);
  for (int state = 0; state < 3; ++state) {
    const std::string drawn = session.state(state);
    const std::size_t at = page.find("<template data-state=\"" + std::to_string(state) + "\">");
    const std::size_t table = page.find("<table", at);
    EXPECT_EQ(drawn.substr(drawn.find("<table")),
              page.substr(table, page.find("</template>", at) - table))
        << state;
    EXPECT_EQ(drawn.rfind("<svg", 0), 0U) << state;
  }
  EXPECT_EQ(session.state(3), "");
  EXPECT_EQ(session.state(-1), "");
  EXPECT_NE(session.picture().find("<svg"), std::string::npos);
}

TEST_F(WebSession, PastTheLabsLimitsThereIsNoPageButAPictureWithTheFocus) {
  LabSession session("", 1);
  EXPECT_EQ(session.count(), "");
  EXPECT_EQ(session.opening(), "UnionFind constructor: Creating 10 nodes \n");
  const Outcome grown = session.run("new 100000");
  EXPECT_EQ(grown.result, "UnionFind constructor: Creating 100000 nodes \n");
  EXPECT_EQ(session.frameCount(), 0);
  EXPECT_EQ(session.livePage(), "");
  EXPECT_EQ(session.framesFrom(0), "");
  EXPECT_EQ(session.state(0), "");
  const std::string limit =
      "unionfind-lab: the page is for sessions of at most 2000 nodes, and this one has had more";
  EXPECT_EQ(session.pageRefusal(), limit);
  EXPECT_EQ(session.run("html x.html").refusal, limit);  // as the lab says it
  session.run("unify 4 99999");
  // The focus view: the tree of the last command's nodes, the other 99,998 trees counted.
  EXPECT_NE(session.picture().find("id=\"node-99999\""), std::string::npos);
  EXPECT_EQ(session.picture().find("id=\"node-5\""), std::string::npos);
}

TEST_F(WebSession, ACountTheLabRefusesGivesItsDefaultAndItsMessage) {
  struct Case {
    std::string count;
    std::string refusal;
  } cases[] = {
      {"abc", "unionfind-lab: abc is not a node count; give a number from 0 to 2147483647"},
      {"-3", "unionfind-lab: the node count must be from 0 to 2147483647, not -3"},
      {"--help", "unionfind-lab: --help is not a node count; give a number from 0 to 2147483647"},
      // An address can hold anything; the refusal names it on one line.
      {"5\nfind 1",
       "unionfind-lab: 5 find 1 is not a node count; give a number from 0 to "
       "2147483647"},
  };
  for (const Case& c : cases) {
    LabSession session(c.count, 1);
    EXPECT_EQ(session.startRefusal(), c.refusal);
    EXPECT_EQ(session.count(), "");
    EXPECT_EQ(session.opening(), "UnionFind constructor: Creating 10 nodes \n");
  }
  // White space around the count is the lab's word separator, not part of the count.
  for (const std::string count : {"12", " 12", "12 ", "12\t", "12\r", "\n12\n"}) {
    LabSession twelve(count, 1);
    EXPECT_EQ(twelve.startRefusal(), std::nullopt) << count;
    EXPECT_EQ(twelve.count(), "12") << count;
    EXPECT_EQ(twelve.opening(), "UnionFind constructor: Creating 12 nodes \n") << count;
    EXPECT_EQ(twelve.run("help").refusal, std::nullopt) << count;
  }
}

TEST_F(WebSession, QuitIsRefusedBlankLinesDoNothingAndLineEndsSeparateWords) {
  LabSession session("4", 1);
  EXPECT_EQ(session.run("quit").refusal,
            "unionfind-lab: the session in the page ends when the page is closed");
  const Outcome blank = session.run("   ");
  EXPECT_EQ(blank.refusal, std::nullopt);
  EXPECT_EQ(blank.result, "");
  EXPECT_TRUE(session.lines().empty());
  EXPECT_EQ(session.run("find 3").result, "3 (0 steps)\n");
  EXPECT_EQ(session.run("find 1\nfind 2").refusal,
            "unionfind-lab: find takes 1 argument, not 3: find a");
}

TEST_F(WebSession, LinesThatWriteFilesNameThemAndOpenedFilesKeepTheirContent) {
  LabSession session("4", 1);
  session.run("unify 0 1");
  const Outcome saved = session.run("save run.txt");
  EXPECT_EQ(saved.written, "run.txt");
  EXPECT_EQ(saved.result, "saved 4 nodes to run.txt\n");
  EXPECT_EQ(session.run("svg p.svg").written, "p.svg");
  EXPECT_EQ(session.run("compare random 20 cost.svg").written, "cost.svg");
  EXPECT_EQ(session.run("compare").written, "");
  EXPECT_EQ(session.run("compare c.svg").written, "c.svg");
  EXPECT_EQ(session.run("save /no/such/dir/run.txt").written, "");
  EXPECT_EQ(session.run("find 1").written, "");
  // An opened file gets a name of its own, and the lab reads it as it came.
  const std::string opened = "printParents(node#:parent#): 0:1, 1:1, 2:1, \n";
  EXPECT_EQ(session.addFile("run.txt", opened), "run-2.txt");
  EXPECT_EQ(session.addFile("my run", opened), "my-run");
  EXPECT_EQ(session.addFile("a/b.txt", opened), "a-b.txt");
  EXPECT_EQ(session.run("load run-2.txt").result, "loaded 3 nodes in 1 group from run-2.txt\n");
  // The lab overwrites it; the lines replayed before read it as it came, and those after the
  // lab's own content.
  session.run("unify 0 2");
  session.run("save run-2.txt");
  EXPECT_EQ(session.run("load run-2.txt").result, "loaded 3 nodes in 1 group from run-2.txt\n");
  EXPECT_EQ(session.run("find 2").result, "2 → 1 (1 step)\n");
  EXPECT_EQ(session.run("undo").result, "took back load run-2.txt; 1 group\n");
  EXPECT_EQ(contentOf("run-2.txt"),
            "UnionFind constructor: Creating 3 nodes \n"
            "printParents(node#:parent#): 0:1, 1:1, 2:1, \n");
}

// The numbers that `attribute`="..." takes in `svg`, in order.
std::vector<double> attributeValues(const std::string& svg, const std::string& attribute) {
  std::vector<double> values;
  const std::regex pattern(" " + attribute + "=\"([-0-9.]+)\"");
  for (std::sregex_iterator at(svg.begin(), svg.end(), pattern), end; at != end; ++at) {
    values.push_back(std::stod((*at)[1]));
  }
  return values;
}

// compare's plot is drawn again at the width the page shows it: the file's own at the width
// it is written, and narrower with the legend under the axes, its text no smaller and inside
// the width.
TEST_F(WebSession, ComparesPlotIsDrawnAgainAtTheWidthThePageShowsIt) {
  LabSession session("10", 1);
  EXPECT_EQ(session.plot(400), "");
  EXPECT_FALSE(session.run("compare random 50").plotted);
  EXPECT_FALSE(session.run("svg p.svg").plotted);
  EXPECT_EQ(session.plot(400), "");
  const Outcome plotted = session.run("compare random 200 c.svg");
  EXPECT_TRUE(plotted.plotted);
  EXPECT_EQ(session.plot(lab::kPlotWidth), contentOf("c.svg"));
  struct Case {
    double asked;
    double width;      // of the plot drawn
    bool legendBelow;  // the legend under the axes, in two columns
  };
  for (const Case& c : {Case{900, 900, false}, Case{1200, 1200, false}, Case{480, 480, true},
                        Case{345, 345, true}, Case{200, 300, true}}) {
    SCOPED_TRACE(c.asked);
    const std::string svg = session.plot(c.asked);
    EXPECT_EQ(attributeValues(svg, "width").front(), c.width);
    for (double size : attributeValues(svg, "font-size")) {
      EXPECT_GE(size, 14);
    }
    // The legend: a line and a name a pair, right of the axes or under them, its names (about
    // 8 px a character at 14 px) inside the width.
    const std::vector<double> tops = attributeValues(svg, "y1");
    ASSERT_EQ(tops.size(), 12U);
    const double axesBottom = attributeValues(svg, "height").front() - (c.legendBelow ? 142 : 0);
    for (std::size_t i = 0; i < tops.size(); ++i) {
      EXPECT_EQ(tops[i] > axesBottom, c.legendBelow) << "legend entry " << i;
    }
    const std::regex legendName("<text x=\"([0-9.]+)\" y=\"[0-9.]+\">([a-z]+ [a-z]+)<");
    int names = 0;
    for (std::sregex_iterator at(svg.begin(), svg.end(), legendName), end; at != end; ++at) {
      ++names;
      EXPECT_LT(std::stod((*at)[1]) + 8 * static_cast<double>((*at)[2].length()), c.width)
          << (*at)[2];
    }
    EXPECT_EQ(names, 12);
    // The title's lines, about 9 px a character at 16 px, inside the width.
    const std::regex titleLine("font-size=\"1[68]\">([^<]*)<");
    for (std::sregex_iterator at(svg.begin(), svg.end(), titleLine), end; at != end; ++at) {
      EXPECT_LE(12 + 9 * static_cast<double>((*at)[1].length()), c.width) << (*at)[1];
    }
  }
}

TEST_F(WebSession, AnOpenedFileThatLoadRefusesIsDropped) {
  LabSession session("4", 1);
  const std::string opened = session.addFile("junk.txt", "not a run\n");
  EXPECT_NE(session.run("load " + opened).refusal, std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(opened));
  // A file of the lab's own is kept, refused or not.
  std::ofstream("own.txt") << "not a run either\n";
  EXPECT_NE(session.run("load own.txt").refusal, std::nullopt);
  EXPECT_TRUE(std::filesystem::exists("own.txt"));
}

TEST_F(WebSession, TheJsonForThePageEscapesTheLabsTexts) {
  EXPECT_EQ(jsonString("a \"b\" \\ c\n\td\x01"), "\"a \\\"b\\\" \\\\ c\\n\\td\\u0001\"");
  EXPECT_EQ(jsonString("1 → 0"), "\"1 → 0\"");
  EXPECT_EQ(jsonString("\x0f\x10\x1b\x1f"), "\"\\u000f\\u0010\\u001b\\u001f\"");
  LabSession session("3", 7);
  Outcome outcome = session.run("unify 0 1");
  outcome.refusal = "no \"such\"";
  EXPECT_EQ(outcomeJson(session, outcome),
            "{\"result\": \"root 1 (1 node) goes under root 0 (1 node); 2 groups\\n\", "
            "\"refusal\": \"no \\\"such\\\"\", \"written\": \"\", \"plotted\": false, "
            "\"count\": \"3\", "
            "\"seed\": 7, \"line\": \"unify 0 1\"}");
  EXPECT_EQ(pageJson(session), "{\"frames\": 5, \"chapters\": 1, \"pageRefusal\": \"\"}");
  // The frames to add, and the shown states that they change: none of a small forest when a
  // find marks its walk, since its picture and table show every node whatever is marked.
  session.run("find 1");
  EXPECT_EQ(framesJson(session, 5)
                .rfind("{\"html\": \"<section class=\\\"frame\\\" data-frame=\\\"6\\\"", 0),
            0U);
  const auto redrawOf = [](const std::string& json) {
    return json.substr(json.rfind(", \"redraw\""));
  };
  session.run("find 2");
  EXPECT_EQ(redrawOf(framesJson(session, 7)), ", \"redraw\": []}");
  EXPECT_EQ(framesJson(session, 8), "{\"html\": \"\", \"redraw\": []}");
  // A table too large to show whole shows the entries marked, so a find there changes it.
  LabSession large("1500", 7);
  large.run("find 3");
  EXPECT_EQ(redrawOf(framesJson(large, 1)), ", \"redraw\": []}");  // state 0 is new to it
  large.run("find 4");
  EXPECT_EQ(redrawOf(framesJson(large, 2)), ", \"redraw\": [0]}");
  EXPECT_NE(large.state(0).find("<td data-node=\"4\">"), std::string::npos);
  session.run("new 2001");
  EXPECT_EQ(pageJson(session),
            "{\"frames\": 0, \"chapters\": 0, \"pageRefusal\": \"unionfind-lab: the page is for "
            "sessions of at "
            "most 2000 nodes, and this one has had more\"}");
}

}  // namespace
}  // namespace unionfind::web
