#pragma once
// unionfind-lab: every operation of the UnionFind structure at a prompt, one command a line.
//
// A Lab holds the forest and runs the commands on it, one member function per command. Each
// takes arguments already checked (nodes in range), writes its result lines, and notes what it
// did: whether it changed the table and which nodes it touched. So every command is one step
// that whoever calls it (runLab, or a recorder of sessions) can look at before the next one.
// runLab reads the command lines, checks their words, calls the Lab, and at a terminal draws
// the forest after each change.
//
//   Lab lab(10, std::cout);  // "UnionFind constructor: Creating 10 nodes "
//   lab.unify(3, 7);         // "root 7 (1 node) goes under root 3 (1 node); 9 groups"
//   lab.undo();              // "took back unify 3 7; 10 groups"

#include <array>
#include <cstddef>
#include <deque>
#include <optional>
#include <ostream>
#include <span>
#include <streambuf>
#include <string>
#include <string_view>
#include <unionfind/union_find.hpp>
#include <vector>

#include "drawing/marks.hpp"

namespace unionfind::lab {

// A command as undo and a picture's caption name it: "unify 3 7", "load run.txt".
struct CommandName {
  std::string_view name;
  std::array<int, 2> nodes{};  // its node or count arguments, nodeCount of them
  int nodeCount = 0;
  std::string file;  // or its file
  std::string text() const;
};

class Lab {
 public:
  // A forest of n single-node groups (0 <= n); writes the creation line to `out`. Throws
  // std::bad_alloc when the tables cannot be allocated.
  Lab(int n, std::ostream& out);

  const UnionFind& forest() const { return forest_; }
  // Counts the changes to the table, undo's included: a command changed the table when it
  // moved this on.
  std::size_t version() const { return version_; }
  // What the last command that touched nodes touched, and that command ("unify 3 7"). Commands
  // that only list or count leave both as they were.
  const drawing::Marks& touched() const { return touched_; }
  const CommandName& lastCommand() const { return lastCommand_; }

  // --- The commands. Nodes must lie in 0 to N-1. ------------------------------------------

  // Union by size, as UnionFind::unify does it. O(depth of a + depth of b).
  void unify(int a, int b);
  // The walk from a to its root. O(depth of a).
  void find(int a);
  // Whether a and b are in one group, through isConnected. O(depth of a + depth of b).
  void connected(int a, int b);
  // doCompress along a's walk, listing the nodes repointed. O(depth of a).
  void compress(int a);
  // compressAll, saying how many entries changed. O(N).
  void compressAll();
  // The size of a's group. O(depth of a).
  void size(int a);
  // a's root and its group's members. O(N).
  void members(int a);
  // printGroups, printParents. O(N).
  void groups();
  void parents();
  // countGroups beside groupCount. O(N).
  void count();
  // getParentCount, compareCount, the tallest tree and the mean depth. O(N).
  void stats();
  // Links the nodes as unionfind does, through linkAtRandom, then recounts the groups. O(N).
  void random();
  // srand(seed). O(1).
  void seed(unsigned value);
  // A fresh forest of n nodes; writes the creation line. Throws std::bad_alloc, and then
  // nothing has changed. O(n).
  void restart(int n);
  // Takes the table of the unionfind transcript in `file`. Returns the reason when it cannot
  // be read or checked; nothing has changed then. O(the file's length).
  std::optional<std::string> load(const std::string& file);
  // Writes a transcript of the forest (the creation line and the table line) to `file`, as
  // unionfind-view and load read it. Returns the reason when it cannot be written. O(N).
  std::optional<std::string> save(const std::string& file);
  // Writes the SVG picture of the forest, the last command's nodes marked, to `file`. Returns
  // the reason when it cannot be written. O(N).
  std::optional<std::string> svg(const std::string& file) const;
  // Takes back the last change to the table; false (and nothing written) when there is none.
  // The counters are not taken back, except that undoing new or load brings back the whole
  // previous structure. O(the entries the change made), O(N) for new and load.
  bool undo();
  // The text drawing, the last command's nodes marked. O(N).
  void draw(bool colour) const;

 private:
  // The values of one node's entries before a change.
  struct Entry {
    int node;
    int parent;
    int size;
  };
  // One change to the table, as undo takes it back. Small and plain, as a session keeps one
  // for every change: the command's file and a replaced structure are kept in replaced_.
  struct Change {
    std::string_view name;     // the command's, as CommandName has them
    std::array<int, 2> nodes;  // its node or count arguments, nodeCount of them
    int nodeCount;
    int groupCount;          // groupCount before it
    std::size_t firstEntry;  // its entries are entries_[firstEntry, the next change's)
  };
  // The structure that new or load replaced, and load's file.
  struct Replaced {
    std::size_t change;  // the change, as an index of changes_
    UnionFind forest;
    std::string file;
  };

  // Starts a command that touches nodes: clears what the last one touched.
  void begin(CommandName command);
  // Opens a change of the table; note() then keeps an entry's values before it is changed.
  void openChange();
  void note(int node);
  // Replaces the forest (new, load), keeping the old one for undo.
  void replace(UnionFind forest);
  // Adds the walk from a to its root to touched_.walks; returns the root. O(depth of a).
  int walk(int a);
  // Marks every entry as changed, for a forest that replaced the last one. O(N).
  void markEveryEntry();

  std::ostream& out_;
  UnionFind forest_;
  // Deques, so that a long history grows without being copied to a larger place.
  std::deque<Entry> entries_;
  std::deque<Change> changes_;
  std::vector<Replaced> replaced_;
  std::size_t version_ = 0;
  drawing::Marks touched_;  // what the last command that touched nodes did
  CommandName lastCommand_;
};

struct Settings {
  bool terminal = false;  // standard input is a terminal: prompts and drawings
  bool colour = false;    // colour in the drawings
  unsigned seed = 1;      // for rand(), until a seed command
};

// Runs `unionfind-lab [N]` with the arguments after the program's name, reading commands from
// `in`, results to `out`, messages to `err`. Returns the exit status: 0 at the end of the input
// or after quit; 1 when the input is not a terminal and a command was refused, when the input
// fails to read, when `out` cannot be written, or when the forest cannot be allocated; 2 for
// wrong arguments.
int runLab(std::span<const std::string_view> arguments, std::streambuf& in, std::ostream& out,
           std::ostream& err, const Settings& settings);

}  // namespace unionfind::lab
