#pragma once
// What one operation did, recorded as it ran from the structure's own reports
// (UnionFind::Observer). Every face is a view of the record: the drawings show its marks, the
// page makes its frames from it, and the lab's undo takes back its entries.
//
//   Record record;
//   Recorder recorder(record);
//   forest.observer = &recorder;
//   forest.unify(7, 15);       // record.walks: find(7), find(15); record.path: their nodes;
//                              // record.comparison: the sizes; record.marks.newLink
//   forest.observer = nullptr;

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unionfind/union_find.hpp>
#include <vector>

#include "drawing/marks.hpp"

namespace unionfind::drawing {

// The sizes that a unify compared: those of a's root and of b's, two different roots; and
// their ranks, under union by rank.
struct Comparison {
  int rootA;
  int sizeA;
  int rootB;
  int sizeB;
  int rankA = 0;
  int rankB = 0;
  friend bool operator==(const Comparison&, const Comparison&) = default;
};

// marks       what the drawings mark (marks.hpp); its walks are the record's when walksShown
// walks       every walk the operation took, in order
// walksShown  the drawings show the walks: each walk is listed in marks.walks too
// path        the nodes of the walks, each walk from its start to its root, one walk after the
//             other: walk i takes walks[i].steps + 1 of them
// comparison  the sizes a unify compared, when its roots differed
// entries     every entry the operation changed, in the order it changed them, each with the
//             parent it named before; for a forest that replaced one of the same node count,
//             the entries that differ
// newForest   the forest was replaced by one of another node count: every entry is new, and
//             none has an old parent
// findRule, unionRule  the rules the operation ran under; under a find rule other than the
//             walk, a walk's entries (each repointed node of its path) come in the walk's order
struct Record {
  Marks marks;
  std::vector<Walk> walks = {};
  bool walksShown = false;
  std::vector<int> path = {};
  std::optional<Comparison> comparison = std::nullopt;
  std::vector<OldLink> entries = {};
  bool newForest = false;
  FindRule findRule = FindRule::walk;
  UnionRule unionRule = UnionRule::size;

  // Forgets it all but the rules, keeping the room, so that a long script's operations reuse it.
  // O(1).
  void clear();
  // Adds a walk of `steps` steps from `from`, its nodes already in path. O(1).
  void addWalk(int from, std::int64_t steps);
  // Walk i's nodes, from its start to its root. Needs i < walks.size(). O(i).
  std::span<const int> walkPath(std::size_t i) const;
  // The total of the walks' steps. O(walks).
  std::int64_t steps() const;
};

// Fills a record from the reports of the structure it observes: each walk with its nodes, the
// sizes compared (and the ranks, from `ranked` when it is given and keeps them), the new link
// (marks.newLink and an entry) and each entry repointed.
class Recorder : public UnionFind::Observer {
 public:
  explicit Recorder(Record& record, const UnionFind* ranked = nullptr)
      : record_(record), ranked_(ranked) {}

  void stepped(int node, int parent) override;
  void found(int a, int root, std::int64_t steps) override;
  void compared(int rootA, int sizeA, int rootB, int sizeB) override;
  void linked(int child, int parent) final;
  void repointed(int node, int oldParent, int root) final;

 protected:
  // Told of each entry that the structure is about to change, before it is recorded. The
  // default does nothing.
  virtual void changing(int /*node*/) {}

 private:
  Record& record_;
  const UnionFind* ranked_;
};

}  // namespace unionfind::drawing
