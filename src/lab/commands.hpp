#pragma once
// The lab's commands: one table that gives each command its words, checks its arguments, runs
// it, and records it on the session's page. The session (session.hpp) looks a line's command up
// here and does nothing command by command itself.

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unionfind/union_find.hpp>
#include <vector>

#include "common/word_reader.hpp"
#include "drawing/record.hpp"

namespace unionfind::page {
class SessionPage;
}

namespace unionfind::lab {

class Session;

// What a command takes after its name.
enum class Takes {
  kNothing,
  kNode,       // a
  kTwoNodes,   // a b
  kNodeOrAll,  // a, or the word all
  kSeed,       // S, from 0 to UINT_MAX
  kCount,      // N, a node count
  kFile,       // FILE
  kRule,       // nothing, union R or find R
  kCompare,    // nothing, random M or sizes
};

// A command's arguments, checked as its Takes asks.
struct Arguments {
  std::array<int, 2> nodes{};
  bool all = false;  // kNodeOrAll: the word all
  unsigned seed = 0;
  int count = 0;
  std::string file;
  std::optional<FindRule> findRule;    // kRule: find R
  std::optional<UnionRule> unionRule;  // kRule: union R
  // kCompare: what is compared, and M for random.
  enum class Comparing { kSession, kRandom, kSizes } comparing = Comparing::kSession;
  long long operations = 0;
};

// A command just run, as its page records it.
struct Ran {
  const drawing::Record& record;  // what it did, when it touched nodes
  const UnionFind& after;         // the forest as the command left it
  const Arguments& arguments;
  std::string_view typed;  // the command line as typed, its words one space apart
  std::string_view said;   // its result line without the line end; empty for a listing
};

struct Command {
  std::string_view name;
  Takes takes;
  std::string_view arguments;  // their names as help shows them, one word each
  std::string_view meaning;
  // Runs the command on the session; the reason when it is refused, and then nothing has
  // changed.
  std::optional<std::string> (*run)(Session& session, const Arguments& arguments);
  // Adds the command's frames to the page.
  void (*record)(page::SessionPage& page, const Ran& ran);
};

// The command named `name` ("union" names unify), or none.
const Command* findCommand(std::string_view name);

// The names of the commands, as Tab completes them: each command's, and union.
std::vector<std::string_view> commandNames();

// The refusal of a command line whose first word, `typed`, names no command: one short line
// that names the nearest command, when one is near.
std::string unknownCommand(std::string_view typed);

// Checks the words after a command's name (words[1...], as typed) against what it takes, on a
// forest of n nodes. Returns the reason when they do not fit. O(the words' length).
std::optional<std::string> readArguments(const Command& command,
                                         std::span<const std::string_view> words, int n,
                                         Arguments& arguments);

// A node count written as `text`, as the command line gives N and new takes it, or none after
// setting `refusal`. O(its length).
std::optional<int> nodeCountOf(std::string_view text, std::string& refusal);

// Where help's meanings start, in columns from the start of the line.
inline constexpr std::size_t kHelpMeaningColumn = 15;

// The list that help shows: each command's usage and meaning, one a line.
std::string helpText();

}  // namespace unionfind::lab
