// unionfind-lab: scripts and their output, union by size, undo, refused commands, a terminal
// session, and random command sequences against a small model of the forest.

#include "lab/lab.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "dialogue/dialogue.hpp"
#include "program_output.hpp"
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
  settings.terminal = terminal;
  const int status = runLab(arguments, in, out, err, settings);
  return {out.str(), err.str(), status};
}

std::string temporary(const std::string& name) {
  return testing::TempDir() + "lab-" + name;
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
      {"unify 1 3\nsave " + file + "\nnew 1\nload " + file + "\nsize 3\nparents\nundo\ncount\n",
       kCreated4 + "root 3 (1 node) goes under root 1 (1 node); 3 groups\n" + "saved 4 nodes to " +
           file + "\n" + "UnionFind constructor: Creating 1 nodes \n" +
           "loaded 4 nodes in 3 groups from " + file + "\n" + "the group of 3 has 2 nodes\n" +
           "printParents(node#:parent#): 0:0, 1:1, 2:2, 3:1, \n" + "took back load " + file +
           "; 1 group\n" + "countGroups() 1, groupCount 1\n"},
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

// A session's page: html writes the frames so far, --html the whole session at its end; a
// forest too large for a page stops the recording, and html then says so.
TEST(Lab, WritesTheStepThroughPageOfItsSession) {
  const std::string page = temporary("session.html");
  const std::string atEnd = temporary("session-end.html");
  const auto frames = [](const std::string& file) {
    std::ifstream html(file);
    const std::string text((std::istreambuf_iterator<char>(html)),
                           std::istreambuf_iterator<char>());
    return occurrences(text, "data-frame=\"");
  };
  // The start, unify 1 0 (two walks of one frame, the sizes compared, then the link) and
  // find 1 (a root: one frame).
  const Outcome run =
      runScript("unify 1 0\nfind 1\nhtml " + page + "\nsize 0\n", {"--html", atEnd, "4"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("wrote 6 frames to " + page + "\n"), std::string::npos) << run.out;
  EXPECT_EQ(frames(page), 6U);
  EXPECT_EQ(frames(atEnd), 7U);  // and size 0
  const Outcome large = runScript("new 2001\nhtml " + page + "\n");
  EXPECT_EQ(large.status, 1);
  EXPECT_EQ(large.err,
            "unionfind-lab: the page is for sessions of at most 2000 nodes, and this one has had "
            "more\n");
  std::string longScript;
  for (int i = 0; i < 1001; ++i) {
    longScript += "find 0\n";
  }
  EXPECT_EQ(runScript(longScript + "html " + page + "\n").err,
            "unionfind-lab: the page is for sessions of at most 1000 commands, and this one has "
            "had more\n");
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
  lab.restart(3);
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

// A refused command says why on standard error, changes nothing, and makes a script's status
// 1; the session goes on.
TEST(Lab, RefusesBadCommandsAndChangesNothing) {
  struct Case {
    std::string line;
    std::string message;
  } cases[] = {
      {"frobnicate 1",
       "unknown command frobnicate; the commands are unify, union, find, connected, compress, "
       "size, members, groups, parents, count, stats, random, seed, new, load, save, undo, draw, "
       "svg, html, help, quit"},
      {"Unify 0 1",
       "unknown command Unify; the commands are unify, union, find, connected, "
       "compress, size, members, groups, parents, count, stats, random, seed, new, "
       "load, save, undo, draw, svg, html, help, quit"},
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
      {"load /", "cannot read /: Is a directory"},
      {"load /dev/null", "/dev/null has no table line (\"printParents(node#:parent#): ...\")"},
      {"save /nonexistent/run.txt", "cannot write /nonexistent/run.txt: No such file or directory"},
      {"svg /dev/full", "cannot write /dev/full: No space left on device"},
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
    EXPECT_EQ(run.err, "unionfind-lab: " + c.message + "\n") << c.line;
    const std::string expectedTable =
        undone ? "printParents(node#:parent#): 0:0, 1:1, 2:2, 3:3, \n" : table;
    EXPECT_TRUE(run.out.ends_with(expectedTable + expectedTable + "countGroups() " +
                                  (undone ? "4" : "3") + ", groupCount " + (undone ? "4" : "3") +
                                  "\n"))
        << c.line << "\n"
        << run.out;
    EXPECT_EQ(run.status, 1) << c.line;
    EXPECT_EQ(runScript(c.line + "\n", {"4"}, true).status, 0) << "at a terminal: " << c.line;
  }

  std::ofstream(temporary("cycle.txt")) << "printParents(node#:parent#): 0:1, 1:0, \n";
  EXPECT_EQ(runScript("load " + temporary("cycle.txt") + "\n").err,
            "unionfind-lab: " + temporary("cycle.txt") +
                ": table entry 0: the cycle 0 → 1 → 0 makes the table no forest\n");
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
      {{"7", "--help"}, "usage: unionfind-lab [--html FILE] [N]\n", "", 0},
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

// The built program on a pseudo-terminal: the prompt, and the forest drawn after a change.
TEST(Lab, PromptsAndDrawsAtATerminal) {
  int terminal = -1;
  const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("NO_COLOR", "1", 1);
    execl(UNIONFIND_LAB_PROGRAM, UNIONFIND_LAB_PROGRAM, "3", static_cast<char*>(nullptr));
    _exit(127);
  }
  // What the terminal shows until it ends with `end`, without the terminal's "\r".
  const auto readUntil = [&](const std::string& end) {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!got.ends_with(end) && std::chrono::steady_clock::now() < deadline) {
      pollfd ready{terminal, POLLIN, 0};
      char chunk[4096];
      ssize_t n = 0;
      if (poll(&ready, 1, 100) > 0 && (n = read(terminal, chunk, sizeof chunk)) > 0) {
        got.append(chunk, static_cast<std::size_t>(n));
        std::erase(got, '\r');
      }
    }
    return got;
  };
  EXPECT_EQ(readUntil("lab> "), "UnionFind constructor: Creating 3 nodes \nlab> ");
  ASSERT_EQ(write(terminal, "unify 2 0\n", 10), 10);
  EXPECT_EQ(readUntil("lab> "),
            "unify 2 0\nroot 0 (1 node) goes under root 2 (1 node); 2 groups\n"
            "1\n2 (size 2) *\n└── 0 * ← new link\n(* asked, ← new link: the link the unify made)\n"
            "lab> ");
  ASSERT_EQ(write(terminal, "find 0\n", 7), 7);
  EXPECT_EQ(readUntil("lab> "), "find 0\n0 → 2 (1 step)\nlab> ");
  ASSERT_EQ(write(terminal, "\x04", 1), 1);
  EXPECT_EQ(readUntil("\n"), "\n");
  int status = -1;
  waitpid(pid, &status, 0);
  close(terminal);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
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
