#include "lab/lab.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <new>
#include <numeric>
#include <system_error>
#include <unionfind/text_chunk.hpp>
#include <utility>

#include "common/counted.hpp"
#include "common/diagnostic.hpp"
#include "common/input_buffer.hpp"
#include "common/number_word.hpp"
#include "common/random_links.hpp"
#include "common/version.hpp"
#include "common/word_reader.hpp"
#include "drawing/drawing.hpp"
#include "drawing/marks.hpp"
#include "page/session_page.hpp"
#include "run/forest_check.hpp"
#include "run/saved_run.hpp"

namespace unionfind::lab {

using common::counted;
using common::DescriptorInput;
using common::kVersion;
using common::linkAtRandom;
using common::NumberWord;
using common::Word;
using common::WordReader;
using common::writeDiagnostic;

namespace {

using Text = TextChunk<256>;

// A count and its noun, as counted() gives it, written into a Text without a string of its own.
struct Counted {
  int count;
  std::string_view one;
  std::string_view many;
};
Text& operator<<(Text& text, const Counted& counted) {
  return text << counted.count << ' ' << (counted.count == 1 ? counted.one : counted.many);
}

std::string reason() {
  return std::generic_category().message(errno);
}

}  // namespace

std::string CommandName::text() const {
  std::string named(name);
  for (int i = 0; i < nodeCount; ++i) {
    named += ' ' + std::to_string(nodes[static_cast<std::size_t>(i)]);
  }
  return file.empty() ? named : named + ' ' + file;
}

Lab::Lab(int n, std::ostream& out) : out_(out), forest_(n, false, out) {}

void Lab::begin(CommandName command) {
  // Cleared in place, so that a long script's commands reuse the room.
  touched_.walks.clear();
  touched_.newLink.reset();
  touched_.changed.clear();
  touched_.oldLinks.clear();
  touched_.note.clear();
  lastCommand_ = std::move(command);
}

void Lab::openChange() {
  changes_.push_back({lastCommand_.name, lastCommand_.nodes, lastCommand_.nodeCount,
                      forest_.groupCount, entries_.size()});
  ++version_;
}

void Lab::note(int node) {
  entries_.push_back({node, forest_.parents[node], forest_.groupSize[node]});
}

void Lab::replace(UnionFind forest) {
  openChange();
  replaced_.push_back({changes_.size() - 1, std::move(forest_), lastCommand_.file});
  forest_ = std::move(forest);
}

int Lab::walk(int a) {
  const int* parent = forest_.parents.get();
  int x = a;
  long long steps = 0;
  for (; parent[x] != x; x = parent[x]) {
    ++steps;
  }
  touched_.walks.push_back({a, steps});
  return x;
}

void Lab::markEveryEntry() {
  touched_.changed.resize(static_cast<std::size_t>(forest_.N));
  std::iota(touched_.changed.begin(), touched_.changed.end(), 0);
}

void Lab::unify(int a, int b) {
  begin({"unify", {a, b}, 2, {}});
  const int rootA = walk(a);
  const int rootB = walk(b);
  if (rootA != rootB) {
    openChange();
    note(rootA);
    note(rootB);
  }
  const int root = forest_.unify(a, b);
  Text text(out_);
  if (rootA == rootB) {
    text << a << " and " << b << " are already in one group (root " << root << ")\n";
    return;
  }
  const int under = root == rootA ? rootB : rootA;
  const int* size = forest_.groupSize.get();
  touched_.newLink = drawing::NewLink{under, root, size[under], size[root] - size[under]};
  text << "root " << under << " (" << Counted{size[under], "node", "nodes"} << ") goes under root "
       << root << " (" << Counted{size[root] - size[under], "node", "nodes"} << "); "
       << Counted{forest_.groupCount, "group", "groups"} << '\n';
}

void Lab::find(int a) {
  begin({"find", {a, 0}, 1, {}});
  walk(a);
  const std::int64_t before = forest_.getParentCount;
  forest_.getGroup(a);
  Text text(out_);
  text << drawing::walkLine(forest_.parents.get(), a, forest_.getParentCount - before) << '\n';
}

void Lab::connected(int a, int b) {
  begin({"connected", {a, b}, 2, {}});
  const int rootA = walk(a);
  const int rootB = walk(b);
  Text text(out_);
  if (forest_.isConnected(a, b)) {
    text << "connected (root " << rootA << ")\n";
  } else {
    text << "not connected (roots " << rootA << " and " << rootB << ")\n";
  }
}

void Lab::compress(int a) {
  begin({"compress", {a, 0}, 1, {}});
  std::vector<int> repointed;  // the nodes on the walk that do not point at the root, in order
  int root = a;
  for (; forest_.parents[root] != root; root = forest_.parents[root]) {
  }
  for (int x = a; forest_.parents[x] != x; x = forest_.parents[x]) {
    if (forest_.parents[x] != root) {
      repointed.push_back(x);
      touched_.oldLinks.push_back({x, forest_.parents[x]});
    }
  }
  Text text(out_);
  if (repointed.empty()) {
    text << "nothing to repoint: every node on the walk points at root " << root << '\n';
    return;
  }
  openChange();
  text << "repointed";
  for (int x : repointed) {
    note(x);
    text << ' ' << x;
  }
  text << " at root " << root << '\n';
  forest_.doCompress(a, root);
  std::sort(touched_.oldLinks.begin(), touched_.oldLinks.end(),
            [](const drawing::OldLink& p, const drawing::OldLink& q) { return p.node < q.node; });
  for (const drawing::OldLink& old : touched_.oldLinks) {
    touched_.changed.push_back(old.node);
  }
  touched_.note = "repointed " +
                  counted(static_cast<long long>(repointed.size()), "entry", "entries") +
                  " at root " + std::to_string(root);
}

void Lab::compressAll() {
  begin({"compress all", {}, 0, {}});
  const std::vector<int> before(forest_.parents.get(), forest_.parents.get() + forest_.N);
  forest_.compressAll();
  for (int x = 0; x < forest_.N; ++x) {
    if (forest_.parents[x] != before[static_cast<std::size_t>(x)]) {
      touched_.changed.push_back(x);
      touched_.oldLinks.push_back({x, before[static_cast<std::size_t>(x)]});
    }
  }
  touched_.note = "repointed " +
                  counted(static_cast<long long>(touched_.changed.size()), "entry", "entries") +
                  " at their roots";
  if (!touched_.changed.empty()) {
    openChange();
    for (int x : touched_.changed) {
      entries_.push_back({x, before[static_cast<std::size_t>(x)], forest_.groupSize[x]});
    }
  }
  Text text(out_);
  text << (touched_.changed.empty()
               ? std::string("no entry")
               : counted(static_cast<long long>(touched_.changed.size()), "entry", "entries"))
       << " changed\n";
}

void Lab::size(int a) {
  begin({"size", {a, 0}, 1, {}});
  walk(a);
  Text text(out_);
  text << "the group of " << a << " has " << Counted{forest_.sizeOf(a), "node", "nodes"} << '\n';
}

void Lab::members(int a) {
  begin({"members", {a, 0}, 1, {}});
  walk(a);
  const UnionFind::Group group = forest_.groupOf(a);
  Text text(out_);
  text << "root " << group.root << ':';
  for (int x : group.members) {
    text << ' ' << x;
  }
  text << '\n';
}

void Lab::groups() {
  forest_.printGroups();
}

void Lab::parents() {
  forest_.printParents();
}

void Lab::count() {
  Text text(out_);
  text << "countGroups() " << forest_.countGroups() << ", groupCount " << forest_.groupCount
       << '\n';
}

void Lab::stats() {
  const run::DepthSummary forest =
      run::summarize(run::checkForest(forest_.parents.get(), forest_.N).depth);
  Text text(out_);
  text << "getParentCount " << static_cast<long long>(forest_.getParentCount) << ", compareCount "
       << static_cast<long long>(forest_.compareCount) << "; the tallest tree has height "
       << forest.tallest << "; mean depth " << forest.meanDepth << '\n';
}

void Lab::random() {
  begin({"random", {}, 0, {}});
  openChange();
  const std::vector<int> before(forest_.parents.get(), forest_.parents.get() + forest_.N);
  for (int x = 0; x < forest_.N; ++x) {
    note(x);
  }
  linkAtRandom(forest_);
  forest_.recountGroups();
  for (int x = 0; x < forest_.N; ++x) {
    if (forest_.parents[x] != before[static_cast<std::size_t>(x)]) {
      touched_.changed.push_back(x);
    }
  }
  touched_.note = "linked at random: " +
                  counted(static_cast<long long>(touched_.changed.size()), "entry", "entries") +
                  " changed";
  Text text(out_);
  text << "linked at random; " << Counted{forest_.groupCount, "group", "groups"} << '\n';
}

void Lab::seed(unsigned value) {
  std::srand(value);
  Text text(out_);
  text << "seeded with " << static_cast<long long>(value) << '\n';
}

void Lab::restart(int n) {
  UnionFind fresh(n, false, out_);
  begin({"new", {n, 0}, 1, {}});
  replace(std::move(fresh));
  markEveryEntry();
  touched_.note = "a new forest: every entry is new";
}

std::optional<std::string> Lab::load(const std::string& file) {
  run::RunFault fault;
  const std::optional<run::SavedRun> loaded = run::readSavedRun(file, nullptr, fault);
  if (!loaded) {
    switch (fault.kind) {
      case run::RunFault::Kind::kUnreadable:
        return fault.message;
      case run::RunFault::Kind::kNoTable:
        return file + " has " + std::string(run::kNoTableLine);
      case run::RunFault::Kind::kBadTable:
        return file + ": " + fault.message;
    }
  }
  const std::vector<int>& table = loaded->transcript.parents;
  const int n = static_cast<int>(table.size());
  UnionFind taken(n, UnionFind::quiet, out_);
  std::copy(table.begin(), table.end(), taken.parents.get());
  taken.recountGroups();
  begin({"load", {}, 0, file});
  replace(std::move(taken));
  markEveryEntry();
  touched_.note = "loaded: every entry is new";
  Text text(out_);
  text << "loaded " << counted(n, "node", "nodes") << " in "
       << counted(forest_.groupCount, "group", "groups") << " from " << file << '\n';
  return std::nullopt;
}

std::optional<std::string> Lab::save(const std::string& file) {
  std::ofstream saved(file, std::ios::binary | std::ios::trunc);
  if (!saved) {
    return "cannot write " + file + ": " + reason();
  }
  run::writeSavedRun(saved, forest_);
  saved.close();
  if (!saved) {
    return "cannot write " + file + ": " + reason();
  }
  Text text(out_);
  text << "saved " << counted(forest_.N, "node", "nodes") << " to " << file << '\n';
  return std::nullopt;
}

std::optional<std::string> Lab::svg(const std::string& file) const {
  std::ofstream picture(file, std::ios::binary | std::ios::trunc);
  if (!picture) {
    return "cannot write " + file + ": " + reason();
  }
  std::string caption = "unionfind-lab: " + counted(forest_.N, "node", "nodes") + " in " +
                        counted(forest_.countGroups(), "group", "groups");
  if (!lastCommand_.name.empty()) {
    caption += ", after " + lastCommand_.text();
  }
  // A unify's note is written only here: a script may run a million of them.
  drawing::Marks marks = touched_;
  if (lastCommand_.name == "unify") {
    const int a = lastCommand_.nodes[0];
    const int b = lastCommand_.nodes[1];
    marks.note = marks.newLink ? drawing::linkNote(a, b, *marks.newLink)
                               : std::to_string(a) + " and " + std::to_string(b) +
                                     " are already in one group (root " +
                                     std::to_string(forest_.rootOf(a)) + "): no link";
  }
  drawing::drawPicture(picture, forest_.parents.get(), forest_.N, marks, caption);
  picture.close();
  if (!picture) {
    return "cannot write " + file + ": " + reason();
  }
  Text text(out_);
  text << "drew " << counted(forest_.N, "node", "nodes") << " to " << file << '\n';
  return std::nullopt;
}

bool Lab::undo() {
  if (changes_.empty()) {
    return false;
  }
  const Change change = changes_.back();
  changes_.pop_back();
  CommandName undone{change.name, change.nodes, change.nodeCount, {}};
  begin({"undo", {}, 0, {}});
  if (!replaced_.empty() && replaced_.back().change == changes_.size()) {
    forest_ = std::move(replaced_.back().forest);
    undone.file = std::move(replaced_.back().file);
    replaced_.pop_back();
    markEveryEntry();
  } else {
    for (std::size_t i = entries_.size(); i-- > change.firstEntry;) {
      const Entry& entry = entries_[i];
      if (forest_.parents[entry.node] != entry.parent) {
        touched_.changed.push_back(entry.node);
      }
      forest_.parents[entry.node] = entry.parent;
      forest_.groupSize[entry.node] = entry.size;
    }
    entries_.resize(change.firstEntry);
    forest_.groupCount = change.groupCount;
    std::sort(touched_.changed.begin(), touched_.changed.end());
    touched_.changed.erase(std::unique(touched_.changed.begin(), touched_.changed.end()),
                           touched_.changed.end());
  }
  touched_.note = "took back " + undone.text() + ": " +
                  counted(static_cast<long long>(touched_.changed.size()), "entry", "entries") +
                  " changed";
  ++version_;
  Text text(out_);
  text << "took back " << undone.text() << "; " << counted(forest_.groupCount, "group", "groups")
       << '\n';
  return true;
}

void Lab::draw(bool colour) const {
  drawing::drawTrees(out_, forest_.parents.get(), forest_.N, touched_, colour);
}

// --- Reading and checking the commands --------------------------------------------------

namespace {

constexpr std::string_view kProgram = "unionfind-lab";

constexpr std::string_view kUsage =
    "usage: unionfind-lab [--html FILE] [N]\n"
    "Runs the operations of a union-find forest of N nodes (10 by default), one command a\n"
    "line from standard input; the command help lists them.\n"
    "  --html FILE  at the end, write a page that steps through the session to FILE\n"
    "  --help       show this and exit\n"
    "  --version    show the version and exit\n";

// What a command does, as Session::perform runs it.
enum class Action {
  kUnify,
  kFind,
  kConnected,
  kCompress,
  kSize,
  kMembers,
  kGroups,
  kParents,
  kCount,
  kStats,
  kRandom,
  kSeed,
  kNew,
  kLoad,
  kSave,
  kUndo,
  kDraw,
  kSvg,
  kHtml,
  kHelp,
  kQuit
};

struct Command {
  Action action;
  std::string_view name;
  std::string_view arguments;  // their names, one letter or word each; nodes are a and b
  std::string_view meaning;
};

constexpr Command kCommands[] = {
    {Action::kUnify, "unify", "a b",
     "join the groups of a and b, the smaller under the larger (also union)"},
    {Action::kFind, "find", "a", "the walk from a to its root"},
    {Action::kConnected, "connected", "a b", "whether a and b are in one group"},
    {Action::kCompress, "compress", "a",
     "point every node on a's walk at its root (compress all: every node)"},
    {Action::kSize, "size", "a", "the number of nodes in a's group"},
    {Action::kMembers, "members", "a", "a's root and the members of its group"},
    {Action::kGroups, "groups", "", "every group with its members (printGroups)"},
    {Action::kParents, "parents", "", "every node's parent (printParents)"},
    {Action::kCount, "count", "", "the number of groups: countGroups() and groupCount"},
    {Action::kStats, "stats", "", "getParentCount, compareCount, the tallest tree, the mean depth"},
    {Action::kRandom, "random", "", "link the nodes at random, as unionfind does"},
    {Action::kSeed, "seed", "S", "seed the random links with S (srand)"},
    {Action::kNew, "new", "N", "start again with N nodes"},
    {Action::kLoad, "load", "FILE", "take the table of a saved unionfind run"},
    {Action::kSave, "save", "FILE", "write the forest as a run that load and unionfind-view read"},
    {Action::kUndo, "undo", "", "take back the last change to the table"},
    {Action::kDraw, "draw", "", "draw the forest"},
    {Action::kSvg, "svg", "FILE", "write a picture of the forest, the last command's nodes marked"},
    {Action::kHtml, "html", "FILE", "write a page that steps through the session so far"},
    {Action::kHelp, "help", "", "show this list"},
    {Action::kQuit, "quit", "", "end the session (so does the end of the input)"},
};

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

std::size_t argumentCount(const Command& command) {
  if (command.arguments.empty()) {
    return 0;
  }
  return static_cast<std::size_t>(
             std::count(command.arguments.begin(), command.arguments.end(), ' ')) +
         1;
}

std::string usageOf(const Command& command) {
  return std::string(command.name) +
         (command.arguments.empty() ? "" : " " + std::string(command.arguments));
}

std::string commandList() {
  std::string list;
  for (const Command& command : kCommands) {
    list += list.empty() ? "" : ", ";
    list += command.name;
    list += command.name == "unify" ? ", union" : "";
  }
  return list;
}

// A node count, or the reason it is none.
std::optional<int> nodeCount(const Word& word, const std::string& text, std::string& refusal) {
  if (word.kind != Word::Kind::kNumber) {
    refusal = text + " is not a node count; give a number from 0 to " + std::to_string(INT_MAX);
    return std::nullopt;
  }
  if (word.value < 0 || word.value > INT_MAX) {
    refusal = "the node count must be from 0 to " + std::to_string(INT_MAX) + ", not " + text;
    return std::nullopt;
  }
  return static_cast<int>(word.value);
}

// The session: reads command lines, checks them, and has the Lab run them.
class Session {
 public:
  Session(std::streambuf& in, std::ostream& out, std::ostream& err, const Settings& settings)
      : reader_(in, out), out_(out), err_(err), settings_(settings) {}

  // Runs commands on a forest of n nodes until the input ends or quit, then writes the page of
  // the session to `pageFile` unless it is empty. Returns the status.
  int run(int n, const std::string& pageFile);

 private:
  // Reads the next command line into words_ and texts_; false at the end of the input.
  bool readLine();
  // Runs the line's command; the reason when it is refused, when nothing has changed.
  std::optional<std::string> perform(Lab& lab);
  // The line's arguments as nodes of `lab`, or none after setting refusal_.
  bool readNodes(const Lab& lab, std::array<int, 2>& nodes);
  void help();
  // Adds the frames of the command just performed to the page, given the forest as the command
  // found it; stops recording once the forest is too large for a page. O(N + the walks).
  void record(const UnionFind& before, const Lab& lab);
  // Writes the page of the session so far to `file`, saying so on the output when `say` is
  // set; the reason when it cannot.
  std::optional<std::string> writePage(const std::string& file, bool say) const;
  void report(std::string_view message) {
    out_.flush();
    writeDiagnostic(err_, kProgram, message);
  }

  WordReader reader_;
  std::ostream& out_;
  std::ostream& err_;
  const Settings& settings_;
  std::vector<Word> words_;
  std::vector<std::string> texts_;  // texts_[i] is words_[i] as typed
  std::string refusal_;
  bool quit_ = false;
  // The command just performed, for the page.
  Action action_ = Action::kHelp;
  std::array<int, 2> nodes_{};
  bool compressAll_ = false;
  // The session's frames, recorded while the forest has at most kMostPagedNodes nodes and for
  // the first kMostPagedCommands commands (a page is meant for small sessions); none after, and
  // pageRefusal_ says why.
  std::optional<page::SessionPage> page_;
  std::size_t pagedCommands_ = 0;
  std::string pageRefusal_;
};

bool Session::readLine() {
  words_.clear();
  while (reader_.lineEnds()) {
    if (reader_.stopped()) {
      return false;
    }
    if (settings_.terminal) {
      out_ << "lab> ";
    }
  }
  std::size_t count = 0;
  do {
    if (texts_.size() <= count) {
      texts_.emplace_back();
    }
    words_.push_back(reader_.next(texts_[count++]));
  } while (!reader_.lineEnds());
  return !reader_.failure();
}

bool Session::readNodes(const Lab& lab, std::array<int, 2>& nodes) {
  const int n = lab.forest().N;
  const auto valid = [n] {
    return n > 0 ? "nodes are 0 to " + std::to_string(n - 1) : std::string("there are no nodes");
  };
  for (std::size_t i = 1; i < words_.size(); ++i) {
    const Word& word = words_[i];
    if (word.kind != Word::Kind::kNumber) {
      refusal_ = texts_[i] + " is not a node; " + valid();
      return false;
    }
    if (word.value < 0 || word.value >= n) {
      refusal_ = "node " + texts_[i] + " is out of range; " + valid();
      return false;
    }
    nodes[i - 1] = static_cast<int>(word.value);
  }
  return true;
}

void Session::help() {
  std::string list;
  for (const Command& command : kCommands) {
    std::string usage = usageOf(command);
    usage.resize(std::max<std::size_t>(usage.size() + 2, 15), ' ');
    list += usage;
    list += command.meaning;
    list += '\n';
  }
  out_ << list;
}

std::optional<std::string> Session::perform(Lab& lab) {
  const Command* command = findCommand(texts_[0]);
  if (command == nullptr) {
    return "unknown command " + texts_[0] + "; the commands are " + commandList();
  }
  const std::size_t given = words_.size() - 1;
  const std::size_t wanted = argumentCount(*command);
  if (given != wanted) {
    return std::string(texts_[0]) + " takes " +
           counted(static_cast<long long>(wanted), "argument", "arguments") + ", not " +
           std::to_string(given) + ": " + usageOf(*command);
  }
  action_ = command->action;
  compressAll_ = command->action == Action::kCompress && texts_[1] == "all";
  if (compressAll_) {
    lab.compressAll();
    return std::nullopt;
  }
  std::array<int, 2>& nodes = nodes_;
  if (command->arguments == "a" || command->arguments == "a b") {
    if (!readNodes(lab, nodes)) {
      return refusal_;
    }
  }
  switch (command->action) {
    case Action::kUnify:
      lab.unify(nodes[0], nodes[1]);
      break;
    case Action::kFind:
      lab.find(nodes[0]);
      break;
    case Action::kConnected:
      lab.connected(nodes[0], nodes[1]);
      break;
    case Action::kCompress:
      lab.compress(nodes[0]);
      break;
    case Action::kSize:
      lab.size(nodes[0]);
      break;
    case Action::kMembers:
      lab.members(nodes[0]);
      break;
    case Action::kGroups:
      lab.groups();
      break;
    case Action::kParents:
      lab.parents();
      break;
    case Action::kCount:
      lab.count();
      break;
    case Action::kStats:
      lab.stats();
      break;
    case Action::kRandom:
      lab.random();
      break;
    case Action::kSeed:
      if (words_[1].kind != Word::Kind::kNumber || words_[1].value < 0 ||
          words_[1].value > UINT_MAX) {
        return "the seed must be a number from 0 to " + std::to_string(UINT_MAX) + ", not " +
               texts_[1];
      }
      lab.seed(static_cast<unsigned>(words_[1].value));
      break;
    case Action::kNew: {
      const std::optional<int> n = nodeCount(words_[1], texts_[1], refusal_);
      if (!n) {
        return refusal_;
      }
      try {
        lab.restart(*n);
      } catch (const std::bad_alloc&) {
        return "not enough memory for " + counted(*n, "node", "nodes");
      }
      break;
    }
    case Action::kLoad:
      try {
        return lab.load(texts_[1]);
      } catch (const std::bad_alloc&) {
        return "not enough memory for the table of " + texts_[1];
      }
    case Action::kSave:
      return lab.save(texts_[1]);
    case Action::kSvg:
      return lab.svg(texts_[1]);
    case Action::kHtml:
      return writePage(texts_[1], true);
    case Action::kUndo:
      if (!lab.undo()) {
        return std::string("nothing to undo");
      }
      break;
    case Action::kDraw:
      lab.draw(settings_.colour);
      break;
    case Action::kHelp:
      help();
      break;
    case Action::kQuit:
      quit_ = true;
      break;
  }
  return std::nullopt;
}

// A page holds the whole table in every state it shows: it is meant for small sessions, and
// recording stops past these, so that a long script's memory does not grow without end.
constexpr int kMostPagedNodes = 2000;
constexpr std::size_t kMostPagedCommands = 1000;

std::string tooManyNodes() {
  return "the page is for sessions of at most " + std::to_string(kMostPagedNodes) +
         " nodes, and this one has had more";
}

void Session::record(const UnionFind& before, const Lab& lab) {
  if (++pagedCommands_ > kMostPagedCommands) {
    page_.reset();
    pageRefusal_ = "the page is for sessions of at most " + std::to_string(kMostPagedCommands) +
                   " commands, and this one has had more";
    return;
  }
  std::string text = texts_[0];
  for (std::size_t i = 1; i < words_.size(); ++i) {
    text += ' ' + texts_[i];
  }
  switch (action_) {
    case Action::kUnify:
      page_->unify(before, nodes_[0], nodes_[1], text);
      break;
    case Action::kFind:
      page_->find(before, nodes_[0], text);
      break;
    case Action::kConnected:
      page_->connected(before, nodes_[0], nodes_[1], text);
      break;
    case Action::kCompress:
      if (compressAll_) {
        page_->compressAll(before, text);
      } else {
        page_->compress(before, nodes_[0], text);
      }
      break;
    case Action::kRandom:
    case Action::kNew:
    case Action::kLoad:
    case Action::kUndo:
      if (lab.forest().N > kMostPagedNodes) {
        page_.reset();
        pageRefusal_ = tooManyNodes();
      } else {
        page_->tableChanged(before, lab.forest(), text);
      }
      break;
    case Action::kHtml:
    case Action::kQuit:
      break;
    default:
      page_->query(lab.forest(), text, "");
      break;
  }
}

std::optional<std::string> Session::writePage(const std::string& file, bool say) const {
  if (!page_) {
    return pageRefusal_;
  }
  std::ofstream html(file, std::ios::binary | std::ios::trunc);
  if (html) {
    page_->write(html, "unionfind-lab session");
    html.close();
  }
  if (!html) {
    return "cannot write " + file + ": " + std::generic_category().message(errno);
  }
  if (!say) {
    return std::nullopt;
  }
  Text text(out_);
  text << "wrote " << Counted{static_cast<int>(page_->story().frames().size()), "frame", "frames"}
       << " to " << file << '\n';
  return std::nullopt;
}

int Session::run(int n, const std::string& pageFile) {
  std::optional<Lab> lab;
  try {
    lab.emplace(n, out_);
  } catch (const std::bad_alloc&) {
    report("not enough memory for " + counted(n, "node", "nodes"));
    return 1;
  }
  if (n <= kMostPagedNodes) {
    page_.emplace(lab->forest());
  } else {
    pageRefusal_ = tooManyNodes();
  }
  if (settings_.terminal) {
    out_ << "lab> ";
  }
  bool refused = false;
  while (out_ && !quit_ && readLine()) {
    const std::size_t version = lab->version();
    std::optional<UnionFind> before;  // for the page: the forest as the command finds it
    if (page_) {
      before.emplace(lab->forest());
    }
    if (const std::optional<std::string> refusal = perform(*lab)) {
      report(*refusal);
      refused = true;
    } else {
      if (page_) {
        record(*before, *lab);
      }
      if (settings_.terminal && lab->version() != version) {
        lab->draw(settings_.colour);
      }
    }
    if (settings_.terminal && !quit_) {
      out_ << "lab> ";
    }
  }
  int status = refused && !settings_.terminal ? 1 : 0;
  if (settings_.terminal && !quit_) {
    out_ << '\n';  // the end of the input came at a prompt
  }
  if (reader_.failure()) {
    report("cannot read standard input: " + reader_.failure().message());
    status = 1;
  }
  if (!pageFile.empty()) {
    if (const std::optional<std::string> refusal = writePage(pageFile, false)) {
      report(*refusal);
      status = 1;
    }
  }
  out_.flush();
  if (!out_) {
    report("cannot write to standard output");
    status = 1;
  }
  return status;
}

}  // namespace

int runLab(std::span<const std::string_view> arguments, std::streambuf& in, std::ostream& out,
           std::ostream& err, const Settings& settings) {
  const auto refuse = [&](const std::string& message) {
    writeDiagnostic(err, kProgram, message + "\n" + std::string(kUsage));
    return 2;
  };
  int n = 10;
  bool haveCount = false;
  std::string pageFile;
  for (std::string_view argument : arguments) {
    if (argument == "--help" || argument == "--version") {
      out << (argument == "--help" ? kUsage
                                   : std::string(kProgram) + " " + std::string(kVersion) + "\n");
      out.flush();
      return out ? 0 : 1;
    }
  }
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "--html") {
      if (i + 1 == arguments.size() || arguments[i + 1].empty()) {
        return refuse("--html needs a FILE");
      }
      pageFile = arguments[++i];
      // Written at the end, but a file that cannot be written is refused before the session.
      if (!std::ofstream(pageFile, std::ios::binary | std::ios::trunc)) {
        return refuse("cannot write " + pageFile + ": " + std::generic_category().message(errno));
      }
      continue;
    }
    if (argument.starts_with("--")) {
      return refuse("unknown option " + std::string(argument));
    }
    if (haveCount) {
      return refuse("more than one N");
    }
    NumberWord number;
    for (char c : argument) {
      number.add(c);
    }
    const std::optional<long long> value = number.value();
    std::string refusal;
    const std::optional<int> count =
        nodeCount(Word{value ? Word::Kind::kNumber : Word::Kind::kNotANumber, value.value_or(0)},
                  std::string(argument), refusal);
    if (!count) {
      return refuse(refusal);
    }
    n = *count;
    haveCount = true;
  }
  std::srand(settings.seed);
  Session session(in, out, err, settings);
  return session.run(n, pageFile);
}

}  // namespace unionfind::lab
