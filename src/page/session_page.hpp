#pragma once
// SessionPage: records a session of commands on a UnionFind as the frames of a step-through
// page, to be written at any time with write().
//
// The caller hands over the structure as it stands BEFORE each command, with the command's
// arguments and its text as typed. The recorder replays the command on a copy of it (writing
// nothing, whatever the structure's stream and trace switch), so every frame, and every
// counter on it, comes from the structure's own operations:
//
//   UnionFind forest(10, false);
//   unionfind::page::SessionPage page(forest);    // frame 1: the forest at the start
//   page.unify(forest, 3, 4, "unify 3 4");        // record first, then run the command
//   forest.unify(3, 4);
//   UnionFind before = forest;                    // for a command that the recorder cannot
//   linkAtRandom(forest);                         // replay: keep a copy, run it, then
//   page.tableChanged(before, forest, "random");  // show what changed
//   page.write(file, "unionfind-lab session");
//
// The frames of each call, each call one chapter ("command K of M"):
// - unify a b: the walk of find(a) and of find(b), one frame per step as addWalk makes them,
//   then one frame comparing the sizes of the roots and naming the rule applied, and one frame
//   of the new link; or one frame saying that a and b share a root.
// - find a: the walk of find(a).
// - connected a b: the walks of find(a) and find(b), then the answer; compareCount counts it.
// - compress a: the walk of find(a), then one frame for each entry that doCompress repoints,
//   in its order up the path, with its old parent and its old link, and one frame of them all.
// - compress all: one frame of the entries that changed, with their old parents and old links.
// - tableChanged (random, new, load, undo, ...): one frame of `after`, the entries that differ
//   from `before` (every entry, when the node count differs) marked as changed, with their old
//   parents when the node count is the same.
// - query (size, members, groups, stats, ...): one frame of the structure and the result's text.
// The frames of the structure's own operations stand at the lines of its source that they run.
// Texts are kept as given and escaped on the page. Memory: one table per change of the table,
// and the frames' marks.

#include <ostream>
#include <string_view>
#include <unionfind/union_find.hpp>

#include "page/frames.hpp"

namespace unionfind::page {

class SessionPage {
 public:
  // Starts with one frame of `start`. O(N).
  explicit SessionPage(const UnionFind& start);

  // Each takes `before`, the structure as the command finds it; nodes must be in 0 to
  // before.N - 1, as the command itself needs. O(N + the walks' steps squared).
  void unify(const UnionFind& before, int a, int b, std::string_view command);
  void find(const UnionFind& before, int a, std::string_view command);
  void connected(const UnionFind& before, int a, int b, std::string_view command);
  // The find's steps are counted in getParentCount, as getGroup counts them.
  void compress(const UnionFind& before, int a, std::string_view command);
  void compressAll(const UnionFind& before, std::string_view command);

  // A command that changed the table by other means: `after` is the structure it left. O(N).
  void tableChanged(const UnionFind& before, const UnionFind& after, std::string_view command);

  // A command that changes nothing, with the text of its result. O(N).
  void query(const UnionFind& now, std::string_view command, std::string_view result);

  const Story& story() const { return story_; }

  // Writes the page of the frames so far. O(N * the states + the frames).
  void write(std::ostream& out, std::string_view title) const;

 private:
  Story story_;
};

}  // namespace unionfind::page
