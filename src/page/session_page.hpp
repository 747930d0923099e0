#pragma once
// SessionPage: records a session of commands on a UnionFind as the frames of a step-through
// page, to be written at any time with write().
//
// The caller runs each command, then hands over what it did, recorded from the structure's
// reports as it ran (drawing::Record, record.hpp), and the structure as it left it (`after`),
// with the command's text as typed. The table as the command found it is `after`'s with the
// record's entries set back, so each step's frame shows a table the structure really had, and
// the frame that ends a command shows `after`, its table and its counters:
//
//   UnionFind forest(10, false);
//   drawing::Record record;
//   drawing::Recorder recorder(record);
//   forest.observer = &recorder;
//   unionfind::page::SessionPage page(forest);           // frame 1: the forest at the start
//   forest.unify(3, 4);                                  // run the command, then record it
//   page.unify(record, forest, 3, 4, "unify 3 4");
//   page.write(file, "unionfind-lab session");
//
// The frames of each call, each call one chapter ("command K of M"):
// - unify a b: the walk of find(a) and of find(b), one frame per step as addWalk makes them,
//   then one frame comparing the sizes of the roots and naming the rule applied, and one frame
//   of the new link; or one frame saying that a and b share a root.
// - find a: the walk of find(a).
// - connected a b: the walks of find(a) and find(b), then the answer; compareCount counts it.
// - compress a: the walk of find(a), then one frame for each entry that doCompress repoints,
//   in its order up the path, with its old parent and its old link, and one frame of them all
//   when there are two or more; or one frame saying that there is nothing to repoint.
// - compress all: one frame of the entries that changed, with their old parents and old links.
// - tableChanged (random, new, load, undo): one frame of `after`, the record's entries marked
//   as changed with their old parents (every entry, without old parents, for a new forest of
//   another node count), the caller's text of the change with the entries changed
//   ("parents[4]: 2 → 4", the first few, the others counted) and why they changed; undo's
//   also shows the links it took back as old links.
// - query (size, members, groups, stats, ...): one frame of the structure and the result's
//   text, with the walk it took marked.
// The frames of the structure's own operations stand at the lines of its source that they run.
// Texts are kept as given and escaped on the page. Memory: one table per change of the table,
// and the frames' marks.

#include <ostream>
#include <string_view>
#include <unionfind/union_find.hpp>
#include <vector>

#include "drawing/record.hpp"
#include "page/frames.hpp"

namespace unionfind::page {

class SessionPage {
 public:
  // Starts with one frame of `start`. O(N).
  explicit SessionPage(const UnionFind& start);

  // Each takes `record`, what the command did, with its walks (the one of find a, or those
  // of a and of b, in order), and `after`, the structure as the command left it. A walk's
  // frames count its steps in getParentCount up to after's, as getGroup does; the frame that
  // ends a command shows after's table and counters. O(N + the walks' steps squared).
  void unify(const drawing::Record& record, const UnionFind& after, int a, int b,
             std::string_view command);
  void find(const drawing::Record& record, const UnionFind& after, std::string_view command);
  void connected(const drawing::Record& record, const UnionFind& after, std::string_view command);
  void compress(const drawing::Record& record, const UnionFind& after, std::string_view command);
  void compressAll(const drawing::Record& record, const UnionFind& after, std::string_view command);

  // How a table was changed by other means than the structure's operations.
  enum class TableChange {
    kRandom,    // random links
    kUndo,      // the last change taken back
    kReplaced,  // a forest in the place of the last one: new, load
  };

  // A command that changed the table by other means, its entries in `record`, with `step` its
  // text of the change, to which the frame adds the entries changed. O(N).
  void tableChanged(const drawing::Record& record, const UnionFind& after, TableChange change,
                    std::string_view command, std::string_view step);

  // A command that changes nothing, with the text of its result; for a question about a node
  // (size, members), `asked` records the walk from it, which the frame marks. O(N).
  void query(const UnionFind& now, std::string_view command, std::string_view result,
             const drawing::Record* asked = nullptr);

  const Story& story() const { return story_; }

  // Writes the page of the frames so far. O(N * the states + the frames).
  void write(std::ostream& out, std::string_view title) const;

 private:
  // The frames of walk `walk` of the record, by its find rule, over `table`, the table as the
  // walk found it, which is left as the walk left it. record.entries[next...] are the entries
  // repointed from then on; the walk's are used, and `next` moves past them. Returns the
  // counters after the walk. O(k * (k + N)) for a walk of k steps.
  Counters addFind(const drawing::Record& record, std::size_t walk, std::vector<int>& table,
                   std::size_t& next, Counters counters, std::string_view command,
                   std::string_view phase = {}, SourceLine caller = {});

  Story story_;
};

}  // namespace unionfind::page
