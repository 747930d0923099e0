#pragma once
// The frames of a step-through page. Each frame is one step of an operation on the forest:
// which table it shows, which nodes it marks, what it says (the step, and why), the line of the
// structure's source it stands at with the values there, and the structure's counters. Frames
// are computed here, through the UnionFind structure itself; the page only shows them.
//
// Frames that show the same table share one state, drawn once; a frame carries only its marks,
// its text and its counters, so a page of many steps over one table stays small. Frames come in
// chapters, the commands or questions of the story, so that the page can say where it is
// ("command 4 of 10").
//
//   Story story("question");
//   story.addFrame(forest, "the forest", "12 nodes in 3 trees");  // frame 1, before chapter 1
//   story.beginChapter();
//   story.addWalk(path, state, counters, "find(3)");  // frames 2 to 2 + k for a walk of k steps

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unionfind/union_find.hpp>
#include <vector>

#include "drawing/marks.hpp"

namespace unionfind::page {

struct Counters {
  std::int64_t getParentCount = 0;
  std::int64_t compareCount = 0;
  int groups = 0;  // the roots of the table as it stands
};

// A line of a function of the structure's source (see source_listing.hpp), named by a piece of
// its text that only that line of the function holds.
struct SourceLine {
  std::string_view function;  // empty: none
  std::string_view piece;
};

// Where in the structure's source a step stands: the line, the values of its variables there,
// and the line of the call that led to it.
struct CodeAt {
  SourceLine line;
  std::string values;  // e.g. "a = 1 · thisNode = 7 · parent[7] = 9"
  SourceLine caller;
};

struct Frame {
  int state = 0;          // the table shown: an index into Story::states
  int chapter = 0;        // the command or question it belongs to, from 1; 0 before the first
  std::string operation;  // what is being done, e.g. "unify 3 4"
  std::string phase;      // which part of the operation, e.g. "find b: find(4)"; may be empty
  std::string step;       // where it stands, e.g. "find(3) = 0 (2 steps)"
  std::string why;        // the rule behind the step; may be empty
  // What the step marks, in the words every drawing uses (drawing/marks.hpp): the walks of the
  // nodes asked about, each with the steps it has taken so far; the link that this step's
  // unify made; the other table entries this step changed, increasing; and the old links shown.
  drawing::Marks marks;
  // The walk under way: the nodes it has left behind (each one's link is on it), and the node
  // the step stands on, or -1.
  std::vector<int> walked;
  int current = -1;
  std::vector<int> was;  // by changed entry, its parent before the step; empty if unknown
  CodeAt code;
  // The question that predict mode asks before the next frame, and the node that answers it;
  // none when the question is empty.
  std::string question;
  int answer = -1;
  Counters counters;
};

// A frame of `operation` over state `state`, standing at `current` (or -1) in `phase`, that
// marks `walks`; its texts, counters and other marks are the caller's. O(the walks).
Frame frameOf(int state, std::string_view operation, std::string_view phase, int current,
              std::vector<drawing::Walk> walks);

// The counters of `forest` as they stand. O(N), for the count of roots.
Counters countersOf(const UnionFind& forest);

// The counters of a table as it stands: its roots counted, the other counters given. O(N).
Counters countersOf(std::span<const int> table, std::int64_t getParentCount,
                    std::int64_t compareCount);

// The lines of getGroup that a walk's frames stand at, and the line at which the same walk in
// compressToRoot returns the root.
inline constexpr SourceLine kWalkLoop{"getGroup", "while (parent[thisNode] != thisNode)"};
inline constexpr SourceLine kWalkReturn{"getGroup", "return thisNode;"};
inline constexpr SourceLine kCompressWalkReturn{"compressToRoot", "return {thisNode, moves};"};

class Story {
 public:
  // `chapter` names what a chapter is: "command", "question".
  explicit Story(std::string_view chapter) : chapterName_(chapter) {}

  // The tables shown, each once; consecutive frames over an equal table share one.
  const std::vector<std::vector<int>>& states() const { return states_; }
  const std::vector<Frame>& frames() const { return frames_; }
  const std::string& chapterName() const { return chapterName_; }
  int chapters() const { return chapters_; }

  // The frames added from now on belong to the next chapter. O(1).
  void beginChapter() { ++chapters_; }

  // The index of the state holding `forest`'s table: the last one when it is equal, else a
  // new one. O(N).
  int stateOf(const UnionFind& forest);
  int stateOf(std::span<const int> table);

  // Appends `frame` in the current chapter. Needs frame.state to be an index of states().
  // O(size of frame).
  void add(Frame frame);

  // Appends one frame of `forest` as it stands, marking nothing but `changed` and their
  // `oldLinks`. O(N).
  void addFrame(const UnionFind& forest, std::string_view operation, std::string_view step,
                std::vector<int> changed = {}, std::vector<drawing::OldLink> oldLinks = {});

  // Appends the frames of a walk over the table of state `state`, `path` its nodes from the
  // asked one to its root: one frame at the asked node and one after each parent step, the
  // last saying "find(node) = root (k steps)", each at its line of getGroup and, when `caller`
  // names one, the line that called it; each frame but the last asks where the walk goes next.
  // The frames count the walk's steps in getParentCount from `counters`'. The walk's lines are
  // those of `function`, getGroup's or the same walk in compressToRoot. Returns the counters
  // after the walk. Needs a path of at least one node, its last a root of the state. O(k * k):
  // each frame's walk so far.
  Counters addWalk(std::span<const int> path, int state, Counters counters,
                   std::string_view operation, std::string_view phase = {}, SourceLine caller = {},
                   std::string_view function = kWalkLoop.function);

  // Appends the frames of a walk by path halving or splitting (`rule`), which repoints entries
  // as it goes: `path` its nodes from the asked one to its root, `table` the table as the walk
  // found it, which the frames change entry by entry and leave as the walk left it.
  // entries[next...] are the entries the structure repointed from then on, in order; those of
  // this walk are used, and `next` moves past them. One frame at each node of the path, saying
  // how it is repointed or why it is not, and one at the root, each at its line of halveToRoot
  // or splitToRoot. Returns the counters after the walk. O(k * (k + N)): a state a change.
  Counters addRepointingWalk(FindRule rule, std::span<const int> path, std::vector<int>& table,
                             std::span<const drawing::OldLink> entries, std::size_t& next,
                             Counters counters, std::string_view operation,
                             std::string_view phase = {}, SourceLine caller = {});

 private:
  std::string chapterName_;
  int chapters_ = 0;
  std::vector<std::vector<int>> states_;
  std::vector<Frame> frames_;
};

}  // namespace unionfind::page
