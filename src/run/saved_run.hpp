#pragma once
// A saved run: what unionfind wrote, kept in a file, as unionfind-view and the lab's load read
// it and the lab's save writes it.
//
//   std::optional<SavedRun> run = readSavedRun("run.txt", nullptr, fault);
//   // run->transcript.parents is a checked forest, run->depth its nodes' depths

#include <functional>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <unionfind/union_find.hpp>
#include <vector>

#include "run/transcript.hpp"

namespace unionfind::run {

// What a saved run that reads and checks well holds.
struct SavedRun {
  Transcript transcript;   // its table is a forest
  std::vector<int> depth;  // depth[x] = the parent steps from x to its root
};

// Why a run could not be had: the file could not be opened or read, it has no table line, or
// its table is not a forest.
struct RunFault {
  enum class Kind { kUnreadable, kNoTable, kBadTable };
  Kind kind;
  std::string message;  // for kUnreadable "cannot open F: ..." or "cannot read F: ..."; for
                        // kBadTable what is wrong, naming the entry; empty for kNoTable
};

// The heading of a table line, as a message about a run without one names it.
inline constexpr std::string_view kNoTableLine =
    "no table line (\"printParents(node#:parent#): ...\")";

// Reads the run in `file` and checks its table; when `standardInput` is given, "-" names it
// ("standard input" in messages). Returns the run, or none after setting `fault`: also for
// text that no run can be (a NUL byte, more than the largest table line takes), and when
// `interrupted`, asked as the file is read, says to stop. O(the file's length).
std::optional<SavedRun> readSavedRun(const std::string& file, std::streambuf* standardInput,
                                     RunFault& fault,
                                     const std::function<bool()>& interrupted = {});

// Writes `forest` as a saved run: the creation line and the table line, as unionfind writes
// them. O(N).
void writeSavedRun(std::ostream& out, const UnionFind& forest);

}  // namespace unionfind::run
