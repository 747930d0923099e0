// The step-through page: the frames of walks and changes, and what reaches the page.

#include "page/page.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "page/frames.hpp"
#include "page/session_page.hpp"
#include "program_output.hpp"
#include "view/viewer.hpp"

namespace unionfind::page {
namespace {

std::ostream& nowhere() {
  static std::ostream stream(nullptr);
  return stream;
}

UnionFind forestOf(const std::vector<int>& parents) {
  UnionFind forest(static_cast<int>(parents.size()), false, nowhere());
  std::copy(parents.begin(), parents.end(), forest.parents.get());
  return forest;
}

TEST(Walk, OneFrameAtTheNodeAndOneAfterEachStep) {
  // 4 → 3 → 1 → 0, and 2 a root of its own.
  const std::vector<int> parents = {0, 0, 2, 1, 3};
  struct Case {
    int node;
    int root;
    std::vector<int> currents;  // the node each frame stands on
    std::string last;
  } cases[] = {
      {2, 2, {2}, "find(2) = 2 (0 steps)"},
      {1, 0, {1, 0}, "find(1) = 0 (1 step)"},
      {4, 0, {4, 3, 1, 0}, "find(4) = 0 (3 steps)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node);
    UnionFind forest = forestOf(parents);
    forest.getParentCount = 10;
    Story story;
    EXPECT_EQ(story.addWalk(forest, c.node, "find"), c.root);
    ASSERT_EQ(story.frames().size(), c.currents.size());
    EXPECT_EQ(forest.getParentCount, 10 + static_cast<int>(c.currents.size()) - 1);
    for (std::size_t i = 0; i < c.currents.size(); ++i) {
      const Frame& frame = story.frames()[i];
      EXPECT_EQ(frame.current, c.currents[i]);
      EXPECT_EQ(frame.walked, std::vector<int>(c.currents.begin(), c.currents.begin() + i));
      EXPECT_EQ(frame.asked, std::vector<int>{c.node});
      EXPECT_EQ(frame.counters.getParentCount, 10 + static_cast<int>(i));
      EXPECT_EQ(frame.state, 0);
    }
    EXPECT_EQ(story.frames().back().step, c.last);
    if (c.currents.size() > 2) {
      EXPECT_EQ(story.frames()[1].step, std::to_string(c.node) + " → " +
                                            std::to_string(c.currents[1]) + " (1 step) · parents[" +
                                            std::to_string(c.currents[1]) +
                                            "] = " + std::to_string(parents[c.currents[1]]) +
                                            ", so on to " + std::to_string(parents[c.currents[1]]));
    }
  }
}

TEST(Session, FramesAndChangedEntriesOfEachCommand) {
  // 0 ← 1 ← 2 (depth 2 for 2, group size 3), 3 ← 4 (size 2), 5 alone.
  const auto start = [] {
    UnionFind forest(6, false, nowhere());
    forest.unify(0, 1);
    forest.unify(1, 2);
    forest.unify(3, 4);
    forest.parents[2] = 1;  // a deeper walk, as a load could leave it
    return forest;
  };
  struct Case {
    const char* name;
    void (*record)(SessionPage&, const UnionFind&);
    std::size_t frames;  // the command's frames
    int linked;          // the last frame's new link, or -1
    std::vector<int> changed;
    std::vector<drawing::OldLink> oldLinks;
    std::string lastStep;
  } cases[] = {
      {"unify: the smaller group's root goes under the larger's",
       [](SessionPage& page, const UnionFind& before) {
         UnionFind after = before;
         after.unify(4, 2);
         page.unify(before, after, 4, 2, "unify 4 2");
       },
       2 + 3 + 1,
       3,
       {},
       {},
       "root 3 (size 2) goes under root 0 (size 3): parents[3] = 0, size 5"},
      {"unify: a single node goes under a larger group",
       [](SessionPage& page, const UnionFind& before) {
         UnionFind after = before;
         after.unify(5, 4);
         page.unify(before, after, 5, 4, "unify 5 4");
       },
       1 + 2 + 1,
       5,
       {},
       {},
       "root 5 (size 1) goes under root 3 (size 2): parents[5] = 3, size 3"},
      {"unify: one group already",
       [](SessionPage& page, const UnionFind& before) {
         UnionFind after = before;
         after.unify(2, 0);
         page.unify(before, after, 2, 0, "unify 2 0");
       },
       3 + 1 + 1,
       -1,
       {},
       {},
       "2 and 0 are already in one group (root 0): nothing changes"},
      {"compress: the walk, then the repointed entries with their old links",
       [](SessionPage& page, const UnionFind& before) {
         UnionFind after = before;
         after.doCompress(2, after.getGroup(2));
         page.compress(before, after, 2, "compress 2");
       },
       3 + 1,
       -1,
       {2},
       {{2, 1}},
       "repointed 2 at 0"},
      {"compress: nothing to repoint",
       [](SessionPage& page, const UnionFind& before) {
         UnionFind after = before;
         after.doCompress(4, after.getGroup(4));
         page.compress(before, after, 4, "compress 4");
       },
       2 + 1,
       -1,
       {},
       {},
       "nothing to repoint: the walk from 4 is at most one step"},
      {"compress all",
       [](SessionPage& page, const UnionFind& before) {
         UnionFind after = before;
         after.compressAll();
         page.compressAll(before, after, "compress all");
       },
       1,
       -1,
       {2},
       {{2, 1}},
       "1 entry changed"},
      {"connected",
       [](SessionPage& page, const UnionFind& before) {
         UnionFind after = before;
         after.isConnected(2, 4);
         page.connected(before, after, 2, 4, "connected 2 4");
       },
       3 + 2 + 1,
       -1,
       {},
       {},
       "not connected (roots 0 and 3)"},
      {"a table changed by other means, of another size",
       [](SessionPage& page, const UnionFind& before) {
         page.tableChanged(before, forestOf({0, 0}), "new 2", "2 nodes");
       },
       1,
       -1,
       {0, 1},
       {},
       "2 nodes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const UnionFind before = start();
    SessionPage page(before);
    c.record(page, before);
    const std::vector<Frame>& frames = page.story().frames();
    ASSERT_EQ(frames.size(), 1 + c.frames);
    EXPECT_EQ(frames.back().linked, c.linked);
    EXPECT_EQ(frames.back().changed, c.changed);
    EXPECT_EQ(frames.back().oldLinks, c.oldLinks);
    EXPECT_EQ(frames.back().step, c.lastStep);
    // A change of the table is a new state; the frames before it show the old one.
    const bool changes = c.linked >= 0 || !c.changed.empty();
    EXPECT_EQ(page.story().states().size(), changes ? 2U : 1U);
    EXPECT_EQ(frames[frames.size() - 2].state, 0);
  }
}

TEST(Session, CountsTheStartInWordsOfTheRightNumber) {
  struct Case {
    int n;
    std::string step;
  } cases[] = {{1, "1 node in 1 group"}, {2, "2 nodes in 2 groups"}, {0, "0 nodes in 0 groups"}};
  for (const Case& c : cases) {
    const SessionPage page(UnionFind(c.n, false, nowhere()));
    EXPECT_EQ(page.story().frames().front().step, c.step);
  }
}

TEST(Session, OnATieTheSecondRootGoesUnderTheFirst) {
  UnionFind forest(4, false, nowhere());
  SessionPage page(forest);
  UnionFind after = forest;
  after.unify(2, 3);
  page.unify(forest, after, 2, 3, "unify 2 3");
  EXPECT_EQ(page.story().frames().back().linked, 3);
  EXPECT_EQ(page.story().frames().back().counters.groups, 3);
}

TEST(Page, EscapesText) {
  using namespace std::string_view_literals;
  struct Case {
    std::string_view text;
    std::string escaped;
  } cases[] = {
      {"unify 3 4", "unify 3 4"},
      {"<script>alert('x')</script>", "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"},
      {"a & \"b\"", "a &amp; &quot;b&quot;"},
      {"\0\x01\x1b[31m\x7f\ttab\n"sv, "\uFFFD\uFFFD\uFFFD[31m\uFFFD\ttab\n"},
      {"3 → 2 (1 step)", "3 → 2 (1 step)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(escapeText(c.text), c.escaped);
  }
}

TEST(Page, HoldsEveryFrameOnceAndTheInputOnlyAsText) {
  UnionFind forest(5, false, nowhere());
  SessionPage page(forest);
  const UnionFind before = forest;
  forest.unify(0, 1);
  page.unify(before, forest, 0, 1, "unify 0 1 <img src=x onerror=alert(1)>");
  page.find(forest, 1, "find 1");
  std::ostringstream out;
  page.write(out, "a </title><script>alert(1)</script>");
  const std::string html = out.str();

  const std::size_t frames = page.story().frames().size();
  EXPECT_EQ(frames, 1U + 2 + 1 + 2);
  EXPECT_EQ(occurrences(html, "<section class=\"frame\" data-frame="), frames);
  EXPECT_EQ(occurrences(html, " hidden>\n<p class=\"operation\">"),
            frames - 1);  // all but the first
  EXPECT_EQ(occurrences(html, "<template data-state="), 2U);
  EXPECT_EQ(occurrences(html, "<td data-node="), 2U * 5);
  EXPECT_EQ(occurrences(html, "<script"), 1U);
  EXPECT_EQ(occurrences(html, "<img"), 0U);
  EXPECT_NE(html.find("unify 0 1 &lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
  EXPECT_EQ(html.find("http"), html.find("http://www.w3.org/2000/svg"));  // no address but SVG's
}

TEST(Page, LargeTablesShowOnlyTheEntriesTheFramesMark) {
  UnionFind forest(3000, false, nowhere());
  forest.parents[7] = 8;
  Story story;
  story.addWalk(forest, 7, "find(7)");
  std::ostringstream out;
  writePage(out, "large", story);
  const std::string html = out.str();
  EXPECT_EQ(occurrences(html, "<td data-node="), 2U);
  EXPECT_NE(html.find("the 2 entries that the steps touch, of 3000"), std::string::npos);
}

TEST(ViewerPage, OneFrameForTheForestAndOneForEachStepOfEachQuestion) {
  const std::string run =
      "printParents(node#:parent#): 0:1, 1:2, 2:2, 3:3, \n"
      "(between 0 & 3) ? The root for  0 is 2...\n(between 0 & 3) ? The root for  3 is 3...\n"
      "(between 0 & 3) ? The root for  9 is 9...\n";
  std::istringstream input(run);
  std::ostringstream out;
  std::ostringstream err;
  const std::vector<std::string_view> arguments = {"--html"};
  EXPECT_EQ(view::runViewer(arguments, *input.rdbuf(), out, err, false), 1);  // 9 is outside
  const std::string html = out.str();
  EXPECT_EQ(occurrences(html, "data-frame="), 1U + 3 + 1);
  EXPECT_NE(html.find("<title>unionfind run: 4 nodes in 2 trees; 2 questions</title>"),
            std::string::npos);
  EXPECT_NE(html.find("find(0) = 2 (2 steps)"), std::string::npos);
  EXPECT_NE(err.str().find("outside the table"), std::string::npos);
}

}  // namespace
}  // namespace unionfind::page
