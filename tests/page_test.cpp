// The step-through page: the frames of walks and changes, and what reaches the page.

#include "page/page.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "drawing/record.hpp"
#include "page/frames.hpp"
#include "page/session_page.hpp"
#include "page/source_listing.hpp"
#include "page/steady_layout.hpp"
#include "program_output.hpp"
#include "view/viewer.hpp"

namespace unionfind::page {
namespace {

// A stream without a buffer drops whatever is written to it, so the forests built here print
// nothing. It is static because callers get a reference that has to stay valid after this function
// returns.
std::ostream& nowhere() {
  static std::ostream stream(nullptr);
  return stream;
}

// Builds a forest whose table is exactly `parents`, so a test can set up walks that unify would
// not leave. parents[x] has to be an index in range, and a root names itself: {0, 0, 1} is 2 → 1 →
// 0.
UnionFind forestOf(const std::vector<int>& parents) {
  UnionFind forest(static_cast<int>(parents.size()), false, nowhere());
  // Only the parents are overwritten. Group sizes and the group count stay as the constructor set
  // them, so a test that depends on sizes should build its forest with unify, as sessionStart
  // does.
  std::copy(parents.begin(), parents.end(), forest.parents.get());
  return forest;
}

// `operation` run on a copy of `before`, its reports in `record`: the copy as it left it.
template <typename Operation>
UnionFind recorded(const UnionFind& before, drawing::Record& record, Operation operation) {
  // The operation works on a copy, so the caller still holds the table from before it and can
  // start a page from that table or run another command on it.
  UnionFind after = before;
  drawing::Recorder recorder(record);
  after.observer = &recorder;
  operation(after);
  // The recorder is a local of this function and the returned forest outlives it. Without this
  // reset the forest would carry a pointer to a destroyed observer into its next operation.
  after.observer = nullptr;
  return after;
}

// The nodes of the walk of find(node) on `forest`, as the structure reports them.
std::vector<int> walkOf(const UnionFind& forest, int node) {
  // The forest that recorded returns is dropped, since a find is run here only for its reports.
  // The path starts at the asked node and ends at the root, so for a root it holds one node.
  drawing::Record record;
  recorded(forest, record, [node](UnionFind& walked) { walked.getGroup(node); });
  return record.path;
}

// Checks a walk at its three lengths that matter: no step (2 is its own root), one step, and
// several. A walk of k steps gives k + 1 frames, the last one at the root.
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
    const UnionFind forest = forestOf(parents);
    // Each case has a story of its own, so the frames counted below come from this one walk and
    // the table it stands on is state 0.
    Story story("question");
    const std::vector<int> path = walkOf(forest, c.node);
    EXPECT_EQ(path.back(), c.root);
    // The counters start at {10, 0, 2} rather than zero, which shows that addWalk goes on from the
    // values it is given. It returns the counters as they stand after the walk.
    const Counters after = story.addWalk(path, story.stateOf(forest), {10, 0, 2}, "find");
    ASSERT_EQ(story.frames().size(), c.currents.size());
    // One parent lookup is counted for each step, not for each frame: the walk from 4 has 4 frames
    // and 3 steps, so 10 becomes 13.
    EXPECT_EQ(after.getParentCount, 10 + static_cast<int>(c.currents.size()) - 1);
    for (std::size_t i = 0; i < c.currents.size(); ++i) {
      const Frame& frame = story.frames()[i];
      const bool last = i + 1 == c.currents.size();
      EXPECT_EQ(frame.current, c.currents[i]);
      // The nodes already left behind, without the current one. For the walk from 4, the frame at
      // 1 (i = 2) has walked {4, 3}; the first frame has walked nothing.
      EXPECT_EQ(frame.walked, std::vector<int>(c.currents.begin(), c.currents.begin() + i));
      // The mark keeps the node that was asked about and the steps taken so far, so it still names
      // 4 when the frame stands on 1.
      EXPECT_EQ(frame.marks.walks,
                (std::vector<drawing::Walk>{{c.node, static_cast<long long>(i)}}));
      EXPECT_EQ(frame.counters.getParentCount, 10 + static_cast<int>(i));
      // A find changes no entry, so the frames of the walk share one stored table instead of
      // adding a state each.
      EXPECT_EQ(frame.state, 0);
      // The loop's test until the root, then the return; predict mode asks for the next node.
      EXPECT_EQ(frame.code.line.piece, last ? kWalkReturn.piece : kWalkLoop.piece);
      // The answer to predict mode's question is the node of the next frame. At the root there is
      // no next node, so the answer is -1 and the question is empty; the two have to agree.
      EXPECT_EQ(frame.answer, last ? -1 : c.currents[i + 1]);
      EXPECT_EQ(frame.question.empty(), last);
      const std::string at = std::to_string(c.currents[i]);
      // For the walk from 4, the frame at i = 1 reads "a = 4 · thisNode = 3 · parent[3] = 1": the
      // asked node stays fixed while thisNode moves.
      EXPECT_EQ(frame.code.values, "a = " + std::to_string(c.node) + " · thisNode = " + at +
                                       " · parent[" + at +
                                       "] = " + std::to_string(parents[c.currents[i]]));
    }
    EXPECT_EQ(story.frames().back().step, c.last);
    // Frame 1 is a middle frame only where the walk has at least three. Of these cases that is the
    // walk from 4, whose frame 1 reads "4 → 3 (1 step) · parents[3] = 1, so on to 1".
    if (c.currents.size() > 2) {
      EXPECT_EQ(story.frames()[1].step, std::to_string(c.node) + " → " +
                                            std::to_string(c.currents[1]) + " (1 step) · parents[" +
                                            std::to_string(c.currents[1]) +
                                            "] = " + std::to_string(parents[c.currents[1]]) +
                                            ", so on to " + std::to_string(parents[c.currents[1]]));
    }
  }
}

// The commands as the lab records them: each run on a copy of the forest, its reports
// recorded, then recorded on the page with the copy as it left it.
void recordUnify(SessionPage& page, const UnionFind& before, int a, int b,
                 std::string_view command) {
  drawing::Record record;
  const UnionFind after = recorded(before, record, [=](UnionFind& f) { f.unify(a, b); });
  // The page gets the forest as it is after the link, together with a and b, and has to explain
  // the comparison of sizes from the record. `before` itself stays unlinked, so a test that goes
  // on with the session applies the unify itself.
  page.unify(record, after, a, b, command);
}
void recordFind(SessionPage& page, const UnionFind& before, int a, std::string_view command) {
  drawing::Record record;
  const UnionFind after = recorded(before, record, [=](UnionFind& f) { f.getGroup(a); });
  page.find(record, after, command);
}
void recordConnected(SessionPage& page, const UnionFind& before, int a, int b,
                     std::string_view command) {
  drawing::Record record;
  const UnionFind after = recorded(before, record, [=](UnionFind& f) { f.isConnected(a, b); });
  page.connected(record, after, command);
}
void recordCompress(SessionPage& page, const UnionFind& before, int a, std::string_view command) {
  drawing::Record record;
  // doCompress takes the root as its second argument. Finding it inside the recorded operation
  // puts that walk in the record too, and the page shows it as the phase "find the root".
  const UnionFind after =
      recorded(before, record, [=](UnionFind& f) { f.doCompress(a, f.getGroup(a)); });
  page.compress(record, after, command);
}
void recordCompressAll(SessionPage& page, const UnionFind& before, std::string_view command) {
  drawing::Record record;
  const UnionFind after = recorded(before, record, [](UnionFind& f) { f.compressAll(); });
  page.compressAll(record, after, command);
}

// 0 ← 1 ← 2 (depth 2 for 2, group size 3), 3 ← 4 (size 2), 5 alone.
UnionFind sessionStart() {
  // The unifies leave {0, 0, 0, 3, 3, 5}; the direct write below makes it {0, 0, 1, 3, 3, 5}. Node
  // 2 stays in the group of root 0, so the sizes (3, 2 and 1) and the count of 3 groups still
  // hold.
  UnionFind forest(6, false, nowhere());
  forest.unify(0, 1);
  forest.unify(1, 2);
  forest.unify(3, 4);
  forest.parents[2] = 1;  // a deeper walk, as a load could leave it
  return forest;
}

// The phases of the frames, each once in the order they come.
std::vector<std::string> phasesOf(const std::vector<Frame>& frames) {
  std::vector<std::string> phases;
  for (const Frame& frame : frames) {
    // A phase is compared only with the one before it, so a phase that came back after another
    // would be listed twice. Frames without a phase are skipped, which is why the start frame adds
    // nothing and compress all gives an empty list.
    if (!frame.phase.empty() && (phases.empty() || phases.back() != frame.phase)) {
      phases.push_back(frame.phase);
    }
  }
  return phases;
}

// Runs one command on a new page for each case and looks mostly at the last frame, which has to
// sum up the command. The number of states shows whether tables are shared: 1 means that the
// command changed nothing and the start's table serves all its frames.
TEST(Session, FramesPhasesAndChangedEntriesOfEachCommand) {
  // The two function pointers take plain functions and lambdas without captures, so each case has
  // to build what it needs inside its own lambda.
  struct Case {
    const char* name;
    UnionFind (*start)();
    void (*record)(SessionPage&, const UnionFind&);
    std::size_t frames;  // the command's frames
    std::vector<std::string> phases;
    int linked;                // the last frame's new link, or -1
    std::vector<int> changed;  // by the last frame, with their old parents and old links
    std::vector<int> was;
    std::vector<drawing::OldLink> oldLinks;
    std::string lastStep;
    std::size_t states;
  } cases[] = {
      {"unify: the smaller group's root goes under the larger's",
       sessionStart,
       [](SessionPage& page, const UnionFind& before) {
         // find(4) stands on 4 and 3, and find(2) on 2, 1 and 0; one frame compares and one links,
         // which makes 7. The new link is reported as newLink and not as a changed entry, so the
         // changed lists stay empty.
         recordUnify(page, before, 4, 2, "unify 4 2");
       },
       2 + 3 + 1 + 1,
       {"find a: find(4)", "find b: find(2)", "compare sizes", "link"},
       3,
       {},
       {},
       {},
       "root 3 (size 2) goes under root 0 (size 3): parents[3] = 0, size 5; 2 groups",
       2},
      {"unify: a single node goes under a larger group",
       sessionStart,
       [](SessionPage& page, const UnionFind& before) {
         // Node 5 is its own root, so its find is a single frame at no steps. Sizes 1 and 2 add up
         // to 3, and the 3 groups become 2.
         recordUnify(page, before, 5, 4, "unify 5 4");
       },
       1 + 2 + 1 + 1,
       {"find a: find(5)", "find b: find(4)", "compare sizes", "link"},
       5,
       {},
       {},
       {},
       "root 5 (size 1) goes under root 3 (size 2): parents[5] = 3, size 3; 2 groups",
       2},
      {"unify: one group already",
       sessionStart,
       [](SessionPage& page, const UnionFind& before) {
         // Both walks end at root 0, so the command stops at comparing the roots: there is no size
         // comparison, no link phase and no second state.
         recordUnify(page, before, 2, 0, "unify 2 0");
       },
       3 + 1 + 1,
       {"find a: find(2)", "find b: find(0)", "compare roots"},
       -1,
       {},
       {},
       {},
       "2 and 0 are already in one group (root 0): nothing changes",
       1},
      {"compress: the walk, then each repointed entry",
       [] {
         return forestOf({0, 0, 1, 2, 4, 5});
       },  // 3 → 2 → 1 → 0
       [](SessionPage& page, const UnionFind& before) {
         // The walk gives 4 frames, the entries of 3 and 2 one each, and a last frame sums up
         // both. Entry 1 already names the root and is left out. The 3 states are the start and
         // one table after each repointed entry; the summing frame reuses the last.
         recordCompress(page, before, 3, "compress 3");
       },
       4 + 2 + 1,
       {"find the root: find(3)", "repoint the path"},
       -1,
       {2, 3},
       {1, 2},
       {{2, 1}, {3, 2}},
       "repointed 3 and 2 at 0: parents[3]: 2 → 0, parents[2]: 1 → 0",
       3},
      {"compress: the repointed entry with its old link",
       sessionStart,
       [](SessionPage& page, const UnionFind& before) {
         // With one entry to repoint, its own frame is also the last one: the frame that sums up
         // is added only when there are several, as in the case above.
         recordCompress(page, before, 2, "compress 2");
       },
       3 + 1,
       {"find the root: find(2)", "repoint the path"},
       -1,
       {2},
       {1},
       {{2, 1}},
       "parents[2]: 1 → 0",
       2},
      {"compress: nothing to repoint",
       sessionStart,
       [](SessionPage& page, const UnionFind& before) {
         // Node 4 is one step from its root, so no entry changes. The phase still gets one frame
         // that says so, over the start's table.
         recordCompress(page, before, 4, "compress 4");
       },
       2 + 1,
       {"find the root: find(4)", "repoint the path"},
       -1,
       {},
       {},
       {},
       "nothing to repoint: the walk from 4 is at most one step",
       1},
      {"compress all",
       sessionStart,
       [](SessionPage& page, const UnionFind& before) {
         // Compressing the whole forest is one frame without phases, however many entries change.
         // Here only node 2 was deeper than one step.
         recordCompressAll(page, before, "compress all");
       },
       1,
       {},
       -1,
       {2},
       {1},
       {{2, 1}},
       "1 entry changed: parents[2]: 1 → 0",
       2},
      {"connected",
       sessionStart,
       [](SessionPage& page, const UnionFind& before) {
         // The two walks have 3 and 2 frames, and one more compares the roots. Nothing is written,
         // so the start's table serves all 6.
         recordConnected(page, before, 2, 4, "connected 2 4");
       },
       3 + 2 + 1,
       {"find a: find(2)", "find b: find(4)", "compare roots"},
       -1,
       {},
       {},
       {},
       "not connected (roots 0 and 3)",
       1},
      {"a table changed by other means, of the same size",
       sessionStart,
       [](SessionPage& page, const UnionFind& /*before*/) {
         drawing::Record record;
         // An entry that named itself was a root and had no link to lose, so it is listed as
         // changed with old parent 5 but leaves no old link to draw.
         record.entries = {{5, 5}};  // the one entry that differs, and what it named
         page.tableChanged(record, forestOf({0, 0, 1, 3, 3, 3}),
                           SessionPage::TableChange::kReplaced, "load", "");
       },
       1,
       {},
       -1,
       {5},
       {5},
       {},
       "1 entry changed: parents[5]: 5 → 3",
       2},
      {"random: its entries named, past the first eight counted",
       [] { return UnionFind(12, false, nowhere()); },
       [](SessionPage& page, const UnionFind& /*before*/) {
         drawing::Record record;
         // Node 0 is left out because it names itself before and after. The other 11 change, of
         // which the text names 8 and counts 3, while the lists of changed entries hold all 11.
         for (int x = 1; x < 12; ++x) {
           record.entries.push_back({x, x});
         }
         page.tableChanged(record, forestOf({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
                           SessionPage::TableChange::kRandom, "random", "linked at random");
       },
       1,
       {},
       -1,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
       {},
       "linked at random · 11 entries changed: parents[1]: 1 → 0, parents[2]: 2 → 0, "
       "parents[3]: 3 → 0, parents[4]: 4 → 0, parents[5]: 5 → 0, parents[6]: 6 → 0, "
       "parents[7]: 7 → 0, parents[8]: 8 → 0, … and 3 more",
       2},
      {"undo: the links it took back, none for an entry that was a root",
       sessionStart,
       [](SessionPage& page, const UnionFind& /*before*/) {
         drawing::Record record;
         // The entries are given as 5, then 3, and are expected as 3, then 5, so the page puts
         // them in node order. The old parents come from this record: the page's start has
         // parents[3] = 3, yet the step has to read 0 → 3.
         record.entries = {{5, 5}, {3, 0}};  // each entry set back, with what it named before
         page.tableChanged(record, forestOf({0, 0, 1, 3, 3, 3}), SessionPage::TableChange::kUndo,
                           "undo", "took back random; 2 groups");
       },
       1,
       {},
       -1,
       {3, 5},
       {0, 5},
       {{3, 0}},
       "took back random; 2 groups · 2 entries changed: parents[3]: 0 → 3, parents[5]: 5 → 3",
       2},
      {"a table changed by other means, of another size: no old parents",
       sessionStart,
       [](SessionPage& page, const UnionFind& /*before*/) {
         drawing::Record record;
         // With a forest of another size the old entries have nothing to be matched with, so both
         // new entries count as changed, and neither old parents nor old links are given.
         record.newForest = true;
         page.tableChanged(record, forestOf({0, 0}), SessionPage::TableChange::kReplaced, "new 2",
                           "");
       },
       1,
       {},
       -1,
       {0, 1},
       {},
       {},
       "every entry is new",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const UnionFind before = c.start();
    SessionPage page(before);
    c.record(page, before);
    const std::vector<Frame>& frames = page.story().frames();
    // The first frame of a page is its start, made by the constructor before any command; the
    // counts in the cases leave it out.
    ASSERT_EQ(frames.size(), 1 + c.frames);
    EXPECT_EQ(phasesOf(frames), c.phases);
    const drawing::Marks& last = frames.back().marks;
    EXPECT_EQ(last.newLink ? last.newLink->child : -1, c.linked);
    EXPECT_EQ(last.changed, c.changed);
    // `was` runs parallel to `changed`: the old parent at position k belongs to the node at
    // position k, so both have to be in the same order.
    EXPECT_EQ(frames.back().was, c.was);
    EXPECT_EQ(last.oldLinks, c.oldLinks);
    EXPECT_EQ(frames.back().step, c.lastStep);
    EXPECT_EQ(page.story().states().size(), c.states);
    // The command's frames are its chapter; the start comes before it.
    EXPECT_EQ(frames.front().chapter, 0);
    EXPECT_EQ(frames.back().chapter, 1);
    EXPECT_EQ(page.story().chapters(), 1);
  }
}

// unify compares the sizes of the roots, says which rule it applies, and predict mode asks
// which root becomes the parent before the link shows it.
TEST(Session, UnifyNamesTheRuleItApplies) {
  // The first two cases ask for the same union with a and b exchanged. The text names a's root
  // first in each, but the smaller tree goes under the larger either way, so the order of the
  // operands does not change the link.
  struct Case {
    int a;
    int b;
    std::string compare;
    std::string why;  // its start
    int parent;
  } cases[] = {
      {4, 2,
       "size[3] = 2 and size[0] = 3: 2 < 3, so the smaller tree goes under the larger, root 3 "
       "under root 0",
       "Union by size", 0},
      {2, 4,
       "size[0] = 3 and size[3] = 2: 2 < 3, so the smaller tree goes under the larger, root 3 "
       "under root 0",
       "Union by size", 0},
      {5, 4,
       "size[5] = 1 and size[3] = 2: 1 < 2, so the smaller tree goes under the larger, root 5 "
       "under root 3",
       "Union by size", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.compare);
    const UnionFind before = sessionStart();
    SessionPage page(before);
    recordUnify(page, before, c.a, c.b, "unify");
    const std::vector<Frame>& frames = page.story().frames();
    // The link is the last frame of a unify that changes something, so the comparison is the one
    // before it.
    const Frame& compare = frames[frames.size() - 2];
    EXPECT_EQ(compare.step, c.compare);
    EXPECT_TRUE(compare.why.starts_with(c.why)) << compare.why;
    // The root that stays a root is the answer to the question, and the link frame after it stands
    // on that same node.
    EXPECT_EQ(compare.answer, c.parent);
    EXPECT_EQ(frames.back().current, c.parent);
  }
}

// Four single nodes make 2 and 3 roots of size 1. With no smaller group to choose, the order of
// the operands decides, so b's root 3 goes under a's root 2; unify 3 2 would link them the other
// way round.
TEST(Session, OnATieTheSecondRootGoesUnderTheFirst) {
  UnionFind forest(4, false, nowhere());
  SessionPage page(forest);
  recordUnify(page, forest, 2, 3, "unify 2 3");
  const std::vector<Frame>& frames = page.story().frames();
  EXPECT_EQ(frames[frames.size() - 2].step,
            "size[2] = 1 and size[3] = 1: equal sizes, so b's root goes under a's, root 3 under "
            "root 2");
  EXPECT_EQ(frames.back().marks.newLink, (drawing::NewLink{3, 2, 1, 1}));
  // A root that gets its first parent counts as a new link, not as a changed entry, so the two
  // kinds of mark do not cover the same node twice.
  EXPECT_TRUE(frames.back().marks.changed.empty());
  EXPECT_EQ(frames.back().counters.groups, 3);
}

// Each repointed entry is a frame of its own, in the order doCompress goes up the path, at the
// line that repoints it; the last frame's table is doCompress's own.
TEST(Session, CompressRepointsOneEntryAFrame) {
  const UnionFind before = forestOf({0, 0, 1, 2, 4, 5});  // 3 → 2 → 1 → 0
  SessionPage page(before);
  recordCompress(page, before, 3, "compress 3");
  const std::vector<Frame>& frames = page.story().frames();
  ASSERT_EQ(frames.size(), 1U + 4 + 2 + 1);
  // Frame 0 is the start and frames 1 to 4 are the walk over 3, 2, 1 and 0, so the repointed
  // entries are at 5 and 6 and the frame that sums them up is at 7.
  const Frame& first = frames[5];
  const Frame& second = frames[6];
  EXPECT_EQ(first.step, "parents[3]: 2 → 0");
  EXPECT_EQ(first.marks.changed, std::vector<int>{3});
  EXPECT_EQ(first.was, std::vector<int>{2});
  EXPECT_EQ(first.marks.oldLinks, (std::vector<drawing::OldLink>{{3, 2}}));
  // `next` is the parent that 3 had before it was repointed. It has to be kept, because the way up
  // the path would be lost once parents[3] names the root.
  EXPECT_EQ(first.code.values, "a = 3 · next = 2 · root = 0");
  // The table between the two changes: 3 already names 0 while 2 still names 1. It exists only as
  // a state of the page, rebuilt from the record, because the forest handed to the page has both
  // changes done.
  EXPECT_EQ(page.story().states()[static_cast<std::size_t>(first.state)],
            (std::vector<int>{0, 0, 1, 0, 4, 5}));
  EXPECT_EQ(second.step, "parents[2]: 1 → 0");
  // The second change completes the table, so the last frame points to the same state instead of
  // storing an equal one again.
  EXPECT_EQ(second.state, frames.back().state);
  UnionFind compressed = forestOf({0, 0, 1, 2, 4, 5});
  compressed.doCompress(3, 0);
  EXPECT_EQ(page.story().states()[static_cast<std::size_t>(frames.back().state)],
            std::vector<int>(compressed.parents.get(), compressed.parents.get() + 6));
}

// Every frame of every kind of command stands at a line of the structure's source that the
// page's listings hold, and so does the call that led to it.
TEST(Session, EveryFrameStandsAtALineOfTheStructure) {
  // Each command below starts from this same forest, since the helpers work on copies. They are
  // chosen for their kinds: a unify with and without a link, and a compress with and without an
  // entry to repoint.
  const UnionFind before = sessionStart();
  SessionPage page(before);
  recordUnify(page, before, 4, 2, "unify 4 2");
  recordUnify(page, before, 2, 0, "unify 2 0");
  recordFind(page, before, 2, "find 2");
  recordConnected(page, before, 2, 4, "connected 2 4");
  recordCompress(page, before, 2, "compress 2");
  recordCompress(page, before, 4, "compress 4");
  recordCompressAll(page, before, "compress all");
  for (const Frame& frame : page.story().frames()) {
    SCOPED_TRACE(frame.operation + ": " + frame.step);
    if (frame.chapter == 0) {
      continue;  // the start runs nothing
    }
    for (const SourceLine& line : {frame.code.line, frame.code.caller}) {
      // A frame may have no caller, which is an empty function name. The frame's own line may not
      // be empty, and that is checked after the loop, since this test would pass over it.
      if (line.function.empty()) {
        continue;
      }
      // lineOf gives a line number of the header, or 0 when the piece is not on exactly one line
      // of that function. A change to the structure's source that breaks a piece therefore fails
      // here.
      const int number = lineOf(line.function, line.piece);
      ASSERT_NE(number, 0) << line.function << ": " << line.piece;
      const Listing* listing = findListing(line.function);
      EXPECT_NE(
          listing->lines[static_cast<std::size_t>(number - listing->firstLine)].find(line.piece),
          std::string_view::npos);
    }
    EXPECT_FALSE(frame.code.line.function.empty());
  }
}

// Where a frame changes more entries than a picture draws old links for, its text names every
// one of them, old parent and new: the picture's caption sends the reader there.
TEST(Session, AFrameWithTooManyOldLinksToDrawNamesAsManyAsAPictureDrawsAndCountsTheRest) {
  // Nodes 0 and 1 already name 0, so kNodes - 2 entries change: ten more than a picture draws old
  // links for. That is the 10 counted in the expected ending.
  constexpr int kNodes = static_cast<int>(drawing::kMostOldLinksDrawn) + 12;
  std::vector<int> chain(kNodes, 0);  // 0 ← 1 ← 2 ← …
  for (int x = 1; x < kNodes; ++x) {
    chain[static_cast<std::size_t>(x)] = x - 1;
  }
  struct Case {
    const char* name;
    // A std::function rather than a function pointer, because the undo case captures the chain.
    std::function<void(SessionPage&, const UnionFind&)> command;
  };
  const std::vector<Case> cases = {
      {"compress all",
       [](SessionPage& page, const UnionFind& before) {
         recordCompressAll(page, before, "compress all");
       }},
      {"compress",
       [](SessionPage& page, const UnionFind& before) {
         // Starts at the deepest node, so the path holds the whole chain and each node from 2 up
         // is repointed.
         recordCompress(page, before, kNodes - 1, "compress");
       }},
      {"undo",
       [&](SessionPage& page, const UnionFind& /*before*/) {
         drawing::Record record;
         for (int x = 2; x < kNodes; ++x) {
           record.entries.push_back({x, 0});  // each entry set back, with what it named before
         }
         page.tableChanged(record, forestOf(chain), SessionPage::TableChange::kUndo, "undo", "");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Undo goes the other way: its page starts from the flat table, where each node names 0, and
    // the change restores the chain.
    const UnionFind before = std::string_view(c.name) == "undo"
                                 ? forestOf(std::vector<int>(kNodes, 0))
                                 : forestOf(chain);
    SessionPage page(before);
    c.command(page, before);
    // As many entries named as a picture draws old links of, each once, and the rest counted;
    // the table holds them all.
    const std::string& step = page.story().frames().back().step;
    std::size_t named = 0;
    for (int x = 2; x < kNodes; ++x) {
      // The closing bracket and colon are part of the search text, so "parents[2]: " is not found
      // inside "parents[21]: ".
      const std::string entry = "parents[" + std::to_string(x) + "]: ";
      const std::size_t at = step.find(entry);
      named += at == std::string::npos ? 0 : 1;
      // Looks for a second mention after the first. For an entry that is not named at all, the
      // search from 0 again finds nothing, so the check holds for it too.
      EXPECT_EQ(step.find(entry, at == std::string::npos ? 0 : at + 1), std::string::npos) << entry;
    }
    EXPECT_EQ(named, drawing::kMostOldLinksDrawn) << step;
    EXPECT_TRUE(step.ends_with(", … and 10 more")) << step;
  }
}

TEST(Session, CountsTheStartInWordsOfTheRightNumber) {
  struct Case {
    int n;
    std::string step;
  } cases[] = {{1, "1 node in 1 group"}, {2, "2 nodes in 2 groups"}, {0, "0 nodes in 0 groups"}};
  for (const Case& c : cases) {
    // The forest is a temporary that is gone after this line, so the start frame read below may
    // not depend on it. The case of 0 nodes also checks that an empty forest gets a start frame,
    // in the plural.
    const SessionPage page(UnionFind(c.n, false, nowhere()));
    EXPECT_EQ(page.story().frames().front().step, c.step);
  }
}

// The listings are the header's own lines, at their own line numbers: the page shows the code
// that was compiled.
TEST(Listing, HoldsTheLinesOfTheHeaderItWasBuiltWith) {
  // UNIONFIND_HEADER is a path set by the build. If the file cannot be opened the loop reads
  // nothing, and the check that the header is not empty stops the test there.
  std::ifstream file(UNIONFIND_HEADER);
  std::vector<std::string> header;
  for (std::string line; std::getline(file, line);) {
    header.push_back(line);
  }
  ASSERT_FALSE(header.empty());
  const std::vector<Listing>& listings = structureListings();
  std::vector<std::string_view> names;
  for (const Listing& listing : listings) {
    SCOPED_TRACE(listing.function);
    names.push_back(listing.function);
    ASSERT_GE(listing.firstLine, 1);
    for (std::size_t i = 0; i < listing.lines.size(); ++i) {
      ASSERT_LT(static_cast<std::size_t>(listing.firstLine) - 1 + i, header.size());
      EXPECT_EQ(listing.lines[i], header[static_cast<std::size_t>(listing.firstLine) - 1 + i]);
    }
  }
  EXPECT_EQ(names,
            (std::vector<std::string_view>{
                "getGroup", "isConnected", "unify", "doCompress", "compressAll", "pointPathAt",
                "flatten", "compressToRoot", "halveToRoot", "splitToRoot", "orderByRank"}));
}

TEST(Listing, FindsAFunctionFromItsSignatureToItsClosingBrace) {
  // The small source holds the hard cases: a comment above the function, a block nested inside it,
  // a function on one line, and a call to flatten, which is not a definition and so gives no
  // listing.
  const std::string_view source =
      "struct S {\n"
      "  // the root\n"
      "  int getGroup(int a) {\n"
      "    while (a != p[a]) {\n"
      "      a = p[a];\n"
      "    }\n"
      "    return a;\n"
      "  }\n"
      "  void compressAll() { flatten(parents.get(), N); }\n"
      "};\n";
  const std::vector<Listing> listings = listingsOf(source);
  ASSERT_EQ(listings.size(), 2U);  // the other functions are not in this source
  EXPECT_EQ(listings[0].function, "getGroup");
  EXPECT_EQ(listings[0].firstLine, 3);
  EXPECT_EQ(listings[0].lines.size(), 6U);
  EXPECT_EQ(listings[0].lines.back(), "  }");
  EXPECT_EQ(listings[1].function, "compressAll");
  EXPECT_EQ(listings[1].firstLine, 9);
  EXPECT_EQ(listings[1].lines.size(), 1U);
}

TEST(Listing, NamesALineByAPieceThatOnlyItHolds) {
  const Listing* getGroup = findListing("getGroup");
  ASSERT_NE(getGroup, nullptr);
  const int loop = lineOf("getGroup", "while (parent[thisNode] != thisNode)");
  ASSERT_NE(loop, 0);
  EXPECT_NE(getGroup->lines[static_cast<std::size_t>(loop - getGroup->firstLine)].find("while"),
            std::string_view::npos);
  // 0 stands for three failures alike: a piece on several lines, a piece on none, and an unknown
  // function. It cannot be mistaken for a result, because line numbers start at 1.
  EXPECT_EQ(lineOf("getGroup", "thisNode"), 0);  // on more than one line
  EXPECT_EQ(lineOf("getGroup", "no such text"), 0);
  EXPECT_EQ(lineOf("noSuchFunction", "a"), 0);
}

TEST(Page, EscapesText) {
  using namespace std::string_view_literals;
  // The text is a string_view so that the case starting with a zero byte keeps its full length;
  // read as a C string it would end at once. Control characters become U+FFFD, except tab and
  // newline, which stay, and the arrow passes unchanged.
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
  recordUnify(page, forest, 0, 1, "unify 0 1 <img src=x onerror=alert(1)>");
  // recordUnify changed only its copy. The forest has to make the same link itself, or the find
  // below would walk from a table that differs from the page's last state.
  forest.unify(0, 1);
  recordFind(page, forest, 1, "find 1");
  std::ostringstream out;
  page.write(out, "a </title><script>alert(1)</script>");
  const std::string html = out.str();

  const std::size_t frames = page.story().frames().size();
  // The start, one frame each for find(0) and find(1), the comparison, the link, and two frames
  // for the later find(1), which now goes 1 → 0.
  EXPECT_EQ(frames, 1U + 2 + 1 + 1 + 2);
  EXPECT_EQ(occurrences(html, "<section class=\"frame\" data-frame="), frames);
  EXPECT_EQ(occurrences(html, " hidden>\n<h2 class=\"where\">"), frames - 1);  // all but the first
  // Where each frame is: the start, then "command K of 2".
  EXPECT_EQ(occurrences(html, "<h2 class=\"where\">command 1 of 2: "), 4U);
  EXPECT_EQ(occurrences(html, "<h2 class=\"where\">command 2 of 2: "), 2U);
  // Seven frames share two tables, the one before the link and the one after it, and each is
  // written once with its 5 cells.
  EXPECT_EQ(occurrences(html, "<template data-state="), 2U);
  EXPECT_EQ(occurrences(html, "<td data-node="), 2U * 5);
  // The one script is the page's own. Both the title and the command hold markup, and it may reach
  // the page only in its escaped form.
  EXPECT_EQ(occurrences(html, "<script"), 1U);
  EXPECT_EQ(occurrences(html, "<img"), 0U);
  EXPECT_NE(html.find("unify 0 1 &lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
  EXPECT_EQ(html.find("http"), html.find("http://www.w3.org/2000/svg"));  // no address but SVG's
}

TEST(Page, LargeTablesShowOnlyTheEntriesTheFramesMark) {
  UnionFind forest(3000, false, nowhere());
  // Gives the walk one step, 7 → 8. Those two nodes are all that the frames touch, so the table
  // shows 2 cells instead of 3000.
  forest.parents[7] = 8;
  Story story("question");
  story.addWalk(walkOf(forest, 7), story.stateOf(forest), {}, "find(7)");
  std::ostringstream out;
  writePage(out, "large", story);
  const std::string html = out.str();
  EXPECT_EQ(occurrences(html, "<td data-node="), 2U);
  EXPECT_NE(html.find("the 2 entries that the steps touch, of 3000"), std::string::npos);
}

// A session of several commands on sessionStart(), some over one state, recorded as the lab
// records them; `upTo` commands of it.
SessionPage aSessionPage(std::size_t upTo) {
  UnionFind forest = sessionStart();
  SessionPage page(forest);
  // The commands hold references to the two locals above, so they have to run before this function
  // returns. Those that change the table first record the change on a copy and then apply it to
  // `forest`, so that the next command starts where the page ended.
  const std::vector<std::function<void()>> commands = {
      [&] { recordFind(page, forest, 2, "find 2"); },
      [&] {
        recordCompress(page, forest, 2, "compress 2");
        forest.doCompress(2, forest.getGroup(2));
      },
      [&] { page.query(forest, "count", "3 groups"); },
      [&] {
        recordUnify(page, forest, 2, 4, "unify 2 4");
        forest.unify(2, 4);
      },
      [&] { recordFind(page, forest, 4, "find 4"); },
  };
  // 0 gives a page with its start alone, and a number past the end gives the whole session. A
  // shorter session is thus a prefix of a longer one, which the test of followed marks relies on.
  for (std::size_t k = 0; k < upTo && k < commands.size(); ++k) {
    commands[k]();
  }
  return page;
}

// Writes the frames from `from` up to but not including `to`, so equal bounds give an empty text
// and neighbouring ranges join without a gap or a repeat.
std::string framesOf(const Story& story, std::size_t from, std::size_t to) {
  std::ostringstream out;
  writeFrames(out, story, from, to);
  return out.str();
}

TEST(Page, ThePageIsWrittenByItsWritersOfFramesAndStates) {
  const SessionPage page = aSessionPage(5);
  const Story& story = page.story();
  std::ostringstream out;
  writePage(out, "session", story);
  const std::string html = out.str();
  const std::size_t frames = story.frames().size();
  const std::string all = framesOf(story, 0, frames);
  EXPECT_NE(html.find(">\n" + all + "</div>"), std::string::npos);
  // The splits include both ends, where one half is empty. Frames written in parts have to give
  // the same bytes as frames written at once, so nothing in a frame's text may depend on where a
  // call began.
  for (std::size_t split : {std::size_t{0}, std::size_t{1}, frames / 2, frames}) {
    EXPECT_EQ(framesOf(story, 0, split) + framesOf(story, split, frames), all) << split;
  }
  StateMarks marks;
  marks.follow(story);
  // The arrangements are computed from all the states together, and places[state] belongs to the
  // state of the same index. Drawing a state alone has to be given its own arrangement to match
  // the whole page.
  const std::vector<std::optional<drawing::Arrangement>> places = arrangeStates(story.states());
  for (std::size_t state = 0; state < story.states().size(); ++state) {
    std::ostringstream drawn;
    writeState(drawn, story.states()[state], marks.of(static_cast<int>(state)), places[state]);
    EXPECT_NE(html.find("<template data-state=\"" + std::to_string(state) + "\">" + drawn.str() +
                        "</template>"),
              std::string::npos)
        << state;
  }
  // The live page: the same, but no states, and every listing for the frames to come.
  std::ostringstream liveOut;
  writeLivePage(liveOut, "session", story);
  const std::string live = liveOut.str();
  EXPECT_NE(live.find(">\n" + all + "</div>"), std::string::npos);
  EXPECT_EQ(live.find("<template"), std::string::npos);
  EXPECT_EQ(occurrences(live, "<pre class=\"listing\""), structureListings().size());
  EXPECT_LT(occurrences(html, "<pre class=\"listing\""), structureListings().size());
}

TEST(Page, StateMarksFollowedAsFramesComeAreThoseOfTheWholeStory) {
  const SessionPage whole = aSessionPage(5);
  StateMarks once;
  once.follow(whole.story());
  StateMarks asTheyCame;
  for (std::size_t upTo = 0; upTo <= 5; ++upTo) {
    // Follows a page built anew each time, with one more command than the last. The frames already
    // followed come again at the front, and they may not be counted twice if the marks are to
    // equal those of a single pass.
    asTheyCame.follow(aSessionPage(upTo).story());
  }
  std::size_t oldLinks = 0;
  for (std::size_t state = 0; state < whole.story().states().size(); ++state) {
    const drawing::Marks& a = once.of(static_cast<int>(state));
    const drawing::Marks& b = asTheyCame.of(static_cast<int>(state));
    EXPECT_EQ(a.changed, b.changed) << state;
    EXPECT_TRUE(std::is_sorted(a.changed.begin(), a.changed.end())) << state;
    // Asserted rather than expected, because the loop below indexes both lists by the length of
    // the first.
    ASSERT_EQ(a.oldLinks.size(), b.oldLinks.size()) << state;
    for (std::size_t k = 0; k < a.oldLinks.size(); ++k) {
      EXPECT_EQ(a.oldLinks[k].node, b.oldLinks[k].node) << state;
    }
    oldLinks += a.oldLinks.size();
  }
  EXPECT_GT(oldLinks, 0U);  // compress 2 shows one
  // find 2, compress 2's walk and count are over the start: the start's marks hold their nodes.
  EXPECT_EQ(once.of(0).changed, (std::vector<int>{0, 1, 2}));
}

TEST(ViewerPage, OneFrameForTheForestAndOneForEachStepOfEachQuestion) {
  // The table is 0 → 1 → 2 with 3 a root of its own: 4 nodes in 2 trees. The third question asks
  // about node 9, which the table does not have.
  const std::string run =
      "printParents(node#:parent#): 0:1, 1:2, 2:2, 3:3, \n"
      "(between 0 & 3) ? The root for  0 is 2...\n(between 0 & 3) ? The root for  3 is 3...\n"
      "(between 0 & 3) ? The root for  9 is 9...\n";
  std::istringstream input(run);
  std::ostringstream out;
  std::ostringstream err;
  const std::vector<std::string_view> arguments = {"--html"};
  // The bad question makes the result 1 and puts a message on `err`, but the page is still written
  // with the two questions that can be answered.
  EXPECT_EQ(view::runViewer(arguments, *input.rdbuf(), out, err, false), 1);  // 9 is outside
  const std::string html = out.str();
  // One frame for the forest, three for the walk over 0, 1 and 2, and one for node 3, which is its
  // own root.
  EXPECT_EQ(occurrences(html, "data-frame="), 1U + 3 + 1);
  EXPECT_NE(html.find("<title>unionfind run: 4 nodes in 2 trees; 2 questions</title>"),
            std::string::npos);
  EXPECT_NE(html.find("find(0) = 2 (2 steps)"), std::string::npos);
  EXPECT_NE(err.str().find("outside the table"), std::string::npos);
  // One key, beside the picture, of the marks that a run's frames hold: no unify, no change.
  EXPECT_NE(html.find("</svg>asked</li>"), std::string::npos);
  EXPECT_NE(html.find("</svg>the step is here</li>"), std::string::npos);
  EXPECT_EQ(html.find("</svg>new link (unify)"), std::string::npos);
  EXPECT_EQ(html.find("</svg>changed entry"), std::string::npos);
  EXPECT_EQ(html.find("</svg>the link it had"), std::string::npos);
  EXPECT_EQ(occurrences(html, ">asked</"), 1U) << "the pictures key no marks of their own";
  // The table's samples of the same marks, in one item.
  EXPECT_NE(html.find("<li class=\"cells\"><span class=\"cell asked\">7</span><span "
                      "class=\"cell walk\">7</span><span class=\"cell current\">7</span> the "
                      "same in the table</li>\n</ul>"),
            std::string::npos);
}

// Node 0 is a node like any other: a page whose only step stands at node 0 keys the step's mark.
TEST(ViewerPage, KeysTheStepAtNodeZero) {
  // The smallest run there is to ask about: one node that is its own root. The find takes no
  // steps, so its only frame stands at 0, an index that must not be taken for "no node".
  std::istringstream input(
      "printParents(node#:parent#): 0:0, \n"
      "(between 0 & 0) ? The root for  0 is 0...\n");
  std::ostringstream out;
  std::ostringstream err;
  const std::vector<std::string_view> arguments = {"--html"};
  EXPECT_EQ(view::runViewer(arguments, *input.rdbuf(), out, err, false), 0) << err.str();
  EXPECT_NE(out.str().find("</svg>the step is here</li>"), std::string::npos);
}

// A session's page keys the marks its commands made: a unify's new link, not a changed entry.
TEST(Page, KeysOnlyTheMarksItsFramesHold) {
  UnionFind forest(5, false, nowhere());
  SessionPage page(forest);
  recordUnify(page, forest, 0, 1, "unify 0 1");
  std::ostringstream out;
  page.write(out, "a session");
  const std::string html = out.str();
  EXPECT_NE(html.find("</svg>new link (unify)</li>"), std::string::npos);
  EXPECT_NE(html.find("</svg>asked</li>"), std::string::npos);
  // The marks that no frame holds are looked for in both places they could appear, the key beside
  // the picture and the samples of the table.
  EXPECT_EQ(html.find("</svg>changed entry"), std::string::npos);
  EXPECT_EQ(html.find("</svg>the link it had"), std::string::npos);
  EXPECT_NE(html.find("<span class=\"cell new-link\">"), std::string::npos);
  EXPECT_EQ(html.find("<span class=\"cell changed\">"), std::string::npos);
}

// A result of several lines, as compare's table, is written with its lines and spaces kept,
// under a style sheet that only a page with such a result, or a live page, takes; a result of
// one line stays a paragraph.
TEST(Page, WritesAResultOfSeveralLinesAsItsLines) {
  const std::string table = "rules    steps\nsize walk    6\nnone walk   12";
  // The newline decides the element: a result that has one goes in a pre, where its runs of spaces
  // survive, and any other in a paragraph. The last case shows that text in a pre is escaped as
  // well.
  struct Case {
    std::string result;
    bool live;
    std::string step;  // as written
    bool tableSheet;
  };
  const Case cases[] = {
      {table, false, "<pre class=\"step\">" + table + "</pre>", true},
      {"3 groups", false, "<p class=\"step\">3 groups</p>", false},
      {"3 groups", true, "<p class=\"step\">3 groups</p>", true},
      {"a < b\nb & c", false, "<pre class=\"step\">a &lt; b\nb &amp; c</pre>", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    UnionFind forest(3, false, nowhere());
    SessionPage page(forest);
    page.query(forest, "compare", c.result);
    std::ostringstream out;
    (c.live ? writeLivePage : writePage)(out, "a session", page.story());
    const std::string html = out.str();
    EXPECT_NE(html.find(c.step), std::string::npos);
    // Looks for the rule itself in the written page. The one-line result is the telling case: it
    // has the rule on a live page and not on a finished one.
    EXPECT_EQ(html.find(".frame pre.step {") != std::string::npos, c.tableSheet);
  }
}

}  // namespace
}  // namespace unionfind::page
