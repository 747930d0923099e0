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
