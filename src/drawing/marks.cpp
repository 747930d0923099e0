/*
 * Puts an operation's marks into the form the drawings show: old links in node order, one per
 * node, and a new link as a caption sentence.
 */
#include "drawing/marks.hpp"

#include <algorithm>

#include "common/counted.hpp"

namespace unionfind::drawing {

using common::counted;

void sortByNode(std::vector<OldLink>& links) {
  // Stability matters: the erase below keeps the first of each run, so {5,2}, {3,1}, {5,0} must
  // become {3,1}, {5,2}.
  std::stable_sort(links.begin(), links.end(),
                   [](const OldLink& p, const OldLink& q) { return p.node < q.node; });
  links.erase(std::unique(links.begin(), links.end(),
                          [](const OldLink& p, const OldLink& q) { return p.node == q.node; }),
              links.end());
}

std::string linkNote(int a, int b, const NewLink& link) {
  std::string note = "root " + std::to_string(link.child) + " (" +
                     counted(link.childSize, "node", "nodes") + ") goes under root " +
                     std::to_string(link.parent) + " (" +
                     counted(link.parentSize, "node", "nodes") + "): ";
  if (link.childSize == link.parentSize) {
    // Only a tie names a and b; the wording relies on link.child being b's root.
    return note + "equal sizes, so " + std::to_string(b) + "'s root goes under " +
           std::to_string(a) + "'s";
  }
  // Sizes are only tested for equality, so this relies on the child's being the smaller.
  return note + "the smaller group goes under the larger";
}

}  // namespace unionfind::drawing
