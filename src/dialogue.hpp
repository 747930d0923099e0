#pragma once
// The console dialogue: asks for a node count, builds a forest of that many nodes, links them
// at random, prints the parent table, then answers questions for a node's root until the input
// ends.

#include <climits>
#include <iosfwd>
#include <unionfind/union_find.hpp>

namespace unionfind {

// Links every node i < N-1 of a fresh forest to a random parent in i to N-1: one rand() per
// node, in node order, parents[i] = i + rand() % (N - i). Node N-1 stays a root, so the table
// stays a forest. groupSize and groupCount are left as they are. O(N).
void linkAtRandom(UnionFind& forest);

// Runs the dialogue over `in` and `out`, with messages about bad input on `err`, after seeding
// rand() with `seed`. Counts above `maxNodes` are refused like counts too large for an int.
// Output is flushed before every read that may wait for input, and at the end.
// Returns the exit status: 0 at the end of the input, 1 for a count that cannot be served
// (negative, too large, too little memory), when `in` fails to read (its stream buffer throws
// std::system_error) or when `out` cannot be written. Throws nothing of its own.
int runDialogue(std::istream& in, std::ostream& out, std::ostream& err, unsigned seed,
                int maxNodes = INT_MAX);

}  // namespace unionfind
