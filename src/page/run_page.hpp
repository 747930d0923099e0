#pragma once
// The step-through page of a saved unionfind run: the forest, then every question's walk one
// parent step at a time.

#include <ostream>
#include <span>
#include <string_view>
#include <unionfind/union_find.hpp>

#include "run/transcript.hpp"

namespace unionfind::page {

// Writes the page of `forest` (the run's checked table) and the questions of `answers`: a
// first frame of the forest, then for each answer whose node is in the table one frame at the
// node and one after each parent step, the last "find(x) = r (k steps)". Answers naming a node
// outside the table are left out; the roots the answers state are not shown (the viewer checks
// them). O(N * (1 + the states) + the walks' steps squared).
void writeRunPage(std::ostream& out, const UnionFind& forest, std::span<const run::Answer> answers);

}  // namespace unionfind::page
