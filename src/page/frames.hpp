#pragma once
// The frames of a step-through page. Each frame is one step of an operation on the forest:
// which table it shows, which nodes it marks, its text and the structure's counters. Frames
// are computed here, through the UnionFind structure itself; the page only shows them.
//
// Frames that show the same table share one state, drawn once; a frame carries only its marks,
// its text and its counters, so a page of many steps over one table stays small.
//
//   Story story;
//   story.addFrame(forest, "the forest", "12 nodes in 3 trees");  // frame 1
//   story.addWalk(forest, 3, "find(3)");  // frames 2 to 2 + k for a walk of k steps

#include <cstdint>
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

struct Frame {
  int state = 0;             // the table shown: an index into Story::states
  std::string operation;     // what is being done, e.g. "unify 3 4"
  std::string step;          // where it stands, e.g. "find(3) = 0 (2 steps)"
  std::vector<int> walked;   // the nodes the walk has left behind: each one's link is on it
  int current = -1;          // the node the step stands on, or -1
  std::vector<int> asked;    // the nodes asked about
  int linked = -1;           // the root that this step's unify put under another, or -1
  std::vector<int> changed;  // the other table entries this step changed, increasing
  std::vector<drawing::OldLink> oldLinks;  // of changed entries whose old link is shown
  Counters counters;
};

// The counters of `forest` as they stand. O(N), for the count of roots.
Counters countersOf(const UnionFind& forest);

// A copy of `forest` that writes nothing, whatever forest's stream and trace switch: the page
// replays operations on such copies. O(N).
UnionFind quietCopy(const UnionFind& forest);

class Story {
 public:
  // The tables shown, each once; consecutive frames over an equal table share one.
  const std::vector<std::vector<int>>& states() const { return states_; }
  const std::vector<Frame>& frames() const { return frames_; }

  // The index of the state holding `forest`'s table: the last one when it is equal, else a
  // new one. O(N).
  int stateOf(const UnionFind& forest);

  // Appends `frame` as it is. Needs frame.state to be an index of states(). O(size of frame).
  void add(Frame frame);

  // Appends one frame of `forest` as it stands, marking nothing but `changed` and their
  // `oldLinks`. O(N).
  void addFrame(const UnionFind& forest, std::string_view operation, std::string_view step,
                std::vector<int> changed = {}, std::vector<drawing::OldLink> oldLinks = {});

  // Appends the frames of find(node) on `forest`: one at node and one after each parent step,
  // the last saying "find(node) = root (k steps)". The walk goes through forest.getGroup, so
  // forest's getParentCount grows by k as it would. Returns the root. Needs 0 <= node <
  // forest.N. O(N + k * k): each frame's walk so far.
  int addWalk(UnionFind& forest, int node, std::string_view operation);

 private:
  std::vector<std::vector<int>> states_;
  std::vector<Frame> frames_;
};

}  // namespace unionfind::page
