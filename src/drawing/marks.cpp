#include "drawing/marks.hpp"

#include "common/counted.hpp"

namespace unionfind::drawing {

using common::counted;

std::string linkNote(int a, int b, const NewLink& link) {
  std::string note = "root " + std::to_string(link.child) + " (" +
                     counted(link.childSize, "node", "nodes") + ") goes under root " +
                     std::to_string(link.parent) + " (" +
                     counted(link.parentSize, "node", "nodes") + "): ";
  if (link.childSize == link.parentSize) {
    return note + "equal sizes, so " + std::to_string(b) + "'s root goes under " +
           std::to_string(a) + "'s";
  }
  return note + "the smaller group goes under the larger";
}

}  // namespace unionfind::drawing
