// A saved run: reading transcripts, and checking the forest of their table.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "forests.hpp"
#include "run/forest_check.hpp"
#include "run/transcript.hpp"

namespace unionfind::run {
namespace {

// Runs one text through a fresh parser and returns what finish() makes of it. Feeding byte by byte
// puts a piece boundary at every position of the text, inside numbers, prompts and line ends
// alike, so a parser whose result depended on how its input was split would differ from the
// whole-text run.
Transcript parse(const std::string& text, bool byteByByte) {
  TranscriptParser parser;
  if (byteByByte) {
    for (char c : text) {
      // The view covers the loop variable, which is gone after this round, so the parser has to
      // copy whatever it needs for a later call.
      parser.feed(std::string_view(&c, 1));
    }
  } else {
    parser.feed(text);
  }
  // Only here can the parser know that no more text comes, which is what turns an unended last
  // line into a cut table, a cut answer or a complete last answer.
  return parser.finish();
}

TEST(Transcript, ReadsTheTableAndTheAnswers) {
  // The second answer comes after two prompts in a row, so skipping a single prompt would not be
  // enough to find it.
  const std::string run =
      "Union Find\nHow many nodes would you like? (ex 20)UnionFind "
      "constructor: Creating 5 nodes \nConnecting them in random ways for "
      "testing...\n" +
      tableLine({1, 1, 2, 4, 4}) + kPrompt + "The root for  0 is 1...\n" + kPrompt + kPrompt +
      "The root for  3 is 4...\n" + kPrompt + "\n";
  struct Case {
    const char* name;
    // A std::string carries its own length, which the case with a NUL byte needs: its 11
    // characters are counted out, where a C string would end at the NUL.
    std::string text;
    // Tells an empty table from none at all, as parents is empty in both. It stays true for a
    // table with a fault.
    bool hasTable;
    // With a fault, the parents read before it are kept: "0:0, 2:2, " gives {0}. An entry counts
    // once the comma after its parent is read, even if the gap behind that comma is wrong. A
    // parent that no int holds becomes -1; cutting -4294967296 to 32 bits would give 0, a valid
    // parent.
    std::vector<int> parents;
    std::optional<std::string> fault;
    // Pairs of node and root. Numbers out of range end at 2^32 or -2^32, beyond any int, while
    // 18446744073709551616 cut to 64 bits would pass for node 0.
    std::vector<Answer> answers;
    // The unended last line if it begins like an answer but stops before its three dots, without
    // the prompt in front. With the dots there, the line is a full answer even without its line
    // end.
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
      {"a node that runs to a comma, not a colon",
       kHeading + "0,0, \n",
       true,
       {},
       "table entry 0 is cut short",
       {}},
      {"a parent that runs past a colon",
       kHeading + "0:0:1, \n",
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
    // Starts at 1, since with nothing in front the line is a real answer. The long answer has 260
    // characters before its line end, so its lines run from 261 to 1359 characters.
    for (std::size_t before = 1; before < 1100; ++before) {
      EXPECT_EQ(parse(std::string(before, 'x') + answer, false).answers, std::vector<Answer>{})
          << before;
    }
  }
}

// A depth is the number of links up to the root: in {2, 2, 3, 3}, node 0 goes to 2 and then 3, so
// its depth is 2. Where several entries are bad, the lowest is named.
TEST(CheckForest, GivesDepthsOrNamesTheFirstBadEntry) {
  // Large enough that walking the whole cycle anew from every node would take 2.5 billion steps.
  constexpr int kCycle = 50000;
  std::vector<int> bigCycle(kCycle);
  std::string bigCycleFault = "table entry 0: the cycle 0";
  for (int x = 0; x < kCycle; ++x) {
    // The remainder links the last node, 49999, back to 0 and closes the cycle.
    bigCycle[x] = (x + 1) % kCycle;
    // Appends 1 to 49999 and then 0 again, as the message repeats the node it starts from.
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
    // For the empty table data() may be null, so a count of 0 has to be accepted without reading
    // through the pointer.
    const Depths result = checkForest(c.parents.data(), static_cast<int>(c.parents.size()));
    EXPECT_EQ(result.fault, c.fault) << c.name;
    // Depths are compared only for a sound forest; the empty lists in the faulty cases are
    // placeholders and promise nothing about the result.
    if (!c.fault) {
      EXPECT_EQ(result.depth, c.depth) << c.name;
    }
  }
}

}  // namespace
}  // namespace unionfind::run
