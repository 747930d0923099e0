// The step-through page's frames where they are easy to get slightly wrong: when two tables
// share a state, the counters of an answer, the numbering of questions, and which entries a
// table shows around its size limit.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "drawing/record.hpp"
#include "page/frames.hpp"
#include "page/page.hpp"
#include "page/run_page.hpp"
#include "page/session_page.hpp"
#include "page/source_listing.hpp"
#include "program_output.hpp"

namespace unionfind::page {
namespace {

std::ostream& nowhere() {
  static std::ostream stream(nullptr);
  return stream;
}

// Frames share a state only while the table is the same, its size included: a table that
// grows by nodes that are their own roots keeps its first entries but is another table.
TEST(PageFrames, AStateIsSharedOnlyByAnEqualTable) {
  UnionFind three(3, UnionFind::quiet, nowhere());
  UnionFind five(5, UnionFind::quiet, nowhere());
  UnionFind joined = five;
  joined.unify(3, 4);
  struct Case {
    const UnionFind* forest;
    int state;
    std::size_t size;
  } cases[] = {{&three, 0, 3}, {&three, 0, 3}, {&five, 1, 5}, {&five, 1, 5}, {&joined, 2, 5}};
  Story story("question");
  for (const Case& c : cases) {
    EXPECT_EQ(story.stateOf(*c.forest), c.state) << c.forest->N << " nodes";
    EXPECT_EQ(story.states().back().size(), c.size) << c.forest->N << " nodes";
  }
}

// A find by each rule on the chain 0 -> 1 -> 2 -> 3 -> 4: each entry it repoints gets a frame
// that shows the table with that entry changed and names the change, every frame stands at a
// line of the header, and the last shows the table the find left.
TEST(PageFrames, EachFindRuleShowsEveryEntryItRepointsAsItGoes) {
  const struct {
    FindRule rule;
    std::vector<std::string> steps;  // a piece of each frame's step, in order
  } cases[] = {
      {FindRule::walk,
       {"parents[0] = 1, so on to 1", "parents[1] = 2, so on to 2", "parents[2] = 3, so on to 3",
        "parents[3] = 4, so on to 4", "find(0) = 4 (4 steps)"}},
      {FindRule::compress,
       {"so on to 1", "so on to 2", "so on to 3", "so on to 4", "find(0) = 4 (4 steps)",
        "parents[0]: 1 → 4: path compression", "parents[1]: 2 → 4", "parents[2]: 3 → 4"}},
      {FindRule::halve,
       {"parents[0] = 2, so 0 now points at its grandparent 2, and the walk goes on from there",
        "parents[2] = 4, so 2 now points at its grandparent 4", "find(0) = 4 (2 steps)"}},
      {FindRule::split,
       {"parents[0] = 2, so 0 now points at its grandparent 2, and the walk goes on to its old "
        "parent 1",
        "parents[1] = 3, so 1 now points", "parents[2] = 4, so 2 now points",
        "parents[3] = 4, its root: nothing to repoint, so on to 4", "find(0) = 4 (4 steps)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.rule));
    UnionFind forest(5, UnionFind::quiet, nowhere());
    const int chain[] = {1, 2, 3, 4, 4};
    std::copy(std::begin(chain), std::end(chain), forest.parents.get());
    SessionPage page(forest);
    UnionFind after = forest;
    after.setRules(c.rule, UnionRule::size);
    drawing::Record record;
    record.findRule = c.rule;
    drawing::Recorder recorder(record);
    after.observer = &recorder;
    after.getGroup(0);
    page.find(record, after, "find 0");
    const std::vector<Frame>& frames = page.story().frames();
    ASSERT_EQ(frames.size(), c.steps.size() + 1);  // the start, then the find's
    std::size_t changes = 0;
    for (std::size_t i = 1; i < frames.size(); ++i) {
      const Frame& frame = frames[i];
      EXPECT_NE(frame.step.find(c.steps[i - 1]), std::string::npos) << frame.step;
      EXPECT_GT(lineOf(frame.code.line.function, frame.code.line.piece), 0)
          << frame.code.line.function << ": " << frame.code.line.piece;
      const std::vector<int>& before = page.story().states()[frames[i - 1].state];
      const std::vector<int>& now = page.story().states()[frame.state];
      for (std::size_t x = 0; x < now.size(); ++x) {
        if (now[x] != before[x]) {  // a change is shown on the frame that makes it
          ++changes;
          EXPECT_EQ(frame.marks.changed, std::vector<int>{static_cast<int>(x)});
          EXPECT_EQ(frame.was, std::vector<int>{before[x]});
        }
      }
    }
    EXPECT_EQ(changes, record.entries.size());
    EXPECT_EQ(page.story().states()[frames.back().state],
              std::vector<int>(after.parents.get(), after.parents.get() + after.N));
  }
}

// Under union by rank and with no rule, unify's choice of the parent names the rule and the
// line of the header that applies it, with the roots' values there.
TEST(PageFrames, UnifyNamesTheUnionRuleItApplies) {
  const struct {
    UnionRule rule;
    const char* phase;
    const char* step;
    const char* values;
  } cases[] = {
      {UnionRule::rank, "compare ranks",
       "rank[0] = 1 and rank[2] = 0: 0 < 1, so the lower rank goes under the higher, root 2 "
       "under root 0",
       "rootA = 0 · rootB = 2 · rank[0] = 1 · rank[2] = 0"},
      {UnionRule::none, "link as asked",
       "no union rule: b's root goes under a's, whatever the sizes, root 0 under root 2",
       "rootA = 2 · rootB = 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.phase);
    UnionFind forest(3, UnionFind::quiet, nowhere());
    forest.unify(0, 1);
    forest.setRules(FindRule::walk, c.rule);
    SessionPage page(forest);
    drawing::Record record;
    record.unionRule = c.rule;
    drawing::Recorder recorder(record);
    forest.observer = &recorder;
    const bool rank = c.rule == UnionRule::rank;
    forest.unify(rank ? 0 : 2, rank ? 2 : 0);
    if (rank) {  // as the lab's recorder fills them in
      record.comparison->rankA = 1;
    }
    page.unify(record, forest, rank ? 0 : 2, rank ? 2 : 0, "unify");
    const std::vector<Frame>& frames = page.story().frames();
    const Frame& choice = frames[frames.size() - 2];
    EXPECT_EQ(choice.phase, c.phase);
    EXPECT_EQ(choice.step, c.step);
    EXPECT_GT(lineOf(choice.code.line.function, choice.code.line.piece), 0);
    EXPECT_EQ(choice.code.values, c.values);
  }
}

// The answer of `connected` is one isConnected: its frame counts one comparison more than the
// walks before it, and the parent steps of both finds.
TEST(PageFrames, ConnectedCountsItsComparisonOnTheAnswer) {
  // 2 → 1 → 0, 4 → 3
  UnionFind forest(5, UnionFind::quiet, nowhere());
  forest.unify(0, 1);
  forest.unify(3, 4);
  forest.unify(1, 2);
  forest.parents[2] = 1;
  forest.compareCount = 4;
  forest.getParentCount = 10;
  SessionPage page(forest);
  UnionFind after = forest;  // the lab's forest once it has answered, its reports recorded
  drawing::Record record;
  drawing::Recorder recorder(record);
  after.observer = &recorder;
  after.isConnected(2, 4);
  page.connected(record, after, "connected 2 4");
  const std::vector<Frame>& frames = page.story().frames();
  ASSERT_EQ(frames.size(), 1U + 3 + 2 + 1);
  for (std::size_t i = 1; i + 1 < frames.size(); ++i) {
    EXPECT_EQ(frames[i].counters.compareCount, 4) << "a walk's frame " << i;
  }
  EXPECT_EQ(frames.back().counters.compareCount, 5);
  EXPECT_EQ(frames.back().counters.getParentCount, 10 + 2 + 1);
  EXPECT_EQ(frames.back().counters.groups, 2);
}

// A question about a node (size, members) marks the walk from it to its root; any other
// query marks nothing.
TEST(PageFrames, AQuestionAboutANodeMarksItsWalk) {
  UnionFind forest(4, UnionFind::quiet, nowhere());  // 2 → 1 → 0
  forest.parents[2] = 1;
  forest.parents[1] = 0;
  drawing::Record record;
  drawing::Recorder recorder(record);
  forest.observer = &recorder;
  forest.getGroup(2);
  forest.observer = nullptr;
  SessionPage page(forest);
  page.query(forest, "members 2", "root 0: 0 1 2", &record);
  page.query(forest, "count", "countGroups() 2, groupCount 4");
  const std::vector<Frame>& frames = page.story().frames();
  ASSERT_EQ(frames.size(), 3U);
  EXPECT_EQ(frames[1].marks.walks, (std::vector<drawing::Walk>{{2, 2}}));
  EXPECT_EQ(frames[1].walked, (std::vector<int>{2, 1}));
  EXPECT_EQ(frames[1].step, "root 0: 0 1 2");
  EXPECT_TRUE(frames[2].marks.walks.empty());
  EXPECT_TRUE(frames[2].walked.empty());
}

// The viewer's page numbers the questions from 1, as the run asked them.
TEST(PageFrames, TheRunPageNumbersQuestionsFromOne) {
  UnionFind forest(4, UnionFind::quiet, nowhere());
  forest.parents[0] = 1;
  forest.parents[1] = 2;
  const std::vector<run::Answer> answers = {{0, 2}, {3, 3}};
  std::ostringstream out;
  writeRunPage(out, forest, answers);
  const std::string html = out.str();
  EXPECT_EQ(
      occurrences(
          html,
          "<h2 class=\"where\">question 1 of 2: <span class=\"operation\">find(0)</span></h2>"),
      3U);
  EXPECT_EQ(
      occurrences(
          html,
          "<h2 class=\"where\">question 2 of 2: <span class=\"operation\">find(3)</span></h2>"),
      1U);
  EXPECT_EQ(occurrences(html, "question 0"), 0U);
}

// The entries that each state's table shows, in order.
std::vector<std::vector<int>> tableEntries(const std::string& html) {
  const std::string state = "<template data-state=";
  const std::string cell = "<td data-node=\"";
  std::vector<std::vector<int>> tables;
  for (std::size_t at = html.find(state); at != std::string::npos;) {
    const std::size_t next = html.find(state, at + 1);
    tables.emplace_back();
    for (std::size_t entry = html.find(cell, at); entry < next;
         entry = html.find(cell, entry + 1)) {
      tables.back().push_back(std::stoi(html.substr(entry + cell.size(), 12)));
    }
    at = next;
  }
  return tables;
}

// Up to 1000 entries a table is shown whole; above, only the entries that the frames over it
// mark: the walk of find(7) on the first table, and on the second the entries that changed,
// with nothing walked, and the root they now point at. The tables from 999 entries on get the
// focus picture, which draws the changed entries under that root.
TEST(PageFrames, ATableShowsEveryEntryUpTo1000AndAboveOnlyTheMarkedOnes) {
  for (const int n : {999, 1000, 1001, 3000}) {
    UnionFind forest(n, UnionFind::quiet, nowhere());
    forest.parents[7] = 8;
    Story story("question");
    story.addWalk(std::vector<int>{7, 8}, story.stateOf(forest), {}, "find(7)");
    forest.parents[500] = 600;
    forest.parents[900] = 600;
    story.addFrame(forest, "load", "2 entries changed", {500, 900});
    std::ostringstream out;
    writePage(out, "tables", story);

    std::vector<int> whole(static_cast<std::size_t>(n));
    for (int x = 0; x < n; ++x) {
      whole[static_cast<std::size_t>(x)] = x;
    }
    const std::vector<std::vector<int>> expected =
        n <= 1000 ? std::vector<std::vector<int>>{whole, whole}
                  : std::vector<std::vector<int>>{{7, 8}, {500, 600, 900}};
    EXPECT_EQ(tableEntries(out.str()), expected) << n << " entries";
  }
}

}  // namespace
}  // namespace unionfind::page
