// unionfind-lab: scripts and their output, union by size, undo, refused commands, a terminal
// session, and random command sequences against a small model of the forest.

#include "lab/lab.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "common/rule_names.hpp"
#include "dialogue/dialogue.hpp"
#include "lab/drawings.hpp"
#include "lab/interrupts.hpp"
#include "lab/line_editor.hpp"
#include "lab/session.hpp"
#include "program.hpp"
#include "program_output.hpp"
#include "rule_model.hpp"
#include "sanitized.hpp"
#include "scratch.hpp"
#include "view/viewer.hpp"

namespace unionfind::lab {
namespace {

const std::string kCreated4 = "UnionFind constructor: Creating 4 nodes \n";

// The lab over `script`, through pipes unless `terminal` is set.
Outcome runScript(const std::string& script, std::vector<std::string_view> arguments = {"4"},
                  bool terminal = false) {
  std::stringbuf in(script);
  std::ostringstream out;
  std::ostringstream err;
  Settings settings;
  settings.typed = terminal;
  settings.screen = terminal;
  const int status = runLab(arguments, in, out, err, settings);
  return {out.str(), err.str(), status};
}

std::string temporary(const std::string& name) {
  return scratchFolder() + "lab-" + name;
}

TEST(Lab, AnswersEachCommandOfAScript) {
  const std::string file = temporary("saved.txt");
  struct Case {
    std::string script;
    std::string output;
  } cases[] = {
      {"", kCreated4},
      {"\n  \nquit\nfind 0\n", kCreated4},
      {"unify 0 1\nunion 0 1\n", kCreated4 +
                                     "root 1 (1 node) goes under root 0 (1 node); 3 groups\n" +
                                     "0 and 1 are already in one group (root 0)\n"},
      {"unify 0 1\nunify 2 1\nfind 2\nfind 1\nfind 0\n",
       kCreated4 + "root 1 (1 node) goes under root 0 (1 node); 3 groups\n" +
           "root 2 (1 node) goes under root 0 (2 nodes); 2 groups\n" + "2 → 0 (1 step)\n" +
           "1 → 0 (1 step)\n" + "0 (0 steps)\n"},
      {"unify 0 1\nunify 2 3\nunify 1 3\nfind 3\nconnected 3 1\nconnected 0 0\n",
       kCreated4 + "root 1 (1 node) goes under root 0 (1 node); 3 groups\n" +
           "root 3 (1 node) goes under root 2 (1 node); 2 groups\n" +
           "root 2 (2 nodes) goes under root 0 (2 nodes); 1 group\n" + "3 → 2 → 0 (2 steps)\n" +
           "connected (root 0)\n" + "connected (root 0)\n"},
      {"unify 2 3\nconnected 0 3\nsize 3\nsize 0\nmembers 3\ngroups\nparents\ncount\nstats\n",
       kCreated4 + "root 3 (1 node) goes under root 2 (1 node); 3 groups\n" +
           "not connected (roots 0 and 2)\n" + "the group of 3 has 2 nodes\n" +
           "the group of 0 has 1 node\n" + "root 2: 2 3\n" +
           "printGroups(group#:node#s): 0:0, 1:1, 2:2 3, \n" +
           "printParents(node#:parent#): 0:0, 1:1, 2:2, 3:2, \n" +
           "countGroups() 3, groupCount 3\n" +
           "getParentCount 1, compareCount 1; the tallest tree has height 1; mean depth 0.25\n"},
      {"unify 0 1\nunify 2 3\nunify 1 3\ncompress 3\ncompress 3\ncompress all\nparents\n",
       kCreated4 + "root 1 (1 node) goes under root 0 (1 node); 3 groups\n" +
           "root 3 (1 node) goes under root 2 (1 node); 2 groups\n" +
           "root 2 (2 nodes) goes under root 0 (2 nodes); 1 group\n" + "repointed 3 at root 0\n" +
           "nothing to repoint: every node on the walk points at root 0\n" + "no entry changed\n" +
           "printParents(node#:parent#): 0:0, 1:0, 2:0, 3:0, \n"},
      {"unify 0 1\nunify 2 3\nunify 1 3\ncompress all\nundo\nparents\n",
       kCreated4 + "root 1 (1 node) goes under root 0 (1 node); 3 groups\n" +
           "root 3 (1 node) goes under root 2 (1 node); 2 groups\n" +
           "root 2 (2 nodes) goes under root 0 (2 nodes); 1 group\n" + "1 entry changed\n" +
           "took back compress all; 1 group\n" +
           "printParents(node#:parent#): 0:0, 1:0, 2:0, 3:2, \n"},
      {"new 2\nparents\nundo\ncount\n", kCreated4 + "UnionFind constructor: Creating 2 nodes \n" +
                                            "printParents(node#:parent#): 0:0, 1:1, \n" +
                                            "took back new 2; 4 groups\n" +
                                            "countGroups() 4, groupCount 4\n"},
      // A line read ahead of new names a node that the new forest lacks, in a comment.
      {"find 3\nnew 2\nfind 1\nfind 0 # not 3\n", kCreated4 + "3 (0 steps)\n" +
                                                      "UnionFind constructor: Creating 2 nodes \n" +
                                                      "1 (0 steps)\n" + "0 (0 steps)\n"},
      {"unify 1 3\nsave " + file + "\nnew 1\nload " + file + "\nsize 3\nparents\nundo\ncount\n",
       kCreated4 + "root 3 (1 node) goes under root 1 (1 node); 3 groups\n" + "saved 4 nodes to " +
           file + "\n" + "UnionFind constructor: Creating 1 nodes \n" +
           "loaded 4 nodes in 3 groups from " + file + "\n" + "the group of 3 has 2 nodes\n" +
           "printParents(node#:parent#): 0:0, 1:1, 2:2, 3:1, \n" + "took back load " + file +
           "; 1 group\n" + "countGroups() 1, groupCount 1\n"},
      // After save the forest still writes to the lab's output, not to the saved file.
      {"unify 0 1\nsave " + file + "\nparents\ngroups\ncount\n",
       kCreated4 + "root 1 (1 node) goes under root 0 (1 node); 3 groups\n" + "saved 4 nodes to " +
           file + "\n" + "printParents(node#:parent#): 0:0, 1:0, 2:2, 3:3, \n" +
           "printGroups(group#:node#s): 0:0 1, 2:2, 3:3, \n" + "countGroups() 3, groupCount 3\n"},
      {"seed 4294967295\n", kCreated4 + "seeded with 4294967295\n"},
      {"unify 0 3\ndraw\n", kCreated4 + "root 3 (1 node) goes under root 0 (1 node); 3 groups\n" +
                                "0 (size 2) *\n└── 3 * ← new link\n1\n2\n"
                                "(* asked, ← new link: the link the unify made)\n"},
      {"draw\n", kCreated4 + "0\n1\n2\n3\n"},
  };
  for (const Case& c : cases) {
    const Outcome run = runScript(c.script);
    EXPECT_EQ(run.out, c.output) << c.script;
    EXPECT_EQ(run.err, "") << c.script;
    EXPECT_EQ(run.status, 0) << c.script;
  }
}

// What save writes, unionfind-view reads; svg writes a picture with the last command's marks.
TEST(Lab, SavesARunTheViewerReadsAndAPicture) {
  const std::string run = temporary("run.txt");
  const std::string picture = temporary("forest.svg");
  EXPECT_EQ(runScript("unify 0 1\nunify 2 1\nsave " + run + "\nfind 2\nsvg " + picture + "\n").err,
            "");
  std::ostringstream out;
  std::ostringstream err;
  std::stringbuf none;
  const std::string_view arguments[] = {run};
  EXPECT_EQ(view::runViewer(arguments, none, out, err, false), 0) << err.str();
  EXPECT_EQ(out.str(),
            "0 (size 3)\n├── 1\n└── 2\n3\n\n4 nodes in 2 trees; the tallest has height 1; mean "
            "depth 0.50;\n"
            "0 questions took 0 steps\n");
  std::ifstream svg(picture);
  const std::string text((std::istreambuf_iterator<char>(svg)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("<title>unionfind-lab: 4 nodes in 2 groups, after find 2</title>"),
            std::string::npos);
  EXPECT_NE(text.find("id=\"node-2\" class=\"node walk"), std::string::npos);
  EXPECT_NE(text.find("id=\"node-0\" class=\"node root walk"), std::string::npos);
}

std::string contentsOf(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A session's page: html writes the frames so far, --html the whole session at its end.
TEST(Lab, WritesTheStepThroughPageOfItsSession) {
  const std::string page = temporary("session.html");
  const std::string atEnd = temporary("session-end.html");
  const auto frames = [](const std::string& file) {
    return occurrences(contentsOf(file), "data-frame=\"");
  };
  // The start, unify 1 0 (two walks of one frame, the sizes compared, then the link) and
  // find 1 (a root: one frame).
  const Outcome run =
      runScript("unify 1 0\nfind 1\nhtml " + page + "\nsize 0\n", {"--html", atEnd, "4"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("wrote 6 frames to " + page + "\n"), std::string::npos) << run.out;
  EXPECT_EQ(frames(page), 6U);
  EXPECT_EQ(frames(atEnd), 7U);  // and size 0
}

// The page records sessions of up to 2000 nodes, for their first 1000 commands; past either,
// --html says why there is no page, and leaves the file alone.
TEST(Lab, RecordsThePageUpToItsLimits) {
  const std::string page = temporary("limits.html");
  const std::string tooManyCommands =
      "unionfind-lab: the page is for sessions of at most 1000 commands, and this one has had "
      "more\n";
  const std::string tooManyNodes =
      "unionfind-lab: the page is for sessions of at most 2000 nodes, and this one has had more\n";
  struct Case {
    std::string nodes;
    std::string firstCommand;
    int finds;           // find 0 commands after the first
    std::size_t frames;  // of the page written at the end, or 0 for none
    std::string errStart;
    int status;
  } cases[] = {
      {"4", "find 0", 998, 1 + 999, "", 0},
      {"4", "find 0", 999, 1 + 1000, "", 0},
      {"4", "find 0", 1000, 0, tooManyCommands, 1},
      {"1999", "find 0", 0, 2, "", 0},
      {"2000", "find 0", 0, 2, "", 0},
      {"2001", "find 0", 0, 0,
       "unionfind-lab: --html: the page is for sessions of at most 2000 nodes, not 2001\nusage:",
       2},
      {"4", "new 2000", 1, 3, "", 0},
      {"4", "new 2001", 1, 0, tooManyNodes, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nodes + " nodes, " + c.firstCommand + " and " + std::to_string(c.finds) +
                 " finds");
    std::filesystem::remove(page);
    std::string script = c.firstCommand + "\n";
    for (int i = 0; i < c.finds; ++i) {
      script += "find 0\n";
    }
    const Outcome run = runScript(script, {"--html", page, c.nodes});
    EXPECT_TRUE(run.err.starts_with(c.errStart) && (c.errStart.empty() == run.err.empty()))
        << run.err;
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(occurrences(contentsOf(page), "data-frame=\""), c.frames);
    EXPECT_EQ(std::filesystem::exists(page), c.frames > 0);
  }
}

// A frame of a written page, as its markup gives it.
struct PageFrame {
  std::string operation;
  std::string step;
  std::string changed;  // the changed entries, "3 5", or empty
  long long getParentCount;
  long long compareCount;
};

std::vector<PageFrame> framesOf(const std::string& html) {
  const auto between = [&](std::size_t from, std::size_t end, const std::string& open,
                           const std::string& close) {
    const std::size_t start = html.find(open, from);
    if (start == std::string::npos || start > end) {
      return std::string();
    }
    return html.substr(start + open.size(),
                       html.find(close, start + open.size()) - start - open.size());
  };
  std::vector<PageFrame> frames;
  const std::string section = "<section class=\"frame\"";
  for (std::size_t at = html.find(section); at != std::string::npos;) {
    const std::size_t next = html.find(section, at + 1);
    const std::size_t end = next == std::string::npos ? html.size() : next;
    const std::string tag = html.substr(at, html.find('>', at) - at);
    PageFrame frame{between(at, end, "<span class=\"operation\">", "</span>"),
                    between(at, end, "<p class=\"step\">", "</p>"),
                    between(at, at + tag.size(), "data-changed=\"", "\""), 0, 0};
    std::istringstream counters(between(at, end, "getParentCount ", "</p>"));
    std::string dot;
    std::string name;
    counters >> frame.getParentCount >> dot >> name >> frame.compareCount;
    frames.push_back(frame);
    at = next;
  }
  return frames;
}

// The page of a session run by the lab itself says what the lab said, and its counters are the
// lab's: they never run backwards, and stand where the lab's stats say after each command.
TEST(Lab, ItsPageSaysWhatItSaidAndCountsAsItCounts) {
  const std::string page = temporary("told.html");
  const std::vector<std::string> commands = {
      "unify 0 1", "unify 2 3", "unify 1 3", "compress 3", "stats",       "size 3",
      "members 2", "count",     "undo",      "stats",      "find 3",      "connected 3 5",
      "stats",     "seed 9",    "random",    "undo",       "compress all"};
  std::string script;
  for (const std::string& command : commands) {
    script += command + "\n";
  }
  const Outcome run = runScript(script, {"--html", page, "6"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::vector<std::string> said;
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    said.push_back(line);
  }
  ASSERT_EQ(said.size(), 1 + commands.size()) << run.out;  // the creation line first
  const std::vector<PageFrame> frames = framesOf(contentsOf(page));
  // Each command's last frame: the frame before the next command's first.
  std::vector<PageFrame> last;
  for (std::size_t i = 1; i < frames.size(); ++i) {
    if (i + 1 == frames.size() || frames[i + 1].operation != frames[i].operation) {
      last.push_back(frames[i]);
    }
  }
  ASSERT_EQ(last.size(), commands.size());
  for (std::size_t i = 0; i < commands.size(); ++i) {
    SCOPED_TRACE(commands[i]);
    EXPECT_EQ(last[i].operation, commands[i]);
    const std::string& name = commands[i].substr(0, commands[i].find(' '));
    // Queries show the lab's result line, and the changes made by other means than the
    // structure's own go on with the entries changed; the structure's operations have the
    // page's own account of their steps.
    if (name == "random" || name == "undo") {
      EXPECT_TRUE(last[i].step.starts_with(said[i + 1] + " · ")) << last[i].step;
    } else if (name != "unify" && name != "find" && name != "connected" && name != "compress") {
      EXPECT_EQ(last[i].step, said[i + 1]);
    }
    if (name == "stats") {
      std::istringstream stats(said[i + 1]);
      std::string word;
      long long steps = -1;
      long long compares = -1;
      stats >> word >> steps >> word >> word >> compares;
      EXPECT_EQ(last[i - 1].getParentCount, steps);
      EXPECT_EQ(last[i - 1].compareCount, compares);
    }
  }
  EXPECT_EQ(last[8].changed, "3");  // undo put 3 back under 2
  for (std::size_t i = 1; i < frames.size(); ++i) {
    EXPECT_GE(frames[i].getParentCount, frames[i - 1].getParentCount) << "frame " << i + 1;
    EXPECT_GE(frames[i].compareCount, frames[i - 1].compareCount) << "frame " << i + 1;
  }
}

// The page of a session whose large forest every entry of changes: written, status 0.
TEST(Lab, WritesThePageAfterChangesToALargeForest) {
  const std::string page = temporary("large.html");
  for (const char* n : {"1000", "1500", "2000"}) {
    const Outcome run = runScript("seed 1\nrandom\ncompress all\nundo\n", {"--html", page, n});
    EXPECT_EQ(run.status, 0) << n << ": " << run.err;
    std::ifstream html(page);
    const std::string text((std::istreambuf_iterator<char>(html)),
                           std::istreambuf_iterator<char>());
    EXPECT_EQ(occurrences(text, "data-frame=\""), 5U) << n;  // the start, seed and each change
    EXPECT_TRUE(text.ends_with("</html>\n")) << n;
  }
}

std::string contentOf(const std::string& file) {
  std::ifstream in(file);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// After every command that changes the table by other means, the picture draws the changed
// entries (or counts those it folds), never a find that was not taken, never nothing.
TEST(Lab, DrawsTheChangedEntriesOfEveryChange) {
  const std::string run = temporary("changes.txt");
  const std::vector<std::string> commands = {"random", "compress all", "undo", "new", "load"};
  const auto pictureOf = [](std::string command) {
    std::replace(command.begin(), command.end(), ' ', '-');
    return temporary(command + ".svg");
  };
  for (const int n : {40, 100, 200, 2000}) {
    std::string script = "seed 3\n";
    for (const std::string& command : commands) {
      script += (command == "new"    ? "save " + run + "\nnew " + std::to_string(n)
                 : command == "load" ? "load " + run
                                     : command) +
                "\nsvg " + pictureOf(command) + "\n";
    }
    const Outcome done = runScript(script, {std::to_string(n)});
    ASSERT_EQ(done.status, 0) << done.err;
    for (const std::string& command : commands) {
      SCOPED_TRACE(std::to_string(n) + " nodes, " + command);
      const std::string svg = contentOf(pictureOf(command));
      EXPECT_GT(occurrences(svg, "<circle id=\"node-"), 0U);
      EXPECT_EQ(occurrences(svg, "find("), 0U);
      EXPECT_GT(occurrences(svg, " changed\" cx=") + occurrences(svg, "Folded: "), 0U);
    }
  }
}

// A unify draws its two finds as they were before the link, the new link, and why; a compress
// its repointed entries with the links they had, and no find.
TEST(Lab, DrawsAUnifyAndACompressAsWhatTheyDid) {
  const std::string unified = temporary("unify.svg");
  const std::string compressed = temporary("compress.svg");
  std::string script;
  for (int base : {0, 8}) {  // two trees of 8: 0 over 0 to 7, and 8 over 8 to 15
    for (const auto& [a, b] : {std::pair{0, 1}, {2, 3}, {0, 2}, {4, 5}, {6, 7}, {4, 6}, {0, 4}}) {
      script += "unify " + std::to_string(base + a) + " " + std::to_string(base + b) + "\n";
    }
  }
  script += "unify 7 15\nsvg " + unified + "\ncompress 15\nsvg " + compressed + "\n";
  const Outcome run = runScript(script, {"16"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string unify = contentOf(unified);
  EXPECT_NE(unify.find(">find(7) = 0 (3 steps)<"), std::string::npos);
  EXPECT_NE(unify.find(">find(15) = 8 (3 steps)<"), std::string::npos);
  EXPECT_EQ(occurrences(unify, "class=\"find-text\""), 2U);
  EXPECT_NE(unify.find(">root 8 (8 nodes) goes under root 0 (8 nodes): equal sizes, so 15's root "
                       "goes under 7's</text>"),
            std::string::npos);
  EXPECT_NE(unify.find("id=\"link-8\" class=\"link new-link\""), std::string::npos);
  const std::string compress = contentOf(compressed);
  EXPECT_EQ(occurrences(compress, "find("), 0U);
  EXPECT_NE(compress.find(">repointed 3 entries at root 0</text>"), std::string::npos);
  for (const auto& [node, old] : {std::pair{12, 8}, {14, 12}, {15, 14}}) {
    EXPECT_NE(compress.find("id=\"link-" + std::to_string(node) + "\" class=\"link changed\""),
              std::string::npos)
        << node;
    EXPECT_NE(compress.find("<g id=\"old-link-" + std::to_string(node) + "\""), std::string::npos)
        << node;
    EXPECT_NE(compress.find(">was " + std::to_string(old) + "</text>"), std::string::npos) << node;
  }
}

// A picture's caption carries the result of the command it shows, undo's shows the links it
// took back, and svg says what the picture holds: the whole forest, or which part of it.
TEST(Lab, ItsPicturesSayWhatTheCommandDidAndSvgWhatTheyHold) {
  const std::string file = temporary("told.svg");
  std::string joinAll;  // 25 nodes in one group
  for (int x = 1; x < 25; ++x) {
    joinAll += "unify 0 " + std::to_string(x) + "\n";
  }
  struct Case {
    const char* nodes;
    std::string script;
    std::vector<std::string> pictured;  // pieces of the picture
    std::string drew;                   // svg's result line
  } cases[] = {
      {"4", "unify 0 1\nfind 1\n", {">1 → 0 (1 step)</text>"}, "drew 4 nodes to " + file},
      {"4",
       "unify 2 3\nconnected 0 3\n",
       {">not connected (roots 0 and 2)</text>"},
       "drew 4 nodes to " + file},
      {"4", "unify 2 3\nconnected 3 2\n", {">connected (root 2)</text>"}, ""},
      {"4", "unify 2 3\nmembers 3\n", {">root 2: 2 3</text>"}, ""},
      {"4", "unify 2 3\nsize 3\n", {">the group of 3 has 2 nodes</text>"}, ""},
      {"25",
       joinAll + "members 7\n",
       {">root 0: 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 … and 5 more</text>"},
       ""},
      // undo of unify 1 3: 2 was under 0, and is a root again.
      {"4",
       "unify 0 1\nunify 2 3\nunify 1 3\nundo\n",
       {"id=\"node-2\" class=\"node root changed\"", "<g id=\"old-link-2\"", ">was 0</text>",
        ">took back unify 1 3: 1 entry changed</text>"},
       ""},
      // Too many nodes for a whole picture: the focus.
      {"7000",
       "unify 1 6994\nunify 5 6994\nfind 5\n",
       {">5 → 1 (1 step)</text>"},
       "drew 2 of 7000 nodes to " + file +
           " in focus: 1 more in a +k box; 6997 trees not drawn (6997 nodes)"},
      {"7000",
       "count\n",
       {},
       "drew 200 of 7000 nodes to " + file + " in focus: 6800 trees not drawn (6800 nodes)"},
      // Trees left out that hold more nodes than there are trees.
      {"7000",
       "unify 10 11\nunify 12 13\nunify 1 6994\nfind 6994\n",
       {},
       "drew 2 of 7000 nodes to " + file + " in focus: 6996 trees not drawn (6998 nodes)"},
      // Single nodes in runs: the whole forest fits.
      {"2000",
       "unify 1 1994\nfind 5\n",
       {">6–1993: one node each</text>", ">find(5) = 5 (0 steps)</text>"},
       "drew 2000 nodes to " + file},
      {"2000", "count\n", {">0–1999: one node each</text>"}, "drew 2000 nodes to " + file},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.nodes) + " nodes: " + c.script);
    const Outcome run = runScript(c.script + "svg " + file + "\n", {c.nodes});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string picture = contentOf(file);
    for (const std::string& piece : c.pictured) {
      EXPECT_NE(picture.find(piece), std::string::npos) << piece;
    }
    if (!c.drew.empty()) {
      EXPECT_TRUE(run.out.ends_with("\n" + c.drew + "\n")) << run.out;
    }
  }
}

// The smaller group goes under the larger whichever argument it is; a tie puts b's root
// under a's.
TEST(Lab, UnitesBySizeWithBsRootUnderAsOnATie) {
  struct Case {
    const char* before;
    const char* unify;
    const char* said;
  } cases[] = {
      {"", "unify 2 3", "root 3 (1 node) goes under root 2 (1 node); 3 groups"},
      {"", "unify 3 2", "root 2 (1 node) goes under root 3 (1 node); 3 groups"},
      {"unify 1 0\n", "unify 2 0", "root 2 (1 node) goes under root 1 (2 nodes); 2 groups"},
      {"unify 1 0\n", "unify 0 2", "root 2 (1 node) goes under root 1 (2 nodes); 2 groups"},
      {"unify 1 0\nunify 3 2\n", "unify 0 2",
       "root 3 (2 nodes) goes under root 1 (2 nodes); 1 group"},
  };
  for (const Case& c : cases) {
    const std::string output = runScript(std::string(c.before) + c.unify + "\n").out;
    const std::string last = output.substr(output.rfind('\n', output.size() - 2) + 1);
    EXPECT_EQ(last, std::string(c.said) + "\n") << c.before << c.unify;
  }
}

// Every change is taken back in turn, back to the start; then nothing is left to undo.
// random links every node anew, the last one included: a last node left under another root
// would close a cycle with the new links.
TEST(Lab, RandomLeavesTheLastNodeARootOnALinkedForest) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::ostringstream out;
    Lab lab(6, out);
    lab.unify(0, 5);  // 5 under 0
    std::srand(seed);
    lab.random();
    EXPECT_EQ(lab.forest().parents[5], 5) << seed;
  }
}

// random asks whether to stop in every pass of its over the nodes, every 65,536 nodes, and
// stopped at any question it leaves the forest as it was once abandoned.
TEST(Lab, RandomAsksWhetherToStopAsItGoes) {
  constexpr int kNodes = 1 << 20;
  constexpr int kNodesBetweenQuestions = 1 << 16;
  std::ostringstream out;
  Lab lab(kNodes, out);
  int asked = 0;
  int stopAt = 0;  // never
  lab.stopWhen([&] { return ++asked == stopAt; });
  std::srand(1);
  lab.random();
  lab.undo();
  // Noting the entries, linking and recording what changed: a question for each stretch.
  const int questions = asked;
  EXPECT_GE(questions, 3 * kNodes / kNodesBetweenQuestions);
  for (const int at : {1, questions / 2, questions - 1}) {
    SCOPED_TRACE(at);
    asked = 0;
    stopAt = at;
    const std::size_t version = lab.version();
    std::srand(1);
    EXPECT_THROW(lab.random(), Interrupted);
    lab.abandon(version);
    EXPECT_EQ(lab.forest().groupCount, kNodes);
    EXPECT_EQ(lab.forest().countGroups(), kNodes);
    EXPECT_FALSE(lab.undo());
  }
}

// Each long command asks whether to stop in every pass of its over the nodes, and stopped at
// any of its questions leaves, once abandoned, the forest and undo's history as it found them:
// the table, sizes, ranks and group count, and the changes undo keeps. Taken back by undo once
// done, as a Ctrl-C in the drawing after it has it, it leaves them so too. groups, which
// changes nothing, ends its line where it stopped.
TEST(Lab, StopsEachLongCommandAtAnyQuestionAndLeavesTheForestAsItWas) {
  constexpr int kNodes = 3 << 16;  // three questions a pass
  const std::string file = temporary("stopped-load.txt");
  struct Snapshot {
    std::vector<int> parents;
    std::vector<int> sizes;
    std::vector<int> ranks;
    int groupCount;
    std::size_t changes;
    std::size_t entries;
    std::size_t bytes;
    bool operator==(const Snapshot&) const = default;
  };
  const auto snapshot = [](const Lab& lab) {
    const UnionFind& forest = lab.forest();
    const auto table = [&](const std::unique_ptr<int[]>& entries) {
      return entries ? std::vector<int>(entries.get(), entries.get() + forest.N)
                     : std::vector<int>{};
    };
    return Snapshot{table(forest.parents), table(forest.groupSize), table(forest.groupRank),
                    forest.groupCount,     lab.changesMade(),       lab.entriesHeld(),
                    lab.historyBytes()};
  };
  struct Case {
    const char* command;
    UnionRule rule;
    int passes;  // over the nodes, each asking three times at least
    std::function<void(Lab&)> run;
  } cases[] = {
      {"random", UnionRule::size, 5, [](Lab& lab) { lab.random(); }},
      {"random", UnionRule::rank, 7, [](Lab& lab) { lab.random(); }},
      {"compress all", UnionRule::size, 2, [](Lab& lab) { lab.compressAll(); }},
      {"load", UnionRule::size, 2, [&](Lab& lab) { EXPECT_EQ(lab.load(file), std::nullopt); }},
      {"load", UnionRule::rank, 4, [&](Lab& lab) { EXPECT_EQ(lab.load(file), std::nullopt); }},
      {"groups", UnionRule::size, 4, [](Lab& lab) { lab.groups(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " under union " + std::string(common::ruleName(c.rule)));
    std::ostringstream out;
    Lab lab(kNodes, out);
    lab.chooseUnionRule(c.rule);
    std::srand(3);
    lab.random();
    ASSERT_EQ(lab.save(file), std::nullopt);
    lab.unify(0, kNodes - 1);  // the forest that load replaces differs from the file's
    out.str("");
    int asked = 0;
    int stopAt = 0;  // never
    // As a Ctrl-C is, the answer is kept once given.
    lab.stopWhen([&] { return ++asked >= stopAt && stopAt > 0; });
    const Snapshot before = snapshot(lab);
    std::srand(4);
    c.run(lab);
    const std::string listing = out.str();
    const int questions = asked;
    int least = c.passes * 3;
    if (std::string_view(c.command) == "load") {  // and one a piece of the file read
      least += static_cast<int>(std::filesystem::file_size(file) >> 16);
    }
    EXPECT_GE(questions, least);
    if (lab.changesMade() != before.changes) {
      EXPECT_TRUE(lab.undo());
    }
    EXPECT_TRUE(snapshot(lab) == before) << "taken back by undo";
    for (int at = 1; at <= questions; ++at) {
      SCOPED_TRACE(at);
      out.str("");
      asked = 0;
      stopAt = at;
      const std::size_t version = lab.version();
      std::srand(4);
      if (std::string_view(c.command) == "groups") {
        c.run(lab);
        EXPECT_TRUE(listing.starts_with(out.str()));
        EXPECT_FALSE(out.str().ends_with('\n'));
      } else {
        EXPECT_THROW(c.run(lab), Interrupted);
        lab.abandon(version);
      }
      ASSERT_TRUE(snapshot(lab) == before);
    }
    lab.unify(1, 2);  // the next change is noted, and taken back, as ever
    EXPECT_TRUE(lab.undo());
    EXPECT_TRUE(snapshot(lab) == before);
  }
}

TEST(Lab, UndoesEveryChangeBackToTheStart) {
  std::ostringstream out;
  Lab lab(6, out);
  const auto table = [&] {
    return std::vector<int>(lab.forest().parents.get(),
                            lab.forest().parents.get() + lab.forest().N);
  };
  std::vector<std::vector<int>> tables = {table()};
  std::vector<int> groupCounts = {6};
  const auto changed = [&] {
    tables.push_back(table());
    groupCounts.push_back(lab.forest().groupCount);
  };
  lab.unify(0, 1);
  changed();
  lab.unify(2, 3);
  changed();
  lab.find(3);
  lab.unify(1, 3);  // unchanged by the find between
  changed();
  lab.unify(3, 0);  // already one group: not a change
  lab.compress(3);
  changed();
  std::srand(5);
  lab.random();
  changed();
  lab.newForest(3);
  changed();
  lab.compressAll();  // 3 fresh nodes: nothing changes
  for (std::size_t step = tables.size() - 1; step > 0; --step) {
    EXPECT_EQ(table(), tables[step]) << step;
    EXPECT_TRUE(lab.undo()) << step;
    EXPECT_EQ(table(), tables[step - 1]) << step;
    EXPECT_EQ(lab.forest().groupCount, groupCounts[step - 1]) << step;
    EXPECT_EQ(lab.forest().countGroups(), groupCounts[step - 1]) << step;
  }
  for (int x = 0; x < 6; ++x) {
    EXPECT_EQ(lab.forest().sizeOf(x), 1);
  }
  EXPECT_FALSE(lab.undo());
}

// Under every pair of rules, each command that changed the table (a find that repointed
// entries among them) is taken back by undo, to the table, sizes and ranks it found.
TEST(Lab, UndoTakesBackWhatEveryRuleChanged) {
  struct State {
    std::vector<int> parents;
    std::vector<int> sizes;  // at the roots
    std::vector<int> ranks;  // at the roots, under union by rank
    bool operator==(const State&) const = default;
  };
  for (FindRule findRule : common::kFindRules) {
    for (UnionRule unionRule : common::kUnionRules) {
      SCOPED_TRACE(std::string(common::ruleName(unionRule)) + " " +
                   std::string(common::ruleName(findRule)));
      std::ostringstream out;
      Lab lab(12, out);
      const auto state = [&] {
        const UnionFind& forest = lab.forest();
        State now{{forest.parents.get(), forest.parents.get() + forest.N}, {}, {}};
        for (int x = 0; x < forest.N; ++x) {
          const bool root = forest.parents[x] == x;
          now.sizes.push_back(root ? forest.groupSize[x] : 0);
          now.ranks.push_back(root && forest.groupRank ? forest.groupRank[x] : 0);
        }
        return now;
      };
      std::mt19937 random(7);
      for (int i = 0; i < 8; ++i) {  // some trees before the rules are chosen
        lab.unify(static_cast<int>(random() % 12), static_cast<int>(random() % 12));
      }
      lab.chooseUnionRule(unionRule);
      lab.chooseFindRule(findRule);
      std::vector<State> before;
      for (int step = 0; step < 200; ++step) {
        const int a = static_cast<int>(random() % 12);
        const int b = static_cast<int>(random() % 12);
        const State now = state();
        const std::size_t version = lab.version();
        switch (random() % 5) {
          case 0:
          case 1:
            lab.unify(a, b);
            break;
          case 2:
            lab.find(a);
            break;
          case 3:
            lab.connected(a, b);
            break;
          case 4:
            if (!before.empty()) {
              ASSERT_TRUE(lab.undo());
              ASSERT_EQ(state(), before.back()) << "step " << step;
              before.pop_back();
            }
            continue;
        }
        if (lab.version() != version) {
          before.push_back(now);
          EXPECT_FALSE(lab.marks().changed.empty() && !lab.marks().newLink) << "step " << step;
        } else {
          EXPECT_EQ(state(), now) << "a change that undo cannot see, step " << step;
        }
      }
    }
  }
}

TEST(Lab, SaysAndChoosesTheRules) {
  const Outcome run = runScript(
      "rule\nrule find halve\nrule union rank\nunify 0 1\nunify 1 2\nfind 2\nstats\n"
      "rule find nowhere\nrule union\nrule size\nrule union height\n");
  EXPECT_EQ(run.out, kCreated4 +
                         "rules: union size, find walk\n"
                         "rules now: union size, find halve\n"
                         "rules now: union rank, find halve\n"
                         "root 1 (1 node) goes under root 0 (1 node); 3 groups\n"
                         "root 2 (1 node) goes under root 0 (2 nodes); 2 groups\n"
                         "2 → 0 (1 step)\n"
                         "getParentCount 2, compareCount 0; the tallest tree has height 1; mean "
                         "depth 0.50; rules used: union size and rank, find walk and halve\n");
  const std::string usage =
      "rule takes nothing, union size|rank|none or find walk|compress|halve|split\n";
  EXPECT_EQ(run.err, "unionfind-lab: line 8: no find rule nowhere; " + usage +
                         "unionfind-lab: line 9: " + usage + "unionfind-lab: line 10: " + usage +
                         "unionfind-lab: line 11: no union rule height; " + usage);
}

TEST(Lab, AFindThatRepointsSaysWhatItChanged) {
  // The chain 0 -> 1 -> 2 -> 3 -> 4, made without union by size.
  const std::string chain = "rule union none\nunify 1 0\nunify 2 1\nunify 3 2\nunify 4 3\n";
  const struct {
    const char* rule;
    const char* said;
  } cases[] = {
      {"walk", "0 → 1 → 2 → 3 → 4 (4 steps)\n"},
      {"compress",
       "0 → 1 → 2 → 3 → 4 (4 steps); repointed 0 from 1 to 4, 1 from 2 to 4, 2 from 3 to 4\n"},
      {"halve", "0 → 2 → 4 (2 steps); repointed 0 from 1 to 2, 2 from 3 to 4\n"},
      {"split",
       "0 → 1 → 2 → 3 → 4 (4 steps); repointed 0 from 1 to 2, 1 from 2 to 3, 2 from 3 to 4\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    const Outcome run = runScript(chain + "rule find " + c.rule + "\nfind 0\nundo\n", {"5"});
    std::istringstream lines(run.out);
    std::vector<std::string> said;
    for (std::string line; std::getline(lines, line);) {
      said.push_back(line + "\n");
    }
    ASSERT_GE(said.size(), 3U);
    EXPECT_EQ(said[said.size() - 2], c.said);
    // The walk changed nothing, so undo takes back the last link.
    EXPECT_EQ(said.back(), std::string(c.rule) == "walk" ? "took back unify 4 3; 2 groups\n"
                                                         : "took back find 0; 1 group\n");
  }
}

// compare runs the session's commands since its forest was made, from that forest, under
// every pair of rules; each row gives what the model of the rules gives.
TEST(Lab, CompareGivesWhatEachPairOfRulesDoes) {
  std::ostringstream out;
  Lab lab(20, out);
  std::mt19937 random(3);
  lab.unify(0, 1);  // before random: not compared
  std::srand(2);
  lab.random();  // the forest compare starts from
  const std::vector<int> made(lab.forest().parents.get(), lab.forest().parents.get() + 20);
  std::vector<Operation> script;
  for (int i = 0; i < 60; ++i) {
    const int a = static_cast<int>(random() % 20);
    const int b = static_cast<int>(random() % 20);
    switch (i % 3) {
      case 0:
        lab.unify(a, b);
        script.push_back({Operation::Kind::unify, a, b});
        break;
      case 1:
        lab.find(a);
        script.push_back({Operation::Kind::find, a});
        break;
      case 2:
        lab.connected(a, b);
        script.push_back({Operation::Kind::connected, a, b});
        break;
    }
    if (i == 30) {
      lab.chooseFindRule(FindRule::split);  // the session's rules change nothing compared
    }
  }
  EXPECT_EQ(lab.compare(""), std::nullopt);
  std::istringstream rows(lab.said());
  std::string line;
  std::getline(rows, line);  // the header
  for (UnionRule join : common::kUnionRules) {
    for (FindRule find : common::kFindRules) {
      const std::string words =
          std::string(common::ruleName(join)) + " " + std::string(common::ruleName(find));
      SCOPED_TRACE(words);
      model::Model model(20);
      model.parent = made;
      model.size.assign(20, 1);
      for (int x = 0; x < 20; ++x) {  // sizes as recountGroups leaves them
        if (model.rootOf(x) != x) {
          ++model.size[model.rootOf(x)];
        }
      }
      model.choose(find, join);
      for (const Operation& operation : script) {
        if (operation.kind == Operation::Kind::unify) {
          model.unify(operation.a, operation.b);
        } else {
          model.getGroup(operation.a);
          if (operation.kind == Operation::Kind::connected) {
            model.getGroup(operation.b);
          }
        }
      }
      int tallest = 0;
      for (int x = 0; x < 20; ++x) {
        tallest = std::max(tallest, model.depthOf(x));
      }
      ASSERT_TRUE(std::getline(rows, line));
      std::istringstream row(line);
      std::string unionWord, findWord, mean, perFind;
      int rowTallest = -1;
      long long steps = -1;
      row >> unionWord >> findWord >> rowTallest >> mean >> steps >> perFind;
      EXPECT_EQ(unionWord + " " + findWord, words);
      EXPECT_EQ(rowTallest, tallest);
      EXPECT_EQ(steps, model.steps);
      char modelPerFind[32];
      std::snprintf(modelPerFind, sizeof modelPerFind, "%.2f",
                    static_cast<double>(model.steps) / static_cast<double>(model.finds));
      EXPECT_EQ(perFind, modelPerFind);
    }
  }
  EXPECT_FALSE(std::getline(rows, line));
  // The session's forest is left as it was.
  const std::vector<int> now(lab.forest().parents.get(), lab.forest().parents.get() + 20);
  const std::string plot = temporary("compare.svg");
  EXPECT_EQ(lab.compareRandom(500, plot), std::nullopt);
  EXPECT_TRUE(lab.said().ends_with("plotted to " + plot + "\n")) << lab.said();
  EXPECT_EQ(std::vector<int>(lab.forest().parents.get(), lab.forest().parents.get() + 20), now);
  EXPECT_EQ(lab.forest().findRule(), FindRule::split);
  // The plot: one line a pair, each named in the legend, and no text under 12 px.
  std::ifstream drawn(plot);
  const std::string svg((std::istreambuf_iterator<char>(drawn)), std::istreambuf_iterator<char>());
  std::size_t lines = 0;
  for (std::size_t at = svg.find("<polyline"); at != std::string::npos;
       at = svg.find("<polyline", at + 1)) {
    ++lines;
  }
  EXPECT_EQ(lines, 12U);
  EXPECT_NE(svg.find(">rank halve</text>"), std::string::npos);
  EXPECT_EQ(svg.find("font-size=\"1"), svg.find("font-size=\"14\""));
  EXPECT_TRUE(lab.compareRandom(10, temporary("no-such-folder/x.svg")).has_value());
}

// undo takes the command it takes back off compare's commands, leaving the others, also those
// that changed nothing; after new or random taken back, compare starts from the forest brought
// back, with no commands.
TEST(Lab, CompareRerunsNoCommandThatUndoTookBack) {
  using Kind = Operation::Kind;
  struct Case {
    std::string name;
    // The session, which sets `start` to the forest compare is to start from when that is not
    // the lab's first.
    std::function<void(Lab& lab, UnionFind& start)> session;
    std::vector<Operation> compared;  // what compare is to rerun
  };
  const Case cases[] = {
      {"a unify taken back",
       [](Lab& lab, UnionFind& /*start*/) {
         lab.unify(1, 2);
         lab.undo();
       },
       {}},
      {"a find that changed nothing stays",
       [](Lab& lab, UnionFind& /*start*/) {
         lab.unify(0, 1);
         lab.find(2);
         lab.undo();
       },
       {{Kind::find, 2}}},
      {"the commands before stay",
       [](Lab& lab, UnionFind& /*start*/) {
         lab.unify(0, 1);
         lab.unify(2, 3);
         lab.connected(0, 3);
         lab.undo();
       },
       {{Kind::unify, 0, 1}, {Kind::connected, 0, 3}}},
      {"a unify of nodes already joined stays",
       [](Lab& lab, UnionFind& /*start*/) {
         lab.unify(0, 1);
         lab.unify(0, 1);
         lab.undo();
       },
       {{Kind::unify, 0, 1}}},
      {"a find that repointed, then the unify before it",
       [](Lab& lab, UnionFind& /*start*/) {
         lab.chooseFindRule(FindRule::compress);
         lab.unify(0, 1);
         lab.unify(2, 3);
         lab.unify(0, 2);
         lab.find(3);  // 3 -> 2 -> 0
         lab.undo();
         lab.undo();
       },
       {{Kind::unify, 0, 1}, {Kind::unify, 2, 3}}},
      {"compress taken back, which compare does not rerun",
       [](Lab& lab, UnionFind& /*start*/) {
         lab.unify(0, 1);
         lab.unify(2, 3);
         lab.unify(0, 2);
         lab.compress(3);
         lab.undo();
       },
       {{Kind::unify, 0, 1}, {Kind::unify, 2, 3}, {Kind::unify, 0, 2}}},
      {"random taken back",
       [](Lab& lab, UnionFind& start) {
         std::srand(4);
         lab.unify(0, 1);
         lab.random();
         lab.find(4);
         lab.undo();
         start = lab.forest();
       },
       {}},
      {"new taken back, after a unify on the new forest",
       [](Lab& lab, UnionFind& start) {
         lab.unify(0, 1);
         lab.newForest(5);
         lab.unify(2, 3);
         lab.undo();
         lab.undo();
         start = lab.forest();
       },
       {}},
      {"a second random, and a unify on its forest",
       [](Lab& lab, UnionFind& start) {
         std::srand(4);
         lab.random();
         lab.random();
         start = lab.forest();
         lab.unify(0, 7);
       },
       {{Kind::unify, 0, 7}}},
      {"random taken back after another",
       [](Lab& lab, UnionFind& start) {
         std::srand(4);
         lab.random();
         lab.unify(2, 5);
         lab.random();
         lab.undo();
         start = lab.forest();
       },
       {}},
      {"a unify after random taken back",
       [](Lab& lab, UnionFind& start) {
         std::srand(4);
         lab.unify(0, 1);
         lab.random();
         lab.undo();
         start = lab.forest();
         lab.unify(0, 7);
       },
       {{Kind::unify, 0, 7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out;
    Lab lab(8, out);
    UnionFind start(8, UnionFind::quiet, out);
    c.session(lab, start);
    ASSERT_EQ(lab.compare(""), std::nullopt);
    EXPECT_EQ(lab.said(), tableOf(compareRules(start, c.compared)));
  }
}

// A linear axis's ticks: 0, then steps of 1, 2, 2.5 or 5 times a power of ten, 4 to 6 of them
// where they can be, up to the first at or above the largest value; whole numbers for counts.
TEST(Plot, TicksTheLinearAxesAtRoundValues) {
  struct Case {
    double most;
    bool whole;
    int mostTicks;
    std::vector<double> ticks;
  };
  const Case cases[] = {
      {887, true, 6, {0, 200, 400, 600, 800, 1000}},
      {1000, true, 6, {0, 200, 400, 600, 800, 1000}},
      {1001, true, 6, {0, 200, 400, 600, 800, 1000, 1200}},
      {16646, true, 6, {0, 5000, 10000, 15000, 20000}},
      {13, false, 6, {0, 2.5, 5, 7.5, 10, 12.5, 15}},
      {13, true, 6, {0, 5, 10, 15}},  // no whole step between 2 (7 ticks) and 5
      {30, true, 6, {0, 5, 10, 15, 20, 25, 30}},
      {7, true, 6, {0, 2, 4, 6, 8}},
      {3, true, 6, {0, 1, 2, 3}},
      {1, true, 6, {0, 1}},
      {1, false, 6, {0, 0.2, 0.4, 0.6, 0.8, 1}},
      {0.6, false, 6, {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6}},
      {0.65, false, 6, {0, 0.2, 0.4, 0.6, 0.8}},
      {10'000'000, true, 6, {0, 2e6, 4e6, 6e6, 8e6, 1e7}},
      {10'000'000, true, 2, {0, 5e6, 1e7}},  // a narrow plot's x axis
      {3547, true, 3, {0, 2000, 4000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.most << (c.whole ? " whole" : "") << ", at most " << c.mostTicks);
    const std::vector<double> ticks = axisTicks(c.most, c.whole, c.mostTicks);
    ASSERT_EQ(ticks.size(), c.ticks.size());
    for (std::size_t i = 0; i < ticks.size(); ++i) {
      EXPECT_NEAR(ticks[i], c.ticks[i], 1e-9 * c.ticks.back()) << "tick " << i;
    }
  }
}

// The plot's linear axes carry those ticks and end at the last, so that a point at the largest
// value stands below the top; the log axis keeps its powers of two.
TEST(Plot, DrawsItsTicksWhereTheirValuesStand) {
  struct Case {
    Plot plot;
    double width;
    std::vector<std::string> xTicks;
    std::vector<std::string> yTicks;
  };
  const Case cases[] = {
      {{{{"size walk", {{0, 0}, {333, 887}}}}, "t", "x", "y", false, true},
       kPlotWidth,
       {"0", "100", "200", "300", "400"},
       {"0", "200", "400", "600", "800", "1000"}},
      {{{{"size walk", {{256, 0.3}, {1 << 20, 5.3}}}}, "t", "x", "y", true, false},
       kPlotWidth,
       {"256", "2048", "16384", "131072", "1048576"},
       {"0", "1", "2", "3", "4", "5", "6"}},
      // Narrow, the x axis has as many ticks as have room for their numbers.
      {{{{"size walk", {{0, 0}, {1e7, 887}}}}, "t", "x", "y", false, true},
       300,
       {"0", "5000000", "10000000"},
       {"0", "200", "400", "600", "800", "1000"}},
  };
  for (const Case& c : cases) {
    const std::string svg = svgOf(c.plot, c.width);
    // The axes' path, "M90 50V490H690": the top and bottom of the y axis, the right of x.
    const std::smatch axes = [&] {
      std::smatch found;
      std::regex_search(svg, found,
                        std::regex("<path d=\"M([0-9.]+) ([0-9.]+)V([0-9.]+)H([0-9.]+)"));
      return found;
    }();
    ASSERT_FALSE(axes.empty()) << svg;
    const double left = std::stod(axes[1]);
    const double top = std::stod(axes[2]);
    const double bottom = std::stod(axes[3]);
    const double right = std::stod(axes[4]);
    std::vector<std::string> xTicks;
    std::vector<std::string> yTicks;
    std::vector<double> xAt;
    std::vector<double> yAt;
    const std::regex label(
        "<text x=\"([0-9.]+)\" y=\"([0-9.]+)\" text-anchor=\"(end|middle)\">([0-9.]+)<");
    for (std::sregex_iterator at(svg.begin(), svg.end(), label), end; at != end; ++at) {
      if ((*at)[3] == "end") {
        yTicks.push_back((*at)[4]);
        yAt.push_back(std::stod((*at)[2]) - 5);
      } else {
        xTicks.push_back((*at)[4]);
        xAt.push_back(std::stod((*at)[1]));
      }
    }
    EXPECT_EQ(xTicks, c.xTicks);
    EXPECT_EQ(yTicks, c.yTicks);
    ASSERT_FALSE(xAt.empty());
    ASSERT_FALSE(yAt.empty());
    EXPECT_NEAR(xAt.front(), left, 0.01);
    EXPECT_NEAR(xAt.back(), right, 0.01);
    EXPECT_NEAR(yAt.front(), bottom, 0.01);
    EXPECT_NEAR(yAt.back(), top, 0.01);
  }
}

// Undo's history keeps within its budget: the oldest changes are dropped to make room, which
// the lab says once, and undo past them says they were forgotten.
TEST(Lab, KeepsUndoWithinItsMemoryBudget) {
  std::ostringstream out;
  constexpr std::size_t kBudget = 64 * 1024;
  Lab lab(2000, out, kBudget);  // a random of 2000 nodes keeps 24 KB: two fit
  std::vector<std::vector<int>> tables;
  for (unsigned seed = 1; seed <= 50; ++seed) {
    tables.emplace_back(lab.forest().parents.get(), lab.forest().parents.get() + 2000);
    std::srand(seed);
    lab.random();
    EXPECT_LE(lab.historyBytes(), kBudget) << seed;
  }
  EXPECT_EQ(lab.droppedChanges(), 48U);
  for (std::size_t undone = 0; undone < 2; ++undone) {
    ASSERT_TRUE(lab.undo());
    EXPECT_TRUE(std::equal(tables[49 - undone].begin(), tables[49 - undone].end(),
                           lab.forest().parents.get()));
  }
  EXPECT_FALSE(lab.undo());

  std::string script = "seed 3\n";
  for (int i = 0; i < 6; ++i) {
    script += "random\n";
  }
  script += "undo\nundo\nundo\nundo\nundo\ncount\n";
  const Outcome run = runScript(script, {"--undo-memory", "1", "20000"});  // four fit
  EXPECT_EQ(run.err,
            "unionfind-lab: line 6: undo keeps at most 1 MiB of changes; from now on it forgets "
            "the oldest\nunionfind-lab: line 12: nothing more to undo: the older changes were "
            "forgotten, as undo keeps at most 1 MiB of them\n");
  EXPECT_EQ(occurrences(run.out, "took back random"), 4U);
  EXPECT_EQ(run.status, 1);

  // A forest that new replaces is kept for undo within the budget too: its two tables.
  Lab replacing(2000, out, kBudget);  // a forest of 2000 nodes takes 16 KB: four fit
  for (int i = 0; i < 10; ++i) {
    replacing.newForest(2000);
    EXPECT_LE(replacing.historyBytes(), kBudget) << i;
  }
  EXPECT_EQ(replacing.droppedChanges(), 6U);
}

// Undo's history is back within its budget as soon as a change takes it over: the oldest
// changes are dropped, however many that takes, and their entries freed, at the end of the
// command that went over, not at a later one. A change larger than the whole budget is kept
// until its command ends (an interruption takes it back) and dropped then. Every random of
// 2000 nodes notes each node once; a unify of two single nodes is a change of a few entries.
TEST(Lab, DropsTheOldestChangesAsSoonAsTheBudgetIsExceeded) {
  constexpr int kNodes = 2000;
  constexpr std::size_t kRandomEntries = kNodes;
  struct Case {
    const char* name;
    std::size_t budget;
    int unifies;  // changes of a few entries each, before the randoms
    int randoms;
    std::size_t randomsKept;  // after each random once the first ones have filled the budget
  } cases[] = {
      {"two randoms fit", 64 * 1024, 0, 6, 2},
      {"one random fits", 32 * 1024, 0, 4, 1},
      {"none fits", 16 * 1024, 0, 3, 0},
      {"many small changes before", 32 * 1024, 400, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out;
    Lab lab(kNodes, out, c.budget);
    for (int i = 0; i < c.unifies; ++i) {
      lab.unify(2 * i, 2 * i + 1);
      lab.keepWithinBudget();
    }
    ASSERT_EQ(lab.droppedChanges(), 0U);
    for (int i = 1; i <= c.randoms; ++i) {
      SCOPED_TRACE(i);
      std::srand(static_cast<unsigned>(i));
      lab.random();
      // The random itself is kept until the session ends its command.
      EXPECT_TRUE(lab.historyBytes() <= c.budget || lab.changesMade() - lab.droppedChanges() == 1);
      lab.keepWithinBudget();
      EXPECT_LE(lab.historyBytes(), c.budget);
      const std::size_t kept = lab.changesMade() - lab.droppedChanges();
      if (static_cast<std::size_t>(i) > c.randomsKept) {
        EXPECT_EQ(kept, c.randomsKept);
        EXPECT_EQ(lab.entriesHeld(), c.randomsKept * kRandomEntries);
      }
    }
    for (std::size_t undone = 0; undone < c.randomsKept; ++undone) {
      EXPECT_TRUE(lab.undo());
    }
    EXPECT_FALSE(lab.undo());
    EXPECT_EQ(lab.entriesHeld(), 0U);
  }
}

// The built lab, given `script` and `arguments`, in a child process whose address space is
// limited to `memoryLimit` bytes when that is not 0: its output, and its exit status and peak
// memory. Its files are named after `name`, which each test gives its own.
struct Measured {
  std::string out;
  std::string err;
  int status;
  long peakKilobytes;
};
Measured measureLab(const std::string& name, const std::string& script,
                    std::vector<const char*> arguments, rlim_t memoryLimit = 0) {
  const std::string input = temporary(name + "-input.txt");
  const std::string output = temporary(name + "-output.txt");
  const std::string errors = temporary(name + "-errors.txt");
  std::ofstream(input, std::ios::binary) << script;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(open(input.c_str(), O_RDONLY), 0);
    dup2(open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
    dup2(open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
    if (memoryLimit != 0) {
      const rlimit limit{memoryLimit, memoryLimit};
      setrlimit(RLIMIT_AS, &limit);
    }
    arguments.insert(arguments.begin(), UNIONFIND_LAB_PROGRAM);
    arguments.push_back(nullptr);
    execv(UNIONFIND_LAB_PROGRAM, const_cast<char* const*>(arguments.data()));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  return {contentsOf(output), contentsOf(errors),
          WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), usage.ru_maxrss};
}

// Twenty random links of a million nodes kept 240 MB for undo; within a budget of 64 MiB the
// lab's peak memory stays below twice that, the forest and one change besides.
TEST(Lab, StaysWithinTheUndoBudgetOverManyRandomLinks) {
  if (kSanitized) {
    GTEST_SKIP() << "the sanitizers' memory is not the lab's";
  }
  std::string script = "seed 1\n";
  for (int i = 0; i < 20; ++i) {
    script += "random\n";
  }
  const Measured run = measureLab("budget", script, {"--undo-memory", "64", "1000000"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(occurrences(run.out, "linked at random"), 20U);
  EXPECT_LT(run.peakKilobytes, 128 * 1024);
}

// A command that finds no memory gives undo's oldest changes up and tries again, saying so:
// 40 random links of a million nodes, whose history needs 480 MB, all go through within 256
// MB. With no history left to give up, it is refused and nothing has changed.
TEST(Lab, GivesUpUndoHistoryForACommandThatFindsNoMemory) {
  if (kSanitized) {
    GTEST_SKIP() << "the sanitizers' allocator ends the process on a failed allocation";
  }
  std::string script = "seed 1\nnew 1000000\n";
  for (int i = 0; i < 40; ++i) {
    script += "random\ncount\n";
  }
  // Undo may take all the memory there is.
  const Measured run = measureLab("no-memory", script, {"--undo-memory", "4096", "10"}, 256 << 20);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find(": not enough memory for random; undo forgets the older half of its "
                         "changes, and it is tried again\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(occurrences(run.err, "nothing has changed"), 0U) << run.err;
  // Each count finds the groups that its random left.
  std::istringstream lines(run.out);
  std::string groups;
  int counts = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("linked at random; ")) {
      groups = line.substr(18, line.find(' ', 18) - 18);
    } else if (line.starts_with("countGroups() ")) {
      EXPECT_EQ(line, "countGroups() " + groups + ", groupCount " + groups) << counts;
      ++counts;
    }
  }
  EXPECT_EQ(counts, 40);

  const Measured refused =
      measureLab("no-memory-left", "new 100000000\ncount\n", {"10"}, 256 << 20);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "unionfind-lab: line 1: not enough memory for new 100000000; nothing has changed\n");
  EXPECT_TRUE(refused.out.ends_with("countGroups() 10, groupCount 10\n")) << refused.out;
}

// A refused command says why on standard error, changes nothing, and makes a script's status
// 1; the session goes on.
TEST(Lab, RefusesBadCommandsAndChangesNothing) {
  struct Case {
    std::string line;
    std::string message;
  } cases[] = {
      {"frobnicate 1", "unknown command frobnicate; help lists the commands"},
      {"Unify 0 1", "unknown command Unify; did you mean `unify`?"},
      {"fnd 0", "unknown command fnd; did you mean `find`?"},
      {"qiut", "unknown command qiut; did you mean `quit`?"},
      {"comprezz 1", "unknown command comprezz; did you mean `compress`?"},
      {"unxxx 0", "unknown command unxxx; help lists the commands"},  // 3 edits from undo, unify
      {"fi\x1b[1mnd\x7f", "unknown command fi\\x1b[1mnd\\x7f; help lists the commands"},
      {"unify 0", "unify takes 2 arguments, not 1: unify a b"},
      {"union 0 1 2", "union takes 2 arguments, not 3: unify a b"},
      {"find", "find takes 1 argument, not 0: find a"},
      {"groups 1", "groups takes 0 arguments, not 1: groups"},
      {"compress", "compress takes 1 argument, not 0: compress a"},
      {"find 4", "node 4 is out of range; nodes are 0 to 3"},
      {"find -1", "node -1 is out of range; nodes are 0 to 3"},
      {"connected 0 4294967299", "node 4294967299 is out of range; nodes are 0 to 3"},
      {"unify 0 1x", "1x is not a node; nodes are 0 to 3"},
      {"compress al", "al is not a node; nodes are 0 to 3"},
      {"new -1", "the node count must be from 0 to 2147483647, not -1"},
      {"new 2147483648", "the node count must be from 0 to 2147483647, not 2147483648"},
      {"new ten", "ten is not a node count; give a number from 0 to 2147483647"},
      {"seed -1", "the seed must be a number from 0 to 4294967295, not -1"},
      {"seed 4294967296", "the seed must be a number from 0 to 4294967295, not 4294967296"},
      {"load /nonexistent/run.txt", "cannot open /nonexistent/run.txt: No such file or directory"},
      {"load /dev/zero", "cannot read /dev/zero: it holds a NUL byte, which no run holds"},
      {"load /dev/urandom", "cannot read /dev/urandom: it holds a NUL byte, which no run holds"},
      {"load /", "cannot read /: Is a directory"},
      {"load /dev/null", "/dev/null has no table line (\"printParents(node#:parent#): ...\")"},
      {"save /nonexistent/run.txt", "cannot write /nonexistent/run.txt: No such file or directory"},
      {"svg /dev/full", "cannot write /dev/full: No space left on device"},
      {"save /dev/full", "cannot write /dev/full: No space left on device"},
      {"html /nonexistent/page.html",
       "cannot write /nonexistent/page.html: No such file or directory"},
      {"undo", "nothing to undo"},
  };
  const std::string before = "unify 1 2\nundo\nunify 3 2\n";
  const std::string table = "printParents(node#:parent#): 0:0, 1:1, 2:3, 3:3, \n";
  for (const Case& c : cases) {
    const bool undone = c.line == "undo";
    const Outcome run =
        runScript(before + (undone ? "undo\n" : "") + "parents\n" + c.line + "\nparents\ncount\n");
    // Through a pipe the message names the line: the fifth, or the sixth after one more undo.
    EXPECT_EQ(run.err,
              "unionfind-lab: line " + std::string(undone ? "6" : "5") + ": " + c.message + "\n")
        << c.line;
    const std::string expectedTable =
        undone ? "printParents(node#:parent#): 0:0, 1:1, 2:2, 3:3, \n" : table;
    EXPECT_TRUE(run.out.ends_with(expectedTable + expectedTable + "countGroups() " +
                                  (undone ? "4" : "3") + ", groupCount " + (undone ? "4" : "3") +
                                  "\n"))
        << c.line << "\n"
        << run.out;
    EXPECT_EQ(run.status, 1) << c.line;
    const Outcome typed = runScript(c.line + "\n", {"4"}, true);
    EXPECT_EQ(typed.status, 0) << "at a terminal: " << c.line;
    EXPECT_TRUE(typed.err.starts_with("unionfind-lab: " + c.message.substr(0, 10)))
        << "at a terminal: " << typed.err;
  }

  std::ofstream(temporary("cycle.txt")) << "printParents(node#:parent#): 0:1, 1:0, \n";
  EXPECT_EQ(runScript("load " + temporary("cycle.txt") + "\n").err,
            "unionfind-lab: line 1: " + temporary("cycle.txt") +
                ": table entry 0: the cycle 0 → 1 → 0 makes the table no forest\n");
}

// A script may hold comments and blank lines; each message names the line it is about, as
// the script counts its lines. help keeps within 80 columns.
TEST(Lab, ReadsScriptsWithCommentsAndNamesTheLineOfEachMessage) {
  const Outcome run =
      runScript("# a forest of four\n\n   \nunify 0 1   # 1 under 0\n\t# indented\nfind 9\n" +
                std::string(65537, 'x') + "\n#" + std::string(65535, 'x') + "\nsize 1\nhelp\n");
  EXPECT_EQ(run.err,
            "unionfind-lab: line 6: node 9 is out of range; nodes are 0 to 3\n"
            "unionfind-lab: line 7: the line is longer than 65536 characters\n");
  EXPECT_TRUE(run.out.starts_with(kCreated4 +
                                  "root 1 (1 node) goes under root 0 (1 node); 3 groups\n"
                                  "the group of 1 has 2 nodes\nunify a b "))
      << run.out;
  EXPECT_EQ(run.status, 1);
  std::istringstream help(run.out.substr(run.out.find("unify a b ")));
  int lines = 0;
  for (std::string line; std::getline(help, line); ++lines) {
    EXPECT_LE(line.size(), 80U) << line;
  }
  EXPECT_EQ(lines, 23);

  // Typed at a terminal but written to a pipe (`unionfind-lab | tee log`): no prompt and no
  // drawing lands in the output, and messages name no line.
  std::stringbuf in("unify 0 1\nfind 9\n");
  std::ostringstream out;
  std::ostringstream err;
  Settings typedOnly;
  typedOnly.typed = true;
  const std::vector<std::string_view> arguments = {"4"};
  EXPECT_EQ(runLab(arguments, in, out, err, typedOnly), 0);
  EXPECT_EQ(out.str(), kCreated4 + "root 1 (1 node) goes under root 0 (1 node); 3 groups\n");
  EXPECT_EQ(err.str(), "unionfind-lab: node 9 is out of range; nodes are 0 to 3\n");
}

// What the reader says lies ahead of each line is the input after it, as far as it has been
// read, and looking at it takes nothing: the lines come as they would without it. A line of
// 65,546 characters makes the reader refill its chunk within the line; a line that ends just
// where its chunk ends leaves nothing ahead until the next line is read.
TEST(LineReader, SaysWhatLiesAheadAndTakesNothing) {
  const std::string longLine(65546, 'x');
  struct Case {
    std::string input;
    std::vector<std::string> lines;
    std::vector<std::string> aheads;  // after each line
  } cases[] = {
      {"unify 1 2\nfind 3\n", {"unify 1 2", "find 3"}, {"find 3\n", ""}},
      {"a\n\nb", {"a", "", "b"}, {"\nb", "b", ""}},
      {longLine + "\nfind 3\n", {longLine.substr(0, 65536), "find 3"}, {"find 3\n", ""}},
      {std::string(65535, 'y') + "\nfind 3\n", {std::string(65535, 'y'), "find 3"}, {"", ""}},
  };
  for (const Case& c : cases) {
    std::stringbuf in(c.input);
    std::ostringstream out;
    LineReader reader(in, out);
    std::vector<std::string> lines;
    std::vector<std::string> aheads;
    while (const std::optional<std::string_view> line = reader.next()) {
      lines.emplace_back(*line);
      aheads.emplace_back(reader.ahead());
    }
    EXPECT_EQ(lines, c.lines) << c.input.substr(0, 20);
    EXPECT_EQ(aheads, c.aheads) << c.input.substr(0, 20);
  }
}

TEST(Lab, TakesItsArgumentsAsGnuToolsDo) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::string out;
    std::string errStart;
    int status;
  } cases[] = {
      {{}, "UnionFind constructor: Creating 10 nodes \n", "", 0},
      {{"0"}, "UnionFind constructor: Creating 0 nodes \n", "", 0},
      {{"--version"}, "unionfind-lab 1.0.0\n", "", 0},
      {{"7", "--help"}, "usage: unionfind-lab [--html FILE] [--undo-memory MIB] [N]\n", "", 0},
      {{"--undo-memory", "0", "2"}, "UnionFind constructor: Creating 2 nodes \n", "", 0},
      {{"--undo-memory"}, "", "unionfind-lab: --undo-memory needs a MIB\nusage:", 2},
      {{"--undo-memory", "-1"},
       "",
       "unionfind-lab: --undo-memory takes a number of MiB from 0 to 1048576, not -1\nusage:",
       2},
      {{"-3"}, "", "unionfind-lab: the node count must be from 0 to 2147483647, not -3\nusage:", 2},
      {{"ten"}, "", "unionfind-lab: ten is not a node count; give a number from 0 to", 2},
      {{"--verbose"},
       "",
       "unionfind-lab: unknown option --verbose\nusage: unionfind-lab [--html",
       2},
      {{"--html"}, "", "unionfind-lab: --html needs a FILE\nusage:", 2},
      {{"--html", "/nonexistent/page.html"},
       "",
       "unionfind-lab: cannot write /nonexistent/page.html: No such file or directory\nusage:",
       2},
      {{"3", "4"}, "", "unionfind-lab: more than one N\nusage:", 2},
  };
  for (const Case& c : cases) {
    const Outcome run = runScript("", c.arguments);
    EXPECT_TRUE(run.out.starts_with(c.out)) << run.out;
    EXPECT_TRUE(run.err.starts_with(c.errStart)) << run.err;
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.status == 2) {
      EXPECT_EQ(run.out, "");
    }
  }
}

// draw names the old parent of every entry that compress repointed, whether the walk's numbers
// go up or down.
TEST(Lab, DrawsTheOldParentsOfACompressEitherWay) {
  struct Case {
    const char* table;
    const char* command;
    std::string drawn;
  } cases[] = {
      {"0:0, 1:0, 2:1, 3:2, ", "compress 3",
       "0 (size 4)\n├── 1\n├── 2 ← changed, was under 1\n└── 3 ← changed, was under 2\n"},
      {"0:1, 1:2, 2:3, 3:3, ", "compress 0",
       "3 (size 4)\n├── 0 ← changed, was under 1\n├── 1 ← changed, was under 2\n└── 2\n"},
  };
  const std::string run = temporary("chain.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    std::ofstream(run) << "printParents(node#:parent#): " << c.table << "\n";
    const Outcome drawn = runScript("load " + run + "\n" + c.command + "\ndraw\n");
    EXPECT_NE(drawn.out.find(c.drawn), std::string::npos) << drawn.out;
  }
}

// A file the lab writes is written whole or not at all: wrong arguments leave the --html file
// alone, and a write that fails (here a file size limit, as a full disk) leaves the old file as
// it was, with no temporary file beside it. A link keeps pointing at the file it names.
TEST(Lab, LosesNoFile) {
  const std::filesystem::path folder = temporary("files");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const auto path = [&](const char* name) { return (folder / name).string(); };
  const auto write = [](const std::string& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
  };
  const std::string page = path("k.html");
  write(page, "old page");
  for (const std::vector<std::string_view>& arguments : std::vector<std::vector<std::string_view>>{
           {"--html", page, "--bogus"}, {"--html", page, "5", "6"}, {"--html", page, "5000"}}) {
    EXPECT_EQ(runScript("", arguments).status, 2) << arguments.back();
    EXPECT_EQ(contentsOf(page), "old page") << arguments.back();
  }
  EXPECT_TRUE(runScript("", {"--html", folder.string()})
                  .err.starts_with("unionfind-lab: cannot write " + folder.string() +
                                   ": Is a directory\n"));

  for (const char* name : {"run.txt", "forest.svg", "session.html", "end.html"}) {
    write(path(name), "old");
  }
  Streams full;
  full.program = UNIONFIND_LAB_PROGRAM;
  full.fileSizeLimit = 2048;  // a run, picture or page of 500 linked nodes is larger
  const std::string endPage = path("end.html");
  full.arguments = {"--html", endPage.c_str(), "500"};
  Program lab(full);
  lab.send("seed 1\nrandom\nsave " + path("run.txt") + "\nsvg " + path("forest.svg") + "\nhtml " +
           path("session.html") + "\nnew 3\nsave " + path("small.txt") + "\n");
  lab.closeInput();
  EXPECT_EQ(lab.rest(),
            "UnionFind constructor: Creating 500 nodes \nseeded with 1\nlinked at random; 9 "
            "groups\nUnionFind constructor: Creating 3 nodes \nsaved 3 nodes to " +
                path("small.txt") + "\n");
  EXPECT_EQ(lab.wait(), 1);
  EXPECT_EQ(lab.errors(),
            "unionfind-lab: line 3: cannot write " + path("run.txt") +
                ": File too large\nunionfind-lab: line 4: cannot write " + path("forest.svg") +
                ": File too large\nunionfind-lab: line 5: "
                "cannot write " +
                path("session.html") + ": File too large\nunionfind-lab: cannot write " + endPage +
                ": File too large\n");
  for (const char* name : {"run.txt", "forest.svg", "session.html", "end.html"}) {
    EXPECT_EQ(contentsOf(path(name)), "old") << name;
  }
  EXPECT_EQ(contentsOf(path("small.txt")),
            "UnionFind constructor: Creating 3 nodes \n"
            "printParents(node#:parent#): 0:0, 1:1, 2:2, \n");
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
  }

  // Through a link: the file it names is replaced, keeping its permissions; the link stays.
  std::filesystem::permissions(path("run.txt"), std::filesystem::perms::owner_read |
                                                    std::filesystem::perms::owner_write |
                                                    std::filesystem::perms::group_read);
  std::filesystem::create_symlink(path("run.txt"), path("link.txt"));
  EXPECT_EQ(runScript("save " + path("link.txt") + "\n").err, "");
  EXPECT_TRUE(std::filesystem::is_symlink(path("link.txt")));
  EXPECT_TRUE(contentsOf(path("run.txt")).starts_with("UnionFind constructor: Creating 4 nodes"));
  EXPECT_EQ(std::filesystem::status(path("run.txt")).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);
}

// A signal ends a scripted session as the end of the input does, the page written with what
// was recorded, and then the lab by that signal, silently: Ctrl-C through a pipe, SIGTERM,
// SIGHUP, and SIGPIPE once the reader of its output has gone.
TEST(Lab, EndsBySignalAfterWritingItsPage) {
  const std::string page = temporary("signalled.html");
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
    SCOPED_TRACE(strsignal(signal));
    std::filesystem::remove(page);
    Streams piped;
    piped.program = UNIONFIND_LAB_PROGRAM;
    piped.arguments = {"--html", page.c_str(), "4"};
    Program lab(piped);
    lab.send("unify 0 1\nfind 1\n");
    EXPECT_EQ(lab.readUntil("1 → 0 (1 step)\n"),
              kCreated4 + "root 1 (1 node) goes under root 0 (1 node); 3 groups\n1 → 0 (1 step)\n");
    if (signal == SIGPIPE) {
      lab.closeOutput();
      lab.send("find 0\n");  // its answer finds no reader
    } else {
      lab.sendSignal(signal);
    }
    EXPECT_EQ(lab.wait(), 128 + signal);
    EXPECT_EQ(lab.errors(), "");
    // The start, unify 0 1 (two walks of one frame, the sizes compared, then the link), find 1
    // (two frames), and find 0, which ran before its answer found no reader.
    EXPECT_EQ(occurrences(contentsOf(page), "data-frame=\""), signal == SIGPIPE ? 8U : 7U);
  }
}

// A closed standard input is a failed read, as in unionfind; a second ending signal ends a
// lab stuck in a long command (here writing to a reader that does not read) at once.
TEST(Lab, FailsWithoutStandardInputAndEndsAtASecondSignal) {
  Streams closed;
  closed.program = UNIONFIND_LAB_PROGRAM;
  closed.arguments = {"8"};
  closed.closeStdin = true;
  Program without(closed);
  EXPECT_EQ(without.wait(), 1);
  EXPECT_EQ(without.errors(), "unionfind-lab: cannot read standard input: Bad file descriptor\n");

  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(strsignal(signal));
    Streams piped;
    piped.program = UNIONFIND_LAB_PROGRAM;
    piped.arguments = {"1000000"};
    Program stuck(piped);
    stuck.send("groups\n");  // megabytes, where the pipe holds 64 KiB
    usleep(200000);
    stuck.sendSignal(signal);
    usleep(200000);
    stuck.sendSignal(signal);
    EXPECT_EQ(stuck.wait(), 128 + signal);
  }
}

// A file name reaches the picture's title and caption escaped, so that the picture stays XML.
TEST(Lab, EscapesFileNamesInThePicture) {
  const std::filesystem::path folder = temporary("names");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string run = (folder / "a&b<c>.txt").string();
  const std::string picture = (folder / "out.svg").string();
  EXPECT_EQ(runScript("save " + run + "\nload " + run + "\nsvg " + picture + "\n").status, 0);
  const std::string svg = contentsOf(picture);
  EXPECT_NE(svg.find("a&amp;b&lt;c&gt;.txt</title>"), std::string::npos) << svg;
  EXPECT_NE(svg.find("a&amp;b&lt;c&gt;.txt</text>"), std::string::npos) << svg;
  EXPECT_EQ(svg.find("a&b"), std::string::npos);
}

// A stream buffer whose reads fail after `text`.
class FailingInput : public std::stringbuf {
 public:
  using std::stringbuf::stringbuf;

 protected:
  int_type underflow() override {
    const int_type c = std::stringbuf::underflow();
    if (traits_type::eq_int_type(c, traits_type::eof())) {
      throw std::system_error(std::make_error_code(std::errc::io_error));
    }
    return c;
  }
};

TEST(Lab, EndsWithStatusOneWhenItsInputOrOutputFails) {
  FailingInput in("unify 0 1\n");
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(runLab({}, in, out, err, {}), 1);
  EXPECT_TRUE(out.str().ends_with("; 9 groups\n")) << out.str();
  EXPECT_EQ(err.str(), "unionfind-lab: cannot read standard input: Input/output error\n");

  std::stringbuf lines("find 0\nfind 1\n");
  std::ostream broken(nullptr);
  std::ostringstream errors;
  EXPECT_EQ(runLab({}, lines, broken, errors, {}), 1);
  EXPECT_EQ(errors.str(), "unionfind-lab: cannot write to standard output\n");
}

// The built lab on a pseudo-terminal of its own, its history kept in `state`, as someone types
// at it.
class TerminalLab {
 public:
  explicit TerminalLab(const std::string& state, std::vector<const char*> arguments = {"3"}) {
    arguments.insert(arguments.begin(), UNIONFIND_LAB_PROGRAM);
    arguments.push_back(nullptr);
    pid_ = forkpty(&terminal_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      setenv("NO_COLOR", "1", 1);
      setenv("TERM", "xterm", 1);
      setenv("XDG_STATE_HOME", state.c_str(), 1);
      execv(UNIONFIND_LAB_PROGRAM, const_cast<char* const*>(arguments.data()));
      _exit(127);
    }
  }
  TerminalLab(const TerminalLab&) = delete;
  TerminalLab& operator=(const TerminalLab&) = delete;
  ~TerminalLab() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    close(terminal_);
  }

  // Types `keys` at the prompt. With line editing they wait until the editor has the terminal
  // (it reads keys one at a time, without the terminal's echo), as keys typed before would be
  // echoed twice; `atThePrompt` off types at once, into a command that runs.
  void type(std::string_view keys, bool atThePrompt = true) {
    for (int tries = 0; atThePrompt && lineEditingBuiltIn() && tries < 500; ++tries) {
      termios modes{};  // a pseudo-terminal's modes, as its other side sets them
      if (tcgetattr(terminal_, &modes) == 0 && (modes.c_lflag & ICANON) == 0) {
        break;
      }
      usleep(1000);
    }
    ASSERT_EQ(write(terminal_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // What the terminal shows until it has shown `part` (or a minute passes: a sanitized lab of
  // ten million nodes takes seconds to start and to take a command back), without its "\r".
  std::string readUntil(const std::string& part) {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (got.find(part) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
      pollfd ready{terminal_, POLLIN, 0};
      std::array<char, 65536> chunk{};
      ssize_t n = 0;
      if (poll(&ready, 1, 100) > 0 && (n = read(terminal_, chunk.data(), chunk.size())) > 0) {
        got.append(chunk.data(), static_cast<std::size_t>(n));
        std::erase(got, '\r');
      }
    }
    return got;
  }

  // Types `line` and Enter at the prompt; gives what the terminal shows until the next prompt:
  // the line's echo, what the command wrote and the prompt.
  std::string enter(const std::string& line) {
    type(line + "\r");
    return readUntil("lab> ");
  }

  // The processor time the lab has used, in clock ticks, from /proc; -1 if it cannot be read.
  long cpuTicks() const {
    std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t name = all.rfind(')');  // the program's name may hold spaces
    std::istringstream fields(name == std::string::npos ? "" : all.substr(name + 2));
    std::string skipped;
    for (int field = 3; field < 14 && fields >> skipped; ++field) {
    }
    long user = -1;
    long system = -1;
    return fields >> user >> system ? user + system : -1;
  }

  // Waits (a minute at most) until the lab has used `ticks` more processor time than `since`:
  // from a prompt, where it waits for keys, that is only a command at work.
  void waitUntilBusy(long since, long ticks) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (cpuTicks() < since + ticks && std::chrono::steady_clock::now() < deadline) {
      usleep(2000);
    }
  }

  // The exit status; a lab that has not ended is stopped.
  int wait() {
    int status = -1;
    for (int tries = 0; tries < 6000 && waitpid(pid_, &status, WNOHANG) == 0; ++tries) {
      usleep(10000);  // a minute at most: a sanitized lab checks its memory as it ends
    }
    if (!WIFEXITED(status) && !WIFSIGNALED(status)) {
      return -1;
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  int terminal_ = -1;
  pid_t pid_ = -1;
};

// The prompt, and what a change touched drawn before the result line.
TEST(Lab, PromptsAndDrawsAtATerminal) {
  TerminalLab lab(temporary("state-prompts"));
  EXPECT_EQ(lab.readUntil("lab> "), "UnionFind constructor: Creating 3 nodes \nlab> ");
  EXPECT_EQ(lab.enter("unify 2 0"),
            "unify 2 0\n2 *\n└── 0 * ← new link\nuntouched: 1 single-node group\n"
            "(* asked, ← new link: the link the unify made)\n"
            "root 0 (1 node) goes under root 2 (1 node); 2 groups\nlab> ");
  EXPECT_EQ(lab.enter("find 0"), "find 0\n0 → 2 (1 step)\nlab> ");
  lab.type("\x04");
  // The line editor shows the Ctrl-D that ends the input; the terminal itself shows none.
  EXPECT_EQ(lab.readUntil("\n"), lineEditingBuiltIn() ? "^D\n" : "\n");
  EXPECT_EQ(lab.wait(), 0);
}

// The arrow keys move in the line and go back through the history, which the next session
// finds again; Tab completes; Ctrl-C drops the line being typed, and the session goes on.
TEST(Lab, EditsLinesAndKeepsTheirHistory) {
  if (!lineEditingBuiltIn()) {
    GTEST_SKIP() << "built without libedit";
  }
  const std::string state = temporary("state-edits");
  std::filesystem::remove_all(state);
  {
    TerminalLab lab(state);
    lab.readUntil("lab> ");
    lab.enter("unify 2 0");
    lab.type(
        "find 9\x1b[D\x7f"
        "1\r");  // ←, then a backspace takes the space: "find19"
    EXPECT_NE(lab.readUntil("lab> ").find("unknown command find19; did you mean `find`?"),
              std::string::npos);
    lab.type("unify 0 1");
    lab.readUntil("unify 0 1");
    lab.type("\x03", false);
    EXPECT_EQ(lab.readUntil("lab> "), "^C\nlab> ");
    // The line before the last: unify 2 0, not the dropped one.
    EXPECT_TRUE(lab.enter("\x1b[A\x1b[A")
                    .ends_with("unify 2 0\n2 and 0 are already in one group (root 2)\nlab> "));
    EXPECT_TRUE(
        lab.enter("con\t0 1").ends_with("nected 0 1\nnot connected (roots 2 and 1)\nlab> "));
    lab.type("\x04");
    EXPECT_EQ(lab.wait(), 0);
  }
  EXPECT_NE(contentsOf(state + "/unionfind/lab_history").find("connected\\0400\\0401"),
            std::string::npos);
  TerminalLab again(state);
  again.readUntil("lab> ");
  EXPECT_TRUE(again.enter("\x1b[A").ends_with("not connected (roots 0 and 1)\nlab> "));
  again.type("quit\r");
  EXPECT_EQ(again.wait(), 0);
}

// Two sessions open at once both keep what they typed: each adds its lines to the history file
// as it is when the session ends. quit is not kept.
TEST(Lab, KeepsTheHistoryOfTwoSessionsAtOnce) {
  if (!lineEditingBuiltIn()) {
    GTEST_SKIP() << "built without libedit";
  }
  const std::string state = temporary("state-two");
  std::filesystem::remove_all(state);
  {
    TerminalLab first(state);
    TerminalLab second(state);
    first.readUntil("lab> ");
    second.readUntil("lab> ");
    first.enter("find 1");
    second.enter("find 2");
    first.type("quit\r");
    EXPECT_EQ(first.wait(), 0);
    second.type("quit\r");
    EXPECT_EQ(second.wait(), 0);
  }
  const std::string history = contentsOf(state + "/unionfind/lab_history");
  EXPECT_NE(history.find("find\\0401"), std::string::npos) << history;
  EXPECT_NE(history.find("find\\0402"), std::string::npos) << history;
  EXPECT_EQ(history.find("quit"), std::string::npos) << history;
}

// Ctrl-C while a command writes its output stops the output, not the session, though the
// terminal holds back the write that was under way when the signal came.
TEST(Lab, CancelsALongCommandWithCtrlC) {
  TerminalLab lab(temporary("state-cancels"), {"3000000"});
  lab.readUntil("lab> ");
  lab.type("parents\r");
  lab.readUntil("printParents(node#:parent#): 0:0, ");
  lab.type("\x03", false);
  const std::string shown = lab.readUntil("lab> ");
  // The message starts a line of its own, after the "^C" of a terminal that shows it.
  EXPECT_TRUE(shown.ends_with("\nunionfind-lab: interrupted\nlab> "))
      << shown.substr(shown.size() - std::min<std::size_t>(shown.size(), 200));
  EXPECT_LT(shown.size(), std::size_t{40} << 20);  // not the whole table
  EXPECT_EQ(lab.enter("count"), "count\ncountGroups() 3000000, groupCount 3000000\nlab> ");
  lab.type("quit\r");
  EXPECT_EQ(lab.wait(), 0);
}

// At a terminal, Ctrl-C stops a long command as it works and takes back what it changed, also
// a change larger than undo's budget; it stops a write before its file takes the old one's
// place, leaving no temporary file. The session goes on.
TEST(Lab, StopsALongCommandAtCtrlCAndKeepsTheOldFile) {
  const std::filesystem::path folder = temporary("ctrl-c");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "kept.txt").string();
  struct Case {
    std::vector<const char*> arguments;
    std::string command;
    std::string said;  // the message after the Ctrl-C
  } cases[] = {
      {{"--undo-memory", "1", "10000000"},
       "random",
       "unionfind-lab: interrupted; took back random; 10000000 groups"},
      {{"10000000"}, "save " + file, "unionfind-lab: interrupted; kept the old " + file},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    std::ofstream(file) << "old";
    TerminalLab lab(temporary("state-ctrl-c"), c.arguments);
    lab.readUntil("lab> ");
    lab.enter("seed 1");
    const long idle = lab.cpuTicks();
    lab.type(c.command + "\r");
    lab.readUntil("\n");  // the line's echo
    // A Ctrl-C as the line ends, before the command starts, only cancels that line; a fixed
    // pause does not tell them apart on a loaded or sanitized build. The command takes a third
    // of a second or more; 50 ms of it used is well into it.
    lab.waitUntilBusy(idle, std::max(1L, sysconf(_SC_CLK_TCK) / 20));
    lab.type("\x03", false);
    const std::string shown = lab.readUntil("lab> ");
    EXPECT_TRUE(shown.ends_with(c.said + "\nlab> ")) << shown;
    EXPECT_NE(lab.enter("stats").find("getParentCount 0"), std::string::npos);
    lab.type("quit\r");
    EXPECT_EQ(lab.wait(), 0);
    EXPECT_EQ(contentsOf(file), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              1);
  }
}

// Through a pipe, SIGTERM and SIGHUP during a write keep the old file, say so, and end the lab
// by that signal.
TEST(Lab, KeepsTheOldFileWhenASignalEndsAWrite) {
  const std::filesystem::path folder = temporary("signalled-write");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string file = (folder / "kept.txt").string();
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    std::ofstream(file) << "old";
    Streams piped;
    piped.program = UNIONFIND_LAB_PROGRAM;
    piped.arguments = {"10000000"};
    Program lab(piped);
    lab.send("seed 1\nrandom\n");
    lab.readUntil(" groups\n");
    lab.send("save " + file + "\n");
    usleep(100000);  // into the save, which takes about a third of a second
    lab.sendSignal(signal);
    EXPECT_EQ(lab.wait(), 128 + signal);
    EXPECT_EQ(lab.errors(), "unionfind-lab: line 3: interrupted; kept the old " + file + "\n");
    EXPECT_EQ(contentsOf(file), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              1);
  }
}

// At a terminal, a Ctrl-C while a command runs takes back what it changed, and its output from
// then on is dropped; the session goes on. An undo that Ctrl-C interrupts stays done: there is
// no taking an undo back, and nothing else is taken back in its place.
TEST(Lab, TakesBackACommandThatCtrlCCancels) {
  static volatile std::sig_atomic_t caught = 0;
  static std::string_view interruptedAt;
  // Output that takes a Ctrl-C as the command says what it did, as though it came during it.
  class Interrupting : public std::stringbuf {
   protected:
    std::streamsize xsputn(const char* text, std::streamsize count) override {
      if (std::string_view(text, static_cast<std::size_t>(count)).starts_with(interruptedAt)) {
        caught = SIGINT;
      }
      return std::stringbuf::xsputn(text, count);
    }
  };
  struct Case {
    std::string_view at;
    std::string script;
    std::string err;
    std::string table;  // the parents at the end
  } cases[] = {
      {"linked", "seed 1\nrandom\nparents\n",
       "\nunionfind-lab: interrupted; took back random; 4 groups\n",
       "printParents(node#:parent#): 0:0, 1:1, 2:2, 3:3, \n"},
      {"took back", "unify 0 1\nunify 2 3\nundo\nparents\n", "\nunionfind-lab: interrupted\n",
       "printParents(node#:parent#): 0:0, 1:0, 2:2, 3:3, \n"},
      // A query changes nothing: the change before it stays.
      {"1 → 0", "unify 0 1\nfind 1\nparents\n", "\nunionfind-lab: interrupted\n",
       "printParents(node#:parent#): 0:0, 1:0, 2:2, 3:3, \n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    interruptedAt = c.at;
    Interrupting shown;
    std::ostream out(&shown);
    std::ostringstream err;
    std::stringbuf in(c.script);
    Settings settings;
    settings.typed = true;
    settings.caught = &caught;
    const std::vector<std::string_view> arguments = {"4"};
    EXPECT_EQ(runLab(arguments, in, out, err, settings), 0);
    EXPECT_EQ(err.str(), c.err);
    EXPECT_TRUE(shown.str().ends_with(c.table)) << shown.str();
    EXPECT_EQ(caught, 0);
  }
}

// At a terminal, a Ctrl-C that comes after a line is read and before its command starts drops
// the line, as one at the prompt does: its command does not run, nothing is said but the line
// end after the terminal's "^C" on a screen, and the next line runs as it would have.
TEST(Lab, DropsALineThatCtrlCFollowsBeforeItsCommandStarts) {
  static volatile std::sig_atomic_t caught = 0;
  // The lines of a script; a Ctrl-C comes as the one numbered `interruptedAfter` is read.
  class Lines : public LineSource {
   public:
    Lines(std::vector<std::string> lines, std::size_t interruptedAfter)
        : lines_(std::move(lines)), interruptedAfter_(interruptedAfter) {}
    std::optional<std::string_view> next() override {
      if (next_ == lines_.size()) {
        return std::nullopt;
      }
      if (next_ == interruptedAfter_) {
        caught = SIGINT;
      }
      return lines_[next_++];
    }
    bool cut() const override { return false; }
    std::error_code failure() const override { return {}; }

   private:
    std::vector<std::string> lines_;
    std::size_t interruptedAfter_;
    std::size_t next_ = 0;
  };
  const struct Case {
    const char* name;
    bool screen;
    std::size_t interruptedAfter;
    std::string out;
  } cases[] = {
      {"through a file", false, 0, kCreated4 + "countGroups() 4, groupCount 4\n"},
      {"on a screen", true, 0, kCreated4 + "\ncountGroups() 4, groupCount 4\n\n"},
      {"not interrupted", false, 2,
       kCreated4 + "root 1 (1 node) goes under root 0 (1 node); 3 groups\n"
                   "countGroups() 3, groupCount 3\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    caught = 0;
    Settings settings;
    settings.typed = true;
    settings.screen = c.screen;
    settings.caught = &caught;
    std::ostringstream out;
    std::ostringstream err;
    Session session(out, err, settings);
    Lines lines({"unify 0 1", "count"}, c.interruptedAfter);
    EXPECT_EQ(session.run(lines, 4, kDefaultUndoBudget, ""), 0);
    EXPECT_EQ(out.str(), c.out);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(caught, 0);
  }
}

// A Ctrl-C at a terminal while the session waits for a line is the line reader's: it is
// counted, not kept for the command that the next line starts. Once the line is read, it is
// kept.
TEST(Lab, LeavesACtrlCAtThePromptToTheLineReader) {
  constexpr std::array<int, 5> kCaught = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ};
  std::array<struct sigaction, kCaught.size()> before{};
  for (std::size_t i = 0; i < kCaught.size(); ++i) {
    sigaction(kCaught[i], nullptr, &before[i]);
  }
  catchSignals(true);
  caughtSignal = 0;
  const std::sig_atomic_t counted = signalsCaught;
  waitingForLine = 1;
  raise(SIGINT);
  EXPECT_EQ(caughtSignal, 0);
  EXPECT_EQ(signalsCaught, counted + 1);
  waitingForLine = 0;
  raise(SIGINT);
  EXPECT_EQ(caughtSignal, SIGINT);
  EXPECT_EQ(signalsCaught, counted + 2);
  caughtSignal = 0;
  for (std::size_t i = 0; i < kCaught.size(); ++i) {
    sigaction(kCaught[i], &before[i], nullptr);
  }
}

// On a screen, what a change draws fits it: the trees the command touched, a line for the
// untouched ones, and the command's result line last, within the screen's rows (the prompt
// takes the last) and columns.
TEST(Lab, DrawsWhatAChangeTouchedWithinTheScreen) {
  struct Case {
    const char* nodes;
    std::string script;
    int rows;
    int columns;
    std::vector<std::string> shown;  // lines each command's drawing must hold
  } cases[] = {
      {"2000",
       "unify 5 6\n",
       45,
       110,
       {"5 *", "└── 6 * ← new link", "untouched: 1998 single-node groups",
        "root 6 (1 node) goes under root 5 (1 node); 1999 groups"}},
      {"2500",
       "seed 2\nrandom\n",
       30,
       80,
       {"… and 4 more touched trees (2487 nodes)", "linked at random; 6 groups"}},
      {"40",
       "seed 3\nrandom\nunify 0 39\ncompress 0\nundo\n",
       12,
       40,
       {"… and 29 more nodes of this tree", "repointed 0 26 29 at root 39",
        "│   ├── 29 ← changed, was under 39", "untouched: 2 single-node groups and 1",
        "    other tree (4 nodes)"}},
      {"3", "new 200\n", 10, 80, {"… and 194 more touched trees (194 nodes)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.nodes) + " nodes: " + c.script);
    static int rows = 0;  // for the screen's size, as a function without a capture asks it
    static int columns = 0;
    rows = c.rows;
    columns = c.columns;
    std::stringbuf in(c.script);
    std::ostringstream out;
    std::ostringstream err;
    Settings settings;
    settings.typed = true;
    settings.screen = true;
    settings.screenRoom = [] { return Room{rows, columns}; };
    const std::vector<std::string_view> arguments = {c.nodes};
    EXPECT_EQ(runLab(arguments, in, out, err, settings), 0) << err.str();
    const std::string shown = out.str();
    // Each command's output stands between two prompts.
    for (std::size_t at = shown.find("lab> "); at != std::string::npos;) {
      const std::size_t next = shown.find("lab> ", at + 5);
      const std::string part =
          shown.substr(at + 5, next == std::string::npos ? std::string::npos : next - at - 5);
      at = next;
      std::vector<std::string> lines;
      std::istringstream text(part);
      for (std::string line; std::getline(text, line);) {
        lines.push_back(line);
      }
      if (lines.empty()) {
        continue;
      }
      // The drawing's lines fit the columns; the result line may wrap, and takes its rows.
      for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_LT(columnsOf(lines[i]), static_cast<std::size_t>(c.columns)) << lines[i];
      }
      const auto width = static_cast<std::size_t>(c.columns);
      const std::size_t taken = lines.size() - 1 + (columnsOf(lines.back()) + width - 1) / width;
      EXPECT_LT(taken, static_cast<std::size_t>(c.rows)) << part;
    }
    for (const std::string& line : c.shown) {
      EXPECT_NE(shown.find(line + "\n"), std::string::npos) << line << "\n" << shown;
    }
  }
}

// The lab at a terminal of `columns` columns and 30 rows, over `script`.
Outcome runOnScreen(const std::string& script, std::string_view nodes, int columns) {
  static int width = 0;  // for the screen's size, as a function without a capture asks it
  width = columns;
  std::stringbuf in(script);
  std::ostringstream out;
  std::ostringstream err;
  Settings settings;
  settings.typed = true;
  settings.screen = true;
  settings.screenRoom = [] { return Room{30, width}; };
  const std::vector<std::string_view> arguments = {nodes};
  const int status = runLab(arguments, in, out, err, settings);
  return {out.str(), err.str(), status};
}

// The lines of `text`, split at its line ends.
std::vector<std::string> linesIn(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

// On a narrow screen, result lines and help break between words within its width, the last
// column left free: put back together, each is the line that a script gets through a pipe.
// The break never falls inside a number, nor after an arrow.
TEST(Lab, BreaksItsResultsBetweenWordsOnANarrowScreen) {
  struct Case {
    const char* nodes;
    std::string script;
    int columns;
  } cases[] = {
      {"2000",
       "unify 1 1994\nunify 5 1994\nconnected 1994 7\nmembers 5\nsize 1994\nfind 1994\nstats\n"
       "find 2001\n",
       40},
      {"2000", "unify 1 1994\nunify 5 1994\nconnected 1994 7\nfind 1994\nstats\n", 12},
      {"60", "seed 5\nrandom\nfind 0\ncompress 0\nundo\n", 30},
      {"60", "seed 5\nrandom\nfind 0\n", 9},
      {"10", "help\n", 40},
      {"10", "help\n", 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.nodes) + " nodes, " + std::to_string(c.columns) +
                 " columns: " + c.script);
    const Outcome piped = runScript(c.script, {c.nodes});
    const Outcome shown = runOnScreen(c.script, c.nodes, c.columns);
    ASSERT_EQ(shown.status, 0) << shown.err;
    // The piped results, in order; on the screen, each line put back together with the lines
    // that go on from it, four or more spaces in (a drawing's lines that start with spaces go
    // on with its branches), and of each command's output the last such line, or every line
    // of help's.
    std::vector<std::string> results = linesIn(piped.out);
    results.erase(results.begin());  // the creation line, which the structure writes itself
    const bool help = c.script == "help\n";
    std::vector<std::string> joined;
    std::size_t prompt = shown.out.find("lab> ");
    for (std::size_t next; prompt != std::string::npos; prompt = next) {
      next = shown.out.find("lab> ", prompt + 5);
      std::vector<std::string> together;
      for (const std::string& line : linesIn(shown.out.substr(
               prompt + 5, next == std::string::npos ? std::string::npos : next - prompt - 5))) {
        // Within the columns, but for a word that alone is wider.
        const std::string word = line.substr(std::min(line.find_first_not_of(' '), line.size()));
        EXPECT_TRUE(columnsOf(line) < static_cast<std::size_t>(c.columns) ||
                    word.find(' ') == std::string::npos)
            << line;
        EXPECT_FALSE(line.ends_with("→")) << line;
        const bool branch = line.find("└") != std::string::npos ||
                            line.find("├") != std::string::npos ||
                            line.find("│") != std::string::npos;
        if (!together.empty() && line.starts_with("    ") && !branch) {
          together.back() += ' ' + word;
        } else if (!line.empty()) {
          together.push_back(line);
        }
      }
      if (help) {
        joined.insert(joined.end(), together.begin(), together.end());
      } else if (!together.empty()) {
        joined.push_back(together.back());
      }
    }
    // A refusal too, which a script's run gets with the number of its line.
    std::string refusals;
    for (const std::string& line : linesIn(shown.err)) {
      EXPECT_LT(columnsOf(line), static_cast<std::size_t>(c.columns)) << line;
      // Appended piece by piece: g++ 12 at -O3 wrongly sees an overlap in "..." + string.
      if (line.starts_with("    ")) {
        refusals += ' ';
        refusals += line.substr(4);
      } else {
        refusals += refusals.empty() ? "" : "\n";
        refusals += line;
      }
    }
    std::string pipedRefusals;
    for (const std::string& line : linesIn(piped.err)) {
      const std::size_t number = line.find(": line ");
      pipedRefusals += pipedRefusals.empty() ? "" : "\n";
      pipedRefusals += line.substr(0, number + 2);
      pipedRefusals += line.substr(line.find(": ", number + 2) + 2);
    }
    EXPECT_EQ(refusals, pipedRefusals);
    if (help) {
      // A meaning that starts on a line of its own leaves its usage's padding behind.
      const auto words = [](std::vector<std::string> lines) {
        for (std::string& line : lines) {
          std::istringstream in(line);
          line.clear();
          for (std::string word; in >> word;) {
            line += (line.empty() ? "" : " ") + word;
          }
        }
        return lines;
      };
      EXPECT_EQ(words(joined), words(results)) << shown.out;
    } else {
      EXPECT_EQ(joined, results) << shown.out;
    }
  }
}

// A plain model: parents, sizes and group count, copied whole before each change.
struct Model {
  std::vector<int> parent;
  std::vector<int> size;
  int groups;
  std::vector<Model> history;

  explicit Model(int n) : parent(n), size(n, 1), groups(n) {
    std::iota(parent.begin(), parent.end(), 0);
  }
  int root(int x) const {
    while (parent[x] != x) {
      x = parent[x];
    }
    return x;
  }
  void keep() {
    Model before = *this;
    before.history.clear();
    history.push_back(std::move(before));
  }
  void unify(int a, int b) {
    int ra = root(a);
    int rb = root(b);
    if (ra == rb) {
      return;
    }
    keep();
    if (size[ra] < size[rb]) {
      std::swap(ra, rb);
    }
    parent[rb] = ra;
    size[ra] += size[rb];
    --groups;
  }
  void compress(int a) {
    const int r = root(a);
    std::vector<int> path;
    for (int x = a; x != r; x = parent[x]) {
      path.push_back(x);
    }
    if (std::any_of(path.begin(), path.end(), [&](int x) { return parent[x] != r; })) {
      keep();
      for (int x : path) {
        parent[x] = r;
      }
    }
  }
  void compressAll() {
    std::vector<int> roots(parent.size());
    for (std::size_t x = 0; x < parent.size(); ++x) {
      roots[x] = root(static_cast<int>(x));
    }
    if (roots != parent) {
      keep();
      parent = roots;
    }
  }
  bool undo() {
    if (history.empty()) {
      return false;
    }
    std::vector<Model> rest = std::move(history);
    *this = std::move(rest.back());
    rest.pop_back();
    history = std::move(rest);
    return true;
  }
  std::string table() const {
    std::string line = "printParents(node#:parent#): ";
    for (std::size_t x = 0; x < parent.size(); ++x) {
      line += std::to_string(x) + ":" + std::to_string(parent[x]) + ", ";
    }
    return line + "\n";
  }
};

TEST(Lab, RandomCommandsAgreeWithAModel) {
  for (int n : {1, 2, 5, 12}) {
    std::mt19937 random(static_cast<unsigned>(n));
    const auto node = [&] { return std::to_string(random() % n); };
    Model model(n);
    std::string script;
    std::string expected = "UnionFind constructor: Creating " + std::to_string(n) + " nodes \n";
    for (int step = 0; step < 300; ++step) {
      const int a = static_cast<int>(random() % n);
      const int b = static_cast<int>(random() % n);
      switch (random() % 6) {
        case 0:
        case 1:
          script += "unify " + std::to_string(a) + " " + std::to_string(b) + "\n";
          model.unify(a, b);
          break;
        case 2:
          script += "compress " + std::to_string(a) + "\n";
          model.compress(a);
          break;
        case 3:
          script += "compress all\n";
          model.compressAll();
          break;
        case 4:
          script += "undo\n";
          model.undo();
          break;
        case 5:
          script += "connected " + std::to_string(a) + " " + node() + "\n";
          break;
      }
      script += "parents\nsize " + std::to_string(a) + "\ncount\n";
      expected += model.table() + "the group of " + std::to_string(a) + " has " +
                  std::to_string(model.size[model.root(a)]) +
                  (model.size[model.root(a)] == 1 ? " node\n" : " nodes\n") + "countGroups() " +
                  std::to_string(model.groups) + ", groupCount " + std::to_string(model.groups) +
                  "\n";
    }
    const Outcome run = runScript(script, {std::to_string(n)});
    // Keep only the lines the model predicts: the tables, sizes and counts.
    std::istringstream lines(run.out);
    std::string kept;
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with("UnionFind") || line.starts_with("printParents") ||
          line.starts_with("the group") || line.starts_with("countGroups")) {
        kept += line + "\n";
      }
    }
    EXPECT_EQ(kept, expected) << n;
  }
}

}  // namespace
}  // namespace unionfind::lab
