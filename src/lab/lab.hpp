#pragma once
// The lab's forest and its undo: every operation of the UnionFind structure as one command.
//
// A Lab holds the forest and runs the commands on it, one member function per command. Each
// takes arguments already checked (nodes in range) and leaves its result line in said()
// (listings and drawings are written to the lab's stream as they go, and say nothing). What a
// command that touches nodes did is recorded once, in record(), from the structure's own
// reports as it runs (its walks, the sizes compared, the link, the entries repointed) or, for
// the lab's own changes of the table (random, new, load, undo), by the lab: the drawings' marks
// and the session's page are views of it. Every change of the table is kept, as the reports
// come before each change, so that undo can take it back. The session (session.hpp) reads the
// commands, writes what they said, and records them on a page.
//
//   Lab lab(10, std::cout);  // writes "UnionFind constructor: Creating 10 nodes "
//   lab.unify(3, 7);         // said(): "root 7 (1 node) goes under root 3 (1 node); 9 groups"
//   lab.undo();              // said(): "took back unify 3 7; 10 groups"

#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <unionfind/union_find.hpp>
#include <utility>
#include <vector>

#include "drawing/drawing.hpp"
#include "drawing/marks.hpp"
#include "drawing/record.hpp"
#include "lab/compare.hpp"

namespace unionfind::lab {

// How much memory undo's history takes at most, by default: 256 MiB.
inline constexpr std::size_t kDefaultUndoBudget = std::size_t{256} << 20;

// Thrown by a command that its interruption question stopped half-way; abandon() then takes
// back what it changed.
struct Interrupted {};

class Lab {
 public:
  // A forest of n single-node groups (0 <= n); writes the creation line to `out`, where the
  // listings and drawings go too. Undo's history keeps its changes within `undoBudget` bytes,
  // dropping the oldest to make room. Throws std::bad_alloc when the tables cannot be
  // allocated.
  Lab(int n, std::ostream& out, std::size_t undoBudget = kDefaultUndoBudget);
  Lab(const Lab&) = delete;
  Lab& operator=(const Lab&) = delete;
  ~Lab() = default;

  const UnionFind& forest() const { return forest_; }
  // Counts the changes to the table, undo's included: a command changed the table when it
  // moved this on.
  std::size_t version() const { return version_; }
  // The result line of the last command, ending in '\n'; empty after a listing or a drawing.
  const std::string& said() const { return said_; }
  // Forgets the result line once it is written, so that a command that says nothing leaves
  // said() empty. O(1).
  void clearSaid();
  // What the last command that touched nodes did; empty when nothing is touched. O(1).
  const drawing::Record& record() const { return record_; }
  // The record's marks, as the drawings show them: its walks, the link a unify made, the
  // entries it changed (with their old links after compress and undo) and a note. The notes
  // of unify, find, connected, size and members are written only for a picture. O(1).
  const drawing::Marks& marks() const { return record_.marks; }

  // The memory that undo's history takes, within its budget, and the number of changes
  // dropped from its start to keep it there (undo cannot go back past them). O(1).
  std::size_t historyBytes() const { return historyBytes_; }
  std::size_t undoBudget() const { return undoBudget_; }
  std::size_t droppedChanges() const { return droppedChanges_; }
  // The entries that undo's history holds: those of the changes it keeps, as a change's
  // entries are freed when it is dropped. O(1).
  std::size_t entriesHeld() const { return entries_.size(); }
  // The changes made and not undone, the dropped ones included: a command that moves this on
  // made a change, which undo takes back unless it was dropped. O(1).
  std::size_t changesMade() const { return droppedChanges_ + changes_.size(); }

  // Brings the entries of `node`, its parent and its size, into the cache for a command to come
  // that names it: a walk begins at the parent, a unify of a root reads its size, and in a
  // large forest neither is often in the cache. Only a hint, and inline, as the session gives
  // it for every node of the lines ahead. Needs 0 <= node < N. O(1).
  void fetchEntry(int node) const {
    __builtin_prefetch(&forest_.parents[node]);
    __builtin_prefetch(&forest_.groupSize[node]);
  }

  // The question that long commands ask as they work (every kEntriesBetweenChecks entries),
  // and save and svg as they write: true when the command is to stop (a Ctrl-C). O(1).
  void stopWhen(std::function<bool()> interrupted) { interrupted_ = std::move(interrupted); }
  // Drops the oldest changes while undo's history is over its budget, the last one too. A
  // command's change is kept until the command has finished, whatever its size, so that an
  // interrupted command can be taken back; the session calls this after each command.
  // O(the dropped changes).
  void keepWithinBudget();
  // Drops the oldest half of undo's history, to free memory for a command that found none;
  // false when there is no history to drop. O(the dropped changes).
  bool dropOldestHalf();

  // After a command that failed half-way (std::bad_alloc, Interrupted), given version() before it:
  // takes back what it changed, so the forest is as it was, and forgets what it said and touched.
  // Every command notes what it changes before changing it, so this cannot fail. O(the change).
  void abandon(std::size_t version);

  // --- The commands. Nodes must lie in 0 to N-1. ------------------------------------------

  // UnionFind::unify under the rules in force; the entries its finds repoint are a change of
  // the table, as the link is. O(depth of a + depth of b).
  void unify(int a, int b);
  // The walk from a to its root, by the find rule in force, and the entries it repointed.
  // O(depth of a).
  void find(int a);
  // Whether a and b are in one group, through isConnected. O(depth of a + depth of b).
  void connected(int a, int b);
  // doCompress along a's walk, listing the nodes repointed; the walk to the root is getGroup's
  // plain walk, whatever the find rule, counted in getParentCount. O(depth of a).
  void compress(int a);
  // compressAll, saying how many entries changed; its entries are noted in node order before it
  // starts, so that taking it back is one pass in node order. O(N).
  void compressAll();
  // The size of a's group. O(depth of a).
  void size(int a);
  // a's root and its group's members. O(N).
  void members(int a);
  // printGroups, printParents, written to the lab's stream; groups ends where it is once the
  // interruption question says so. O(N).
  void groups();
  void parents();
  // countGroups beside groupCount. O(N).
  void count();
  // getParentCount, compareCount, the tallest tree and the mean depth. O(N).
  void stats();
  // Links the nodes as unionfind does, through linkAtRandom, then recounts the groups; under
  // union by rank undo keeps the ranks it replaces, 4 bytes a node. O(N).
  void random();
  // srand(seed). O(1).
  void seed(unsigned value);
  // Says the rules in force. O(1).
  void rules();
  // Chooses the find or the union rule from now on, and says the rules; choosing rank gives
  // each root the height of its tree as its rank (O(N)). Not a change of the table: undo does
  // not take it back. O(1) otherwise.
  void chooseFindRule(FindRule rule);
  void chooseUnionRule(UnionRule rule);
  // The rules side by side (compare.hpp), said as a table; the forest is left as it is.
  // compare: the session's unify, find and connected commands since its forest was last made
  // (the start, new, load or random), from that forest, less those that undo took back.
  // compare random M: M random operations on a fresh forest of the lab's N nodes, from the
  // lab's seed. compare sizes: N random operations on N nodes for N = 2^8 to 2^20.
  // Each also writes the plot of what it compared to `plotFile` unless that is empty, and
  // returns the reason when it cannot be written (the table is said all the same).
  std::optional<std::string> compare(const std::string& plotFile);
  std::optional<std::string> compareRandom(std::int64_t count, const std::string& plotFile);
  std::optional<std::string> compareSizes(const std::string& plotFile);
  // The plot that compare last wrote to a file, to be drawn again at another width (svgOf);
  // none before the first. O(1).
  const std::optional<Plot>& plotted() const { return plotted_; }
  // The command new: a fresh forest of n nodes, its creation line said. Throws std::bad_alloc,
  // and then nothing has changed. O(n).
  void newForest(int n);
  // Takes the table of the unionfind transcript in `file`. Returns the reason when it cannot
  // be read or checked; nothing has changed then. O(the file's length).
  std::optional<std::string> load(const std::string& file);
  // Writes a transcript of the forest (the creation line and the table line) to `file`, as
  // unionfind-view and load read it. Returns the reason when it cannot be written. O(N).
  std::optional<std::string> save(const std::string& file);
  // Writes the SVG picture of the forest, the last command's nodes marked, to `file`, and says
  // what it holds. Returns the reason when it cannot be written. O(N).
  std::optional<std::string> svg(const std::string& file);
  // The SVG picture that svg writes, written to `out`, its caption with the last command's
  // result; returns what it holds. O(N).
  drawing::PictureContents picture(std::ostream& out) const;
  // Takes back the last change to the table; false (and nothing said) when there is none. Its
  // marks show the links taken back as old links. The counters are not taken back, except
  // that undoing new or load brings back the whole previous structure. A unify, find or
  // connected taken back leaves compare's commands too; after new, load or random taken back,
  // compare starts from the forest brought back, with no commands. O(k log k) for a change of
  // k entries, O(N) for new, load, random and a change of N / 16 entries or more.
  bool undo();
  // The text drawing, the last command's marks shown, its lines within `columns`, written to
  // the lab's stream; it ends where it is once `stopped` says so. O(N).
  void draw(bool colour, int columns, std::function<bool()> stopped = {}) const;

 private:
  // A command as undo and a picture's caption name it: "unify 3 7", "load run.txt".
  struct Invocation {
    std::string_view name;
    std::array<int, 2> numbers{};  // its node or count arguments, numberCount of them
    int numberCount = 0;
    std::string file;  // its file argument, if it has one
    std::string text() const;
  };
  // The values of one node's entries before a change.
  struct Entry {
    int node;
    int parent;
    int size;
  };
  // A root whose rank a unify raised by one, under union by rank, and the change's number.
  // Kept apart from the entries, so that a change under the other rules takes no more room.
  struct RankRaise {
    std::size_t change;
    int root;
  };
  // The ranks that random's recount replaced, under union by rank, and the change's number.
  struct ReplacedRanks {
    std::size_t change;
    std::unique_ptr<int[]> ranks;
  };
  // One change to the table, as undo takes it back. Small and plain, as a session keeps one
  // for every change: the command's file and a replaced structure are kept in replaced_.
  // Entries and changes are numbered from the session's start, the dropped ones included.
  struct Change {
    std::string_view name;  // the command's, as Invocation has them
    std::array<int, 2> numbers;
    int numberCount;
    int groupCount;          // groupCount before it
    std::size_t firstEntry;  // its entries are numbered from firstEntry to the next change's
    std::size_t bytes;       // the memory it takes in the history, once it is closed
  };
  // The structure that new or load replaced, and load's file.
  struct Replaced {
    std::size_t change;  // the change's number
    UnionFind forest;
    std::string file;
  };

  // The record's recorder, which also notes each entry for undo before the structure changes
  // it.
  class Watcher : public drawing::Recorder {
   public:
    Watcher(Lab& lab, drawing::Record& record) : Recorder(record, &lab.forest_), lab_(lab) {}

   protected:
    void changing(int node) override { lab_.changing(node); }

   private:
    Lab& lab_;
  };

  // Starts a command that touches nodes, as Invocation names it (load sets the file after):
  // clears what the last one touched, and shows the walks it takes when `walksShown`.
  void begin(std::string_view name, std::array<int, 2> numbers, int numberCount, bool walksShown);
  // Opens a change of the table; note() then keeps an entry's values before it is changed,
  // opening the change if none is open. Every command notes all it changes before changing it,
  // and closes its change last.
  void openChange();
  void note(int node);
  // Told by the watcher of each entry that the structure is about to change: notes it, or, when
  // the command noted its entries before (notedAhead_), asks the interruption question as
  // often as noting would. O(1).
  void changing(int node);
  // Closes the change that the command opened, if it opened one.
  void closeOpenChange();
  // Starts a unify, find or connected, as begin does with its walks shown, and adds it to
  // compare's script. O(1) amortised.
  void beginScripted(const Operation& operation);
  // The same for a command of compare's script, its last: notes that it changed the table, if
  // it did, so that undo takes it off the script with its change.
  void closeScriptedChange();
  // Replaces the forest (new, load), keeping the old one for undo, and records it: every entry
  // marked, and those that differ. O(N).
  void replace(UnionFind forest);
  // Whether the last change replaced the forest; whether it raised a rank; whether it replaced
  // the ranks. O(1).
  bool lastChangeReplaced() const;
  bool lastChangeRaisedARank() const;
  bool lastChangeReplacedRanks() const;
  // Counts the open change's memory in the history, then drops the oldest changes before it
  // while the history is over its budget; keepWithinBudget() drops this one when it alone is
  // larger. O(the dropped changes).
  void closeChange();
  void dropOldestChange();
  // Takes back the last change, adding the entries whose parent it restores, with the parent
  // they named before, to `restored` (which has room for them) unless that is null, and
  // setting their nodes in `restoredNodes` (N long) unless that is null. O(the change).
  void takeBackLastChange(std::vector<drawing::OldLink>* restored,
                          std::vector<bool>* restoredNodes = nullptr);
  // Takes back the last change, not one that replaced the forest, and records the entries
  // whose parent it restores in record_.entries (which has room for them), in increasing node
  // order, each once with the parent it named before: as takeBackLastChange and sortByNode
  // would, without sorting, for a change of many entries. Throws std::bad_alloc before the
  // table changes. O(N + the change).
  void takeBackInNodeOrder();
  // The last command's result, for a picture's caption, made only for a picture as a script
  // may run a million commands: a unify's link, find's walk, connected's roots, size's count
  // and members' group; the record's note for the others. O(N).
  std::string resultNote() const;
  // Records the walk from a to its root, shown in the marks, for a command that finds a's root
  // without the structure's getGroup; returns the root. O(depth of a).
  int walk(int a);
  // Records what replacing the forest `before` by `after` changed: the entries that differ,
  // when the node count is the same. O(N).
  void recordReplacement(const UnionFind& before, const UnionFind& after);
  // Writes `plot` to `file` (svgOf at kPlotWidth) unless that is empty, keeps it as plotted(),
  // and says so after the table. Returns the reason when it cannot be written. O(the plot's
  // length).
  std::optional<std::string> writePlot(const std::string& file, Plot plot);
  // Says the table of `script` run from `start` under each pair of rules and, when `plotFile`
  // is not empty, writes its curves there under `title`. Returns the reason when the plot
  // cannot be written. O(12 runs of the script).
  std::optional<std::string> sayComparison(const UnionFind& start,
                                           std::span<const Operation> script,
                                           const std::string& plotFile, const std::string& title);
  // The forest as it now is becomes the one compare starts from, with no commands yet: kept
  // as a copy when `copied` (into made_'s tables when it has the shape), else known as N
  // single-node groups. O(N) when copied.
  void madeAnew(bool copied);
  // Whether made_ has the forest's shape: its node count, and ranks when the forest has them,
  // so that the forest's tables can be copied into made_'s without taking memory. O(1).
  bool madeHasTheShape() const;
  // Copies the forest's parents, sizes, ranks (when both have them) and group count into those
  // of `into`, which has its shape. O(N).
  void copyTablesInto(UnionFind& into) const;
  // Compare's script starts again, with no commands, from a forest of the lab's N nodes. O(1).
  void clearScript();
  // Marks every entry as changed, for a forest that replaced the last one. O(N).
  void markEveryEntry();
  // Marks the record's entries as changed, in increasing order, their old links shown when
  // `showOldLinks`. O(entries log entries).
  void markEntries(bool showOldLinks);
  // Ends a command of compare's script whose finds repointed the first `repointed` of the
  // record's entries (none under the walk): says so (sayRepointed) and closes its change as
  // closeScriptedChange does. O(entries log entries + the walks).
  void finishScripted(std::size_t repointed);
  // Marks the first `repointed` entries (one or more) with their old links, fits the walks
  // shown to the table as it now is and appends "; repointed 5 from 7 to 9, ..." to the result
  // line. O(entries log entries + the walks).
  void sayRepointed(std::size_t repointed);
  // Says the rules in force, after `lead`. O(1).
  void sayRules(std::string_view lead);

  // How many entries a long command notes between two questions whether it is interrupted.
  static constexpr std::size_t kEntriesBetweenChecks = std::size_t{1} << 16;
  // Undo takes back a change of at least N / kNodesPerEntryInNodeOrder entries in node order
  // (takeBackInNodeOrder), a pass over the nodes costing less than sorting its entries.
  static constexpr std::size_t kNodesPerEntryInNodeOrder = 16;
  // Whether the interruption question says to stop; false when there is none. O(1).
  bool askedToStop() const;
  // Throws Interrupted when the interruption question says so. O(1).
  void stopIfInterrupted() const;

  std::ostream& out_;
  std::function<bool()> interrupted_;
  drawing::Record record_;  // what the last command that touched nodes did
  Watcher watcher_;         // the forest's observer, filling record_
  UnionFind forest_;
  // Undo's history. Deques, so that it grows without being copied to a larger place and
  // drops its oldest changes at the front.
  std::deque<Entry> entries_;
  std::deque<Change> changes_;
  std::deque<Replaced> replaced_;
  std::deque<RankRaise> rankRaises_;
  std::deque<ReplacedRanks> replacedRanks_;
  std::size_t droppedEntries_ = 0;  // entries_[i] is entry number droppedEntries_ + i
  std::size_t droppedChanges_ = 0;  // changes_[i] is change number droppedChanges_ + i
  std::size_t historyBytes_ = 0;
  std::size_t undoBudget_;
  std::size_t version_ = 0;
  bool changeOpen_ = false;  // the running command has opened a change
  bool notedAhead_ = false;  // the running command noted its entries before changing any
  // The rules chosen in the session, by their enum's value, the defaults from the start.
  std::array<bool, 4> findRulesUsed_{true, false, false, false};
  std::array<bool, 3> unionRulesUsed_{true, false, false};
  // What compare runs again: the forest as it was last made (none when it was made of
  // madeNodes_ single-node groups, at the start or by new), and the commands since, less those
  // that undo took back. The places in script_ of the commands that changed the table and are
  // not taken back, in order, and of those taken back, in the order undo took them: kept apart
  // rather than erased, so that an undo costs no more for the commands after its own. The
  // script and its changes in deques, which grow without being copied to a larger place: a
  // script of a million commands would otherwise touch twice its memory as it grows.
  std::optional<UnionFind> made_;
  int madeNodes_;
  std::deque<Operation> script_;
  std::deque<std::size_t> scriptChanges_;
  std::vector<std::size_t> takenBack_;
  unsigned seed_ = 1;  // the last seed given, or srand's own first one
  std::string said_;
  std::optional<Plot> plotted_;
  Invocation lastTouching_;  // the last command that touched nodes
};

}  // namespace unionfind::lab
