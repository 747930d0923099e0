#pragma once
// What an operation did, as every drawing marks it: the SVG picture, the text drawing and the
// step-through page's picture share these marks, and each has one meaning in all of them.
//
// Whoever runs the operation fills the marks (the viewer from a run's answers, the lab from
// its commands, the page from its frames); the drawings only show them on the table as it
// stands after the operation:
//   walks      each find the operation took: its start, and the parent steps it took. Badges
//              number the walks in this order; a node asked twice keeps both numbers.
//   newLink    the link that a unify made: a root that went under another root.
//   changed    the entries the operation changed by other means (compress, random, new, load,
//              undo): each one's link now points where the table says.
//   oldLinks   for changed entries whose old link is to be shown (compress): the parent that
//              each one's entry named before.
//   note       one line on what the operation did, for a picture's caption.
//
//   Marks marks;
//   marks.walks = {{7, 3}, {15, 3}};                    // unify 7 15: find(7), find(15)
//   marks.newLink = NewLink{8, 0, 8, 8};                 // root 8 went under root 0
//   marks.note = linkNote(7, 15, *marks.newLink);

#include <optional>
#include <string>
#include <vector>

namespace unionfind::drawing {

// One find: `steps` parent steps from `from`, in the table as drawn. A unify's finds were
// taken before its link, so that b's walk ends at b's old root.
struct Walk {
  int from;
  long long steps;
  friend bool operator==(const Walk&, const Walk&) = default;
};

// A unify's link: `child`, a root before, now points at the root `parent`; the sizes of their
// groups before the link.
struct NewLink {
  int child;
  int parent;
  long long childSize;
  long long parentSize;
  friend bool operator==(const NewLink&, const NewLink&) = default;
};

// A changed entry's old link: `node`'s entry named `parent` before the operation.
struct OldLink {
  int node;
  int parent;
  friend bool operator==(const OldLink&, const OldLink&) = default;
};

struct Marks {
  std::vector<Walk> walks;
  std::optional<NewLink> newLink = std::nullopt;
  std::vector<int> changed = {};       // increasing
  std::vector<OldLink> oldLinks = {};  // increasing by node, each node in `changed`
  std::string note = {};

  bool empty() const { return walks.empty() && !newLink && changed.empty(); }
};

// Sorts `links` by node, keeping of each node only the first of its links. O(n log n).
void sortByNode(std::vector<OldLink>& links);

// What a unify of a and b did when it made `link`: "root 8 (8 nodes) goes under root 0 (8
// nodes): equal sizes, so 15's root goes under 7's", or "... : the smaller group goes under
// the larger". O(1).
std::string linkNote(int a, int b, const NewLink& link);

}  // namespace unionfind::drawing
