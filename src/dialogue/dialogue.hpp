#pragma once
// The console dialogue: asks for a node count, builds a forest of that many nodes, links them
// at random, prints the parent table, then answers questions for a node's root until the input
// ends.

#include <climits>
#include <iosfwd>
#include <span>
#include <string_view>
#include <unionfind/union_find.hpp>

namespace unionfind::dialogue {

// Runs the dialogue over `in` and `out`, with messages about bad input on `err`, after seeding
// rand() with `seed`. Counts above `maxNodes` are refused like counts too large for an int.
// Output is flushed before every read that may wait for input, and at the end.
// With `atTerminal` (someone types at a terminal and reads `err` there) two things change on
// `err` alone: a message that would follow a prompt on its line, because the word came from a
// line typed before, starts with a line end; and the first refused word, and every refused word
// when there are no nodes, also says how to end.
// Returns the exit status: 0 at the end of the input, 1 for a count that cannot be served
// (negative, too large, too little memory), when `in` fails to read (its stream buffer throws
// std::system_error) or when `out` cannot be written. Throws nothing of its own.
int runDialogue(std::istream& in, std::ostream& out, std::ostream& err, unsigned seed,
                int maxNodes = INT_MAX, bool atTerminal = false);

// Answers the command line `arguments` (the program name left out, at least one argument):
// --help writes the usage to `out`, --version the version, each with status 0 (1 when `out`
// cannot be written); anything else is refused with the usage on `err` and status 2.
int answerArguments(std::span<const std::string_view> arguments, std::ostream& out,
                    std::ostream& err);

}  // namespace unionfind::dialogue
