#include "lab/commands.hpp"

#include <algorithm>
#include <climits>

#include "common/counted.hpp"
#include "common/number_word.hpp"
#include "common/rule_names.hpp"
#include "common/wrapping.hpp"
#include "lab/drawings.hpp"
#include "lab/lab.hpp"
#include "lab/session.hpp"
#include "page/session_page.hpp"

namespace unionfind::lab {

using common::counted;

namespace {

using Refusal = std::optional<std::string>;

// --- How the commands are recorded on the page ------------------------------------------

void recordUnify(page::SessionPage& page, const Ran& ran) {
  page.unify(ran.record, ran.after, ran.arguments.nodes[0], ran.arguments.nodes[1], ran.typed);
}

void recordFind(page::SessionPage& page, const Ran& ran) {
  page.find(ran.record, ran.after, ran.typed);
}

void recordConnected(page::SessionPage& page, const Ran& ran) {
  page.connected(ran.record, ran.after, ran.typed);
}

void recordCompress(page::SessionPage& page, const Ran& ran) {
  if (ran.arguments.all) {
    page.compressAll(ran.record, ran.after, ran.typed);
  } else {
    page.compress(ran.record, ran.after, ran.typed);
  }
}

// A change of the table by other means than the structure's own operations, told as the lab
// told it.
template <page::SessionPage::TableChange change>
void recordTableChange(page::SessionPage& page, const Ran& ran) {
  page.tableChanged(ran.record, ran.after, change, ran.typed, ran.said);
}
constexpr auto recordRandom = recordTableChange<page::SessionPage::TableChange::kRandom>;
constexpr auto recordUndo = recordTableChange<page::SessionPage::TableChange::kUndo>;
constexpr auto recordReplaced = recordTableChange<page::SessionPage::TableChange::kReplaced>;

// A command that changes nothing: one frame of the forest as it stands, with the lab's result.
void recordQuery(page::SessionPage& page, const Ran& ran) {
  page.query(ran.after, ran.typed, ran.said);
}

// A query about a node (size, members): the same, with the walk from the node marked.
void recordAsked(page::SessionPage& page, const Ran& ran) {
  page.query(ran.after, ran.typed, ran.said, &ran.record);
}

// A command that the page does not show.
void recordNothing(page::SessionPage& /*page*/, const Ran& /*ran*/) {}

// --- How the commands run -----------------------------------------------------------------

// A lab operation called with what its command takes: nothing, a node, two nodes, the seed or
// the file. Only the file's operations may be refused. An operation on one int is given the
// node; new, whose int is the count, has a run of its own.
Refusal callWith(Lab& lab, void (Lab::*operation)(), const Arguments& /*arguments*/) {
  (lab.*operation)();
  return std::nullopt;
}

Refusal callWith(Lab& lab, void (Lab::*operation)(int), const Arguments& arguments) {
  (lab.*operation)(arguments.nodes[0]);
  return std::nullopt;
}

Refusal callWith(Lab& lab, void (Lab::*operation)(int, int), const Arguments& arguments) {
  (lab.*operation)(arguments.nodes[0], arguments.nodes[1]);
  return std::nullopt;
}

Refusal callWith(Lab& lab, void (Lab::*operation)(unsigned), const Arguments& arguments) {
  (lab.*operation)(arguments.seed);
  return std::nullopt;
}

Refusal callWith(Lab& lab, Refusal (Lab::*operation)(const std::string&),
                 const Arguments& arguments) {
  return (lab.*operation)(arguments.file);
}

// The run of a command that is the lab's `operation` alone.
template <auto operation>
Refusal onLab(Session& session, const Arguments& arguments) {
  return callWith(session.lab(), operation, arguments);
}

Refusal runCompress(Session& session, const Arguments& arguments) {
  if (arguments.all) {
    session.lab().compressAll();
  } else {
    session.lab().compress(arguments.nodes[0]);
  }
  return std::nullopt;
}

Refusal runNew(Session& session, const Arguments& arguments) {
  session.lab().newForest(arguments.count);
  return std::nullopt;
}

Refusal runUndo(Session& session, const Arguments& /*arguments*/) {
  if (session.lab().undo()) {
    return std::nullopt;
  }
  if (session.lab().droppedChanges() > 0) {
    return "nothing more to undo: the older changes were forgotten, as undo keeps at most " +
           std::to_string(session.lab().undoBudget() >> 20) + " MiB of them";
  }
  return "nothing to undo";
}

// Draws within the terminal's columns, or 80 when the drawing goes to no terminal; a Ctrl-C
// at the terminal stops it, as its output is dropped from then on.
Refusal runDraw(Session& session, const Arguments& /*arguments*/) {
  const Settings& settings = session.settings();
  const bool terminal = settings.screen && settings.screenRoom != nullptr;
  session.lab().draw(settings.colour, terminal ? settings.screenRoom().columns : 80,
                     [&session] { return session.cancelled(); });
  return std::nullopt;
}

Refusal runRule(Session& session, const Arguments& arguments) {
  if (arguments.unionRule) {
    session.lab().chooseUnionRule(*arguments.unionRule);
  } else if (arguments.findRule) {
    session.lab().chooseFindRule(*arguments.findRule);
  } else {
    session.lab().rules();
  }
  return std::nullopt;
}

Refusal runCompare(Session& session, const Arguments& arguments) {
  switch (arguments.comparing) {
    case Arguments::Comparing::kSession:
      return session.lab().compare(arguments.file);
    case Arguments::Comparing::kRandom:
      return session.lab().compareRandom(arguments.operations, arguments.file);
    case Arguments::Comparing::kSizes:
      return session.lab().compareSizes(arguments.file);
  }
  return std::nullopt;
}

Refusal runHtml(Session& session, const Arguments& arguments) {
  return session.writePage(arguments.file);
}

// On a screen each meaning breaks between its words within the screen's width, going on
// under its start when the screen has room for that.
Refusal runHelp(Session& session, const Arguments& /*arguments*/) {
  if (!session.settings().screen) {
    session.out() << helpText();
    return std::nullopt;
  }
  const std::size_t columns = lineRoom(session.screenRoom());
  const std::size_t indent =
      columns >= 2 * kHelpMeaningColumn ? kHelpMeaningColumn : kContinuedLineIndent;
  session.out() << common::wrapLines(helpText(), columns, indent);
  return std::nullopt;
}

Refusal runQuit(Session& session, const Arguments& /*arguments*/) {
  session.quit();
  return std::nullopt;
}

// --- The table ---------------------------------------------------------------------------

constexpr Command kCommands[] = {
    {"unify", Takes::kTwoNodes, "a b", "join a's and b's groups, smaller under larger (also union)",
     onLab<&Lab::unify>, recordUnify},
    {"find", Takes::kNode, "a", "the walk from a to its root", onLab<&Lab::find>, recordFind},
    {"connected", Takes::kTwoNodes, "a b", "whether a and b are in one group",
     onLab<&Lab::connected>, recordConnected},
    {"compress", Takes::kNodeOrAll, "a", "point a's walk at its root (compress all: every node)",
     runCompress, recordCompress},
    {"size", Takes::kNode, "a", "the number of nodes in a's group", onLab<&Lab::size>, recordAsked},
    {"members", Takes::kNode, "a", "a's root and the members of its group", onLab<&Lab::members>,
     recordAsked},
    {"groups", Takes::kNothing, "", "every group with its members (printGroups)",
     onLab<&Lab::groups>, recordQuery},
    {"parents", Takes::kNothing, "", "every node's parent (printParents)", onLab<&Lab::parents>,
     recordQuery},
    {"count", Takes::kNothing, "", "the number of groups: countGroups() and groupCount",
     onLab<&Lab::count>, recordQuery},
    {"stats", Takes::kNothing, "", "getParentCount, compareCount, the tallest tree, the mean depth",
     onLab<&Lab::stats>, recordQuery},
    {"random", Takes::kNothing, "", "link the nodes at random, as unionfind does",
     onLab<&Lab::random>, recordRandom},
    {"seed", Takes::kSeed, "S", "seed the random links with S (srand)", onLab<&Lab::seed>,
     recordQuery},
    {"rule", Takes::kRule, "[union|find R]",
     "the rules; choose size|rank|none, walk|compress|halve|split", runRule, recordQuery},
    {"compare", Takes::kCompare, "[random M|sizes] [F]",
     "the 12 pairs of rules side by side; F: a plot", runCompare, recordQuery},
    {"new", Takes::kCount, "N", "start again with N nodes", runNew, recordReplaced},
    {"load", Takes::kFile, "FILE", "take the table of a saved unionfind run", onLab<&Lab::load>,
     recordReplaced},
    {"save", Takes::kFile, "FILE", "write the forest as a run that load and unionfind-view read",
     onLab<&Lab::save>, recordQuery},
    {"undo", Takes::kNothing, "", "take back the last change to the table", runUndo, recordUndo},
    {"draw", Takes::kNothing, "", "draw the forest", runDraw, recordQuery},
    {"svg", Takes::kFile, "FILE", "write a picture of the forest, the last command's nodes marked",
     onLab<&Lab::svg>, recordQuery},
    {"html", Takes::kFile, "FILE", "write a page that steps through the session so far", runHtml,
     recordNothing},
    {"help", Takes::kNothing, "", "show this list", runHelp, recordQuery},
    {"quit", Takes::kNothing, "", "end the session (so does the end of the input)", runQuit,
     recordNothing},
};

std::size_t argumentCount(const Command& command) {
  if (command.arguments.empty()) {
    return 0;
  }
  return static_cast<std::size_t>(
             std::count(command.arguments.begin(), command.arguments.end(), ' ')) +
         1;
}

std::string usageOf(const Command& command) {
  std::string usage(command.name);
  if (!command.arguments.empty()) {
    usage += ' ';
    usage += command.arguments;
  }
  return usage;
}

// The nodes among words[1...], or the reason one is none.
Refusal readNodes(std::span<const std::string_view> words, int n, Arguments& arguments) {
  const auto valid = [n] {
    return n > 0 ? "nodes are 0 to " + std::to_string(n - 1) : std::string("there are no nodes");
  };
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::optional<long long> node = common::numberIn(words[i]);
    if (!node) {
      return std::string(words[i]) + " is not a node; " + valid();
    }
    if (*node < 0 || *node >= n) {
      return "node " + std::string(words[i]) + " is out of range; " + valid();
    }
    arguments.nodes[i - 1] = static_cast<int>(*node);
  }
  return std::nullopt;
}

// The words after rule: none, "union R" or "find R", or the reason they are neither. Needs
// `arguments` with neither rule set; sets the one named. O(1).
Refusal readRule(std::span<const std::string_view> words, Arguments& arguments) {
  constexpr std::string_view kUsage =
      "rule takes nothing, union size|rank|none or find walk|compress|halve|split";
  if (words.size() == 1) {
    return std::nullopt;
  }
  if (words.size() == 3 && words[1] == "union") {
    arguments.unionRule = common::unionRuleNamed(words[2]);
  } else if (words.size() == 3 && words[1] == "find") {
    arguments.findRule = common::findRuleNamed(words[2]);
  } else {
    return std::string(kUsage);
  }
  if (arguments.unionRule || arguments.findRule) {
    return std::nullopt;
  }
  return "no " + std::string(words[1]) + " rule " + std::string(words[2]) + "; " +
         std::string(kUsage);
}

// The most operations that compare random runs under each pair of rules.
constexpr long long kMostComparedOperations = 10'000'000;

// The words after compare: none, "random M" or "sizes", each with the plot's file name or
// not, or the reason they are none of these.
Refusal readCompare(std::span<const std::string_view> words, Arguments& arguments) {
  const std::string_view what = words.size() > 1 ? words[1] : "";
  // The words that name what is compared; a word after them is the plot's file.
  const std::size_t named = what == "random" ? 3 : what == "sizes" ? 2 : 1;
  if (words.size() == named + 1) {
    arguments.file = std::string(words.back());
  } else if (words.size() != named) {
    return "compare takes nothing, random M (0 to " + std::to_string(kMostComparedOperations) +
           ") or sizes, and then a file for the plot or not";
  }
  if (what == "sizes") {
    arguments.comparing = Arguments::Comparing::kSizes;
    return std::nullopt;
  }
  if (what != "random") {
    arguments.comparing = Arguments::Comparing::kSession;
    return std::nullopt;
  }
  const std::optional<long long> count = common::numberIn(words[2]);
  if (count && *count >= 0 && *count <= kMostComparedOperations) {
    arguments.comparing = Arguments::Comparing::kRandom;
    arguments.operations = *count;
    return std::nullopt;
  }
  return "compare random takes a count of operations from 0 to " +
         std::to_string(kMostComparedOperations) + ", not " + std::string(words[2]);
}

// How many single-character edits (an insertion, a deletion, a change, two neighbours swapped;
// a change of case costs nothing) make `typed` into `name`. O(length of typed * length of name).
std::size_t editDistance(std::string_view typed, std::string_view name) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  // distance[i][j]: from typed's first i characters to name's first j.
  std::vector<std::vector<std::size_t>> distance(typed.size() + 1,
                                                 std::vector<std::size_t>(name.size() + 1));
  for (std::size_t i = 0; i <= typed.size(); ++i) {
    for (std::size_t j = 0; j <= name.size(); ++j) {
      if (i == 0 || j == 0) {
        distance[i][j] = i + j;
        continue;
      }
      const std::size_t change = lower(typed[i - 1]) == name[j - 1] ? 0 : 1;
      distance[i][j] = std::min(
          {distance[i - 1][j] + 1, distance[i][j - 1] + 1, distance[i - 1][j - 1] + change});
      if (i > 1 && j > 1 && lower(typed[i - 1]) == name[j - 2] &&
          lower(typed[i - 2]) == name[j - 1]) {
        distance[i][j] = std::min(distance[i][j], distance[i - 2][j - 2] + 1);
      }
    }
  }
  return distance[typed.size()][name.size()];
}

// A command is suggested for an unknown word at most this many edits away.
constexpr std::size_t kFarthestSuggestion = 2;

}  // namespace

const Command* findCommand(std::string_view name) {
  if (name == "union") {
    name = "unify";
  }
  for (const Command& command : kCommands) {
    if (command.name == name) {
      return &command;
    }
  }
  return nullptr;
}

std::vector<std::string_view> commandNames() {
  std::vector<std::string_view> names;
  for (const Command& command : kCommands) {
    names.push_back(command.name);
  }
  names.emplace_back("union");
  return names;
}

std::string unknownCommand(std::string_view typed) {
  const Command* nearest = nullptr;
  std::size_t nearestDistance = kFarthestSuggestion + 1;
  for (const Command& command : kCommands) {
    if (typed.size() > command.name.size() + kFarthestSuggestion) {
      continue;  // more edits away than that, and not worth the table of editDistance
    }
    const std::size_t distance = editDistance(typed, command.name);
    if (distance < nearestDistance) {
      nearest = &command;
      nearestDistance = distance;
    }
  }
  const std::string unknown = "unknown command " + std::string(typed);
  if (nearest == nullptr) {
    return unknown + "; help lists the commands";
  }
  return unknown + "; did you mean `" + std::string(nearest->name) + "`?";
}

std::optional<std::string> readArguments(const Command& command,
                                         std::span<const std::string_view> words, int n,
                                         Arguments& arguments) {
  const std::size_t given = words.size() - 1;
  const std::size_t wanted = argumentCount(command);
  if (given != wanted) {
    if (command.takes == Takes::kRule) {
      return readRule(words, arguments);  // none or two words, not as many as its usage has
    }
    if (command.takes == Takes::kCompare) {
      return readCompare(words, arguments);  // none, one or two words
    }
    return std::string(words[0]) + " takes " +
           counted(static_cast<long long>(wanted), "argument", "arguments") + ", not " +
           std::to_string(given) + ": " + usageOf(command);
  }
  switch (command.takes) {
    case Takes::kNothing:
      return std::nullopt;
    case Takes::kNodeOrAll:
      arguments.all = words[1] == "all";
      if (arguments.all) {
        return std::nullopt;
      }
      return readNodes(words, n, arguments);
    case Takes::kNode:
    case Takes::kTwoNodes:
      return readNodes(words, n, arguments);
    case Takes::kSeed: {
      const std::optional<long long> seed = common::numberIn(words[1]);
      if (!seed || *seed < 0 || *seed > UINT_MAX) {
        return "the seed must be a number from 0 to " + std::to_string(UINT_MAX) + ", not " +
               std::string(words[1]);
      }
      arguments.seed = static_cast<unsigned>(*seed);
      return std::nullopt;
    }
    case Takes::kCount: {
      std::string refusal;
      const std::optional<int> count = nodeCountOf(words[1], refusal);
      if (!count) {
        return refusal;
      }
      arguments.count = *count;
      return std::nullopt;
    }
    case Takes::kFile:
      arguments.file = std::string(words[1]);
      return std::nullopt;
    case Takes::kRule:
      return readRule(words, arguments);
    case Takes::kCompare:
      return readCompare(words, arguments);
  }
  return std::nullopt;
}

std::optional<int> nodeCountOf(std::string_view text, std::string& refusal) {
  const std::optional<long long> count = common::numberIn(text);
  if (!count) {
    refusal = std::string(text) + " is not a node count; give a number from 0 to " +
              std::to_string(INT_MAX);
    return std::nullopt;
  }
  if (*count < 0 || *count > INT_MAX) {
    refusal = "the node count must be from 0 to " + std::to_string(INT_MAX) + ", not " +
              std::string(text);
    return std::nullopt;
  }
  return static_cast<int>(*count);
}

std::string helpText() {
  std::string list;
  for (const Command& command : kCommands) {
    std::string usage = usageOf(command);
    usage.resize(std::max(usage.size() + 2, kHelpMeaningColumn), ' ');
    list += usage;
    list += command.meaning;
    list += '\n';
  }
  return list;
}

}  // namespace unionfind::lab
