#pragma once
// Random links, as unionfind makes them: the C library's rand(), seeded by whoever calls.

#include <unionfind/union_find.hpp>

namespace unionfind::common {

// Links every node i < n-1 of a table of n parents to a random parent in i to n-1: one rand()
// per node, in node order, parents[i] = i + rand() % (n - i). Node n-1 is made a root, so the
// table is a forest whatever it held before. O(n).
void linkAtRandom(int* parents, int n);

// The part of linkAtRandom(parents, n) for the nodes first to end-1 (0 <= first <= end <= n),
// so that the links can be made a stretch at a time: the stretches 0 to n in order make the
// links that one call makes. O(end - first).
void linkAtRandom(int* parents, int n, int first, int end);

// The same for the parents of `forest`; groupSize and groupCount are left as they are. O(N).
void linkAtRandom(UnionFind& forest);

}  // namespace unionfind::common
