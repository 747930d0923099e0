#include "lab/lab.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <sstream>
#include <utility>

#include "common/counted.hpp"
#include "common/decimal.hpp"
#include "common/random_links.hpp"
#include "common/rule_names.hpp"
#include "common/whole_file.hpp"
#include "drawing/drawing.hpp"
#include "drawing/marks.hpp"
#include "lab/drawings.hpp"
#include "run/forest_check.hpp"
#include "run/saved_run.hpp"

namespace unionfind::lab {

using common::counted;

namespace {

// A count and its noun: "1 node", "4 nodes".
struct Count {
  long long count;
  std::string_view one;
  std::string_view many;
};

// A result line, built in a string that is kept from command to command: text, characters and
// numbers in plain decimal. The lab says a line for every command, so the pieces are gathered in
// a buffer of the line's own and go into the string in one append when it fills and at the end;
// append() takes a whole line's pieces after one check for room.
class Line {
 public:
  // Starts the line afresh in `text`.
  explicit Line(std::string& text) : text_(text) {
    text_.clear();
    if (text_.capacity() < kRoom) {  // once: the string keeps its room from line to line
      text_.reserve(kRoom);
    }
  }
  Line(const Line&) = delete;
  Line& operator=(const Line&) = delete;
  // The string always has room for a full buffer more, so this last append cannot fail.
  ~Line() { text_.append(buffer_.data(), used_); }

  Line& operator<<(std::string_view part) {
    if (part.size() > kRoom - used_) {
      flush();
      if (part.size() > kRoom) {
        text_ += part;
        text_.reserve(text_.size() + kRoom);
        return *this;
      }
    }
    std::copy(part.begin(), part.end(), buffer_.begin() + used_);
    used_ += part.size();
    return *this;
  }
  // A literal, its length known here, so that it is copied without a call.
  template <std::size_t Size>
  Line& operator<<(const char (&literal)[Size]) {
    return *this << std::string_view(literal, Size - 1);
  }
  Line& operator<<(char c) {
    if (used_ == kRoom) {
      flush();
    }
    buffer_[used_++] = c;
    return *this;
  }
  Line& operator<<(long long number) {
    if (kRoom - used_ < common::kLongestDecimal) {
      flush();
    }
    used_ = static_cast<std::size_t>(common::writeDecimal(buffer_.data() + used_, number) -
                                     buffer_.data());
    return *this;
  }
  Line& operator<<(int number) { return *this << static_cast<long long>(number); }
  // A count and its noun, as common::counted writes them.
  Line& operator<<(const Count& count) {
    return *this << count.count << ' ' << (count.count == 1 ? count.one : count.many);
  }

  // Appends the parts in order, as a chain of << would, after one check for room when they fit
  // in what is left of the buffer. Parts are literals, characters, ints and Counts. O(parts).
  template <typename... Parts>
  Line& append(const Parts&... parts) {
    if ((longest(parts) + ...) > kRoom - used_) {
      return (*this << ... << parts);
    }
    char* at = buffer_.data() + used_;
    ((at = put(at, parts)), ...);
    used_ = static_cast<std::size_t>(at - buffer_.data());
    return *this;
  }

 private:
  // Room for the longest line that append() takes at once, unify's, with every number at its
  // longest.
  static constexpr std::size_t kRoom = 256;

  // The most room a part takes, and its writing at `at`, where it has that room, which returns
  // the end of what was written.
  template <std::size_t Size>
  static constexpr std::size_t longest(const char (&/*literal*/)[Size]) {
    return Size - 1;
  }
  static constexpr std::size_t longest(char /*c*/) { return 1; }
  static constexpr std::size_t longest(int /*number*/) { return common::kLongestDecimal; }
  static std::size_t longest(const Count& count) {
    return common::kLongestDecimal + 1 + std::max(count.one.size(), count.many.size());
  }
  template <std::size_t Size>
  static char* put(char* at, const char (&literal)[Size]) {
    return std::copy_n(literal, Size - 1, at);
  }
  static char* put(char* at, char c) {
    *at = c;
    return at + 1;
  }
  static char* put(char* at, int number) { return common::writeDecimal(at, number); }
  static char* put(char* at, const Count& count) {
    at = common::writeDecimal(at, count.count);
    *at++ = ' ';
    const std::string_view noun = count.count == 1 ? count.one : count.many;
    std::memcpy(at, noun.data(), noun.size());
    return at + noun.size();
  }

  // Moves the buffer into the string, keeping room there for the next one.
  void flush() {
    text_.append(buffer_.data(), used_);
    used_ = 0;
    text_.reserve(text_.size() + kRoom);
  }

  std::string& text_;
  std::array<char, kRoom> buffer_;
  std::size_t used_ = 0;
};

}  // namespace

std::string Lab::Invocation::text() const {
  std::string named(name);
  for (int i = 0; i < numberCount; ++i) {
    named += ' ' + std::to_string(numbers[static_cast<std::size_t>(i)]);
  }
  return file.empty() ? named : named + ' ' + file;
}

Lab::Lab(int n, std::ostream& out, std::size_t undoBudget)
    : out_(out),
      watcher_(*this, record_),
      forest_(n, false, out),
      undoBudget_(undoBudget),
      madeNodes_(n) {
  forest_.observer = &watcher_;
}

void Lab::begin(std::string_view name, std::array<int, 2> numbers, int numberCount,
                bool walksShown) {
  record_.clear();  // in place, so that a long script's commands reuse the room
  record_.walksShown = walksShown;
  record_.findRule = forest_.findRule();
  record_.unionRule = forest_.unionRule();
  lastTouching_.name = name;
  lastTouching_.numbers = numbers;
  lastTouching_.numberCount = numberCount;
  lastTouching_.file.clear();
}

void Lab::openChange() {
  changes_.push_back({lastTouching_.name, lastTouching_.numbers, lastTouching_.numberCount,
                      forest_.groupCount, droppedEntries_ + entries_.size(), 0});
  changeOpen_ = true;
  ++version_;
}

bool Lab::askedToStop() const {
  return interrupted_ && interrupted_();
}

void Lab::stopIfInterrupted() const {
  if (askedToStop()) {
    throw Interrupted{};
  }
}

void Lab::note(int node) {
  if (!changeOpen_) {
    openChange();
  }
  if (entries_.size() % kEntriesBetweenChecks == 0) {
    stopIfInterrupted();  // before the entry is changed, so taking back restores all changed
  }
  entries_.push_back({node, forest_.parents[node], forest_.groupSize[node]});
}

void Lab::changing(int node) {
  if (!notedAhead_) {
    note(node);
  } else if (record_.entries.size() % kEntriesBetweenChecks == 0) {
    stopIfInterrupted();
  }
}

void Lab::closeOpenChange() {
  if (changeOpen_) {
    closeChange();
  }
}

void Lab::beginScripted(const Operation& operation) {
  static constexpr std::array<std::string_view, 3> kNames = {"unify", "find", "connected"};
  const bool twoNodes = operation.kind != Operation::Kind::find;
  begin(kNames[static_cast<std::size_t>(operation.kind)], {operation.a, operation.b},
        twoNodes ? 2 : 1, true);
  script_.push_back(operation);
}

void Lab::closeScriptedChange() {
  if (changeOpen_) {
    scriptChanges_.push_back(script_.size() - 1);
    closeChange();
  }
}

void Lab::replace(UnionFind forest) {
  forest.setRules(forest_.findRule(), forest_.unionRule());
  openChange();
  replaced_.push_back(
      {droppedChanges_ + changes_.size() - 1, std::move(forest_), lastTouching_.file});
  forest_ = std::move(forest);
  forest_.observer = &watcher_;
  recordReplacement(replaced_.back().forest, forest_);
  markEveryEntry();
}

bool Lab::lastChangeReplaced() const {
  return !replaced_.empty() && replaced_.back().change == droppedChanges_ + changes_.size() - 1;
}

bool Lab::lastChangeRaisedARank() const {
  return !rankRaises_.empty() && rankRaises_.back().change == droppedChanges_ + changes_.size() - 1;
}

bool Lab::lastChangeReplacedRanks() const {
  return !replacedRanks_.empty() &&
         replacedRanks_.back().change == droppedChanges_ + changes_.size() - 1;
}

void Lab::closeChange() {
  changeOpen_ = false;
  Change& change = changes_.back();
  change.bytes =
      sizeof(Change) + (droppedEntries_ + entries_.size() - change.firstEntry) * sizeof(Entry);
  if (lastChangeReplaced()) {
    const Replaced& replaced = replaced_.back();
    change.bytes += sizeof(Replaced) + replaced.file.size() +
                    2 * sizeof(int) * static_cast<std::size_t>(replaced.forest.N);
  }
  if (lastChangeRaisedARank()) {
    change.bytes += sizeof(RankRaise);
  }
  if (lastChangeReplacedRanks()) {
    change.bytes += sizeof(ReplacedRanks) + sizeof(int) * static_cast<std::size_t>(forest_.N);
  }
  historyBytes_ += change.bytes;
  while (historyBytes_ > undoBudget_ && changes_.size() > 1) {  // this one kept for now
    dropOldestChange();
  }
}

void Lab::keepWithinBudget() {
  while (historyBytes_ > undoBudget_ && !changes_.empty()) {
    dropOldestChange();
  }
}

bool Lab::dropOldestHalf() {
  if (changes_.empty()) {
    return false;
  }
  for (std::size_t drops = (changes_.size() + 1) / 2; drops > 0; --drops) {
    dropOldestChange();
  }
  return true;
}

void Lab::dropOldestChange() {
  const Change& oldest = changes_.front();
  const std::size_t end =
      changes_.size() > 1 ? changes_[1].firstEntry : droppedEntries_ + entries_.size();
  entries_.erase(entries_.begin(),
                 entries_.begin() + static_cast<std::ptrdiff_t>(end - droppedEntries_));
  droppedEntries_ = end;
  if (!replaced_.empty() && replaced_.front().change == droppedChanges_) {
    replaced_.pop_front();
  }
  if (!rankRaises_.empty() && rankRaises_.front().change == droppedChanges_) {
    rankRaises_.pop_front();
  }
  if (!replacedRanks_.empty() && replacedRanks_.front().change == droppedChanges_) {
    replacedRanks_.pop_front();
  }
  historyBytes_ -= oldest.bytes;
  changes_.pop_front();
  ++droppedChanges_;
}

void Lab::takeBackLastChange(std::vector<drawing::OldLink>* restored,
                             std::vector<bool>* restoredNodes) {
  const Change& change = changes_.back();
  if (lastChangeReplaced()) {
    const FindRule findRule = forest_.findRule();
    const UnionRule unionRule = forest_.unionRule();
    forest_ = std::move(replaced_.back().forest);
    forest_.observer = &watcher_;
    forest_.setRules(findRule, unionRule);
    replaced_.pop_back();
  } else {
    const std::size_t first = change.firstEntry - droppedEntries_;
    const auto firstEntry = entries_.begin() + static_cast<std::ptrdiff_t>(first);
    for (auto at = entries_.end(); at != firstEntry;) {
      const Entry& entry = *--at;
      if (forest_.parents[entry.node] != entry.parent) {
        if (restored != nullptr) {
          restored->push_back({entry.node, forest_.parents[entry.node]});  // within its room
        }
        if (restoredNodes != nullptr) {
          (*restoredNodes)[static_cast<std::size_t>(entry.node)] = true;
        }
      }
      forest_.parents[entry.node] = entry.parent;
      forest_.groupSize[entry.node] = entry.size;
    }
    entries_.resize(first);
    forest_.groupCount = change.groupCount;
    if (lastChangeRaisedARank()) {
      if (forest_.groupRank != nullptr) {
        --forest_.groupRank[rankRaises_.back().root];
      }
      rankRaises_.pop_back();
    }
    if (lastChangeReplacedRanks()) {
      if (forest_.groupRank != nullptr) {  // still under union by rank
        forest_.groupRank = std::move(replacedRanks_.back().ranks);
      }
      replacedRanks_.pop_back();
    }
  }
  historyBytes_ -= change.bytes;
  changes_.pop_back();
}

void Lab::takeBackInNodeOrder() {
  const auto first =
      entries_.begin() + static_cast<std::ptrdiff_t>(changes_.back().firstEntry - droppedEntries_);
  // A log in increasing node order, as random notes its entries, gives them in order at once:
  // each node with the parent it names now, before the change is taken back.
  int previous = -1;
  bool increasing = true;
  for (auto entry = first; entry != entries_.end() && increasing; ++entry) {
    increasing = entry->node > previous;
    previous = entry->node;
    if (increasing) {
      record_.entries.push_back({entry->node, forest_.parents[entry->node]});  // within its room
    }
  }
  if (increasing) {
    takeBackLastChange(nullptr);
    // Each node noted once: its parent is restored when it differs from the one it named.
    std::erase_if(record_.entries, [this](const drawing::OldLink& entry) {
      return forest_.parents[entry.node] == entry.parent;
    });
    return;
  }
  record_.entries.clear();
  std::vector<bool> marked(static_cast<std::size_t>(forest_.N));
  for (auto entry = first; entry != entries_.end(); ++entry) {
    marked[static_cast<std::size_t>(entry->node)] = true;
  }
  // Each noted node with the parent it names now: the parent that its last entry to change it
  // gave it, which sortByNode would keep.
  for (int x = 0; x < forest_.N; ++x) {
    if (marked[static_cast<std::size_t>(x)]) {
      record_.entries.push_back({x, forest_.parents[x]});  // within its room
    }
  }
  std::fill(marked.begin(), marked.end(), false);
  takeBackLastChange(nullptr, &marked);
  // Noted but left as it was: no parent restored.
  std::erase_if(record_.entries, [&marked](const drawing::OldLink& entry) {
    return !marked[static_cast<std::size_t>(entry.node)];
  });
}

void Lab::abandon(std::size_t version) {
  if (version_ != version && !changes_.empty()) {
    takeBackLastChange(nullptr);
  }
  version_ = version;
  changeOpen_ = false;
  notedAhead_ = false;
  record_.clear();
  said_.clear();
}

int Lab::walk(int a) {
  const int* parent = forest_.parents.get();
  int x = a;
  long long steps = 0;
  for (; parent[x] != x; x = parent[x]) {
    record_.path.push_back(x);
    ++steps;
  }
  record_.path.push_back(x);
  record_.addWalk(a, steps);
  return x;
}

void Lab::markEveryEntry() {
  record_.marks.changed.resize(static_cast<std::size_t>(forest_.N));
  std::iota(record_.marks.changed.begin(), record_.marks.changed.end(), 0);
}

void Lab::markEntries(bool showOldLinks) {
  drawing::Marks& marks = record_.marks;
  marks.oldLinks.assign(record_.entries.begin(), record_.entries.end());
  drawing::sortByNode(marks.oldLinks);
  for (const drawing::OldLink& old : marks.oldLinks) {
    marks.changed.push_back(old.node);
  }
  if (!showOldLinks) {
    marks.oldLinks.clear();
  }
}

void Lab::recordReplacement(const UnionFind& before, const UnionFind& after) {
  record_.newForest = before.N != after.N;
  if (!record_.newForest) {
    for (int x = 0; x < after.N; ++x) {
      if (before.parents[x] != after.parents[x]) {
        record_.entries.push_back({x, before.parents[x]});
      }
    }
  }
}

void Lab::unify(int a, int b) {
  beginScripted({Operation::Kind::unify, a, b});
  const int root = forest_.unify(a, b);
  const std::optional<drawing::NewLink>& link = record_.marks.newLink;
  if (!link) {
    Line(said_).append(a, " and ", b, " are already in one group (root ", root, ")\n");
    finishScripted(record_.entries.size());  // repointed by the finds, if their rule repoints
    return;
  }
  Line(said_).append("root ", link->child, " (", Count{link->childSize, "node", "nodes"},
                     ") goes under root ", link->parent, " (",
                     Count{link->parentSize, "node", "nodes"}, "); ",
                     Count{forest_.groupCount, "group", "groups"}, '\n');
  // A tie under union by rank raised the rank of a's root, the new parent.
  const drawing::Comparison& compared = *record_.comparison;
  if (record_.unionRule == UnionRule::rank && compared.rankA == compared.rankB) {
    rankRaises_.push_back({droppedChanges_ + changes_.size() - 1, link->parent});
  }
  // The link is the last entry; the finds' come before it.
  finishScripted(record_.entries.size() - 1);
}

void Lab::find(int a) {
  beginScripted({Operation::Kind::find, a});
  forest_.getGroup(a);
  said_.clear();
  drawing::appendWalkLine(said_, record_.walkPath(0));
  said_ += '\n';
  finishScripted(record_.entries.size());
}

void Lab::finishScripted(std::size_t repointed) {
  if (repointed > 0) {
    sayRepointed(repointed);
  }
  closeScriptedChange();
}

void Lab::sayRepointed(std::size_t repointed) {
  const std::span<const drawing::OldLink> entries(record_.entries.data(), repointed);
  drawing::Marks& marks = record_.marks;
  marks.oldLinks.assign(entries.begin(), entries.end());
  drawing::sortByNode(marks.oldLinks);
  for (const drawing::OldLink& old : marks.oldLinks) {
    marks.changed.push_back(old.node);
  }
  // Each walk shown, as far as its root, along the links as they now are.
  for (std::size_t i = 0; i < marks.walks.size(); ++i) {
    const int root = record_.walkPath(i).back();
    long long steps = 0;
    for (int x = marks.walks[i].from; x != root; x = forest_.parents[x]) {
      ++steps;
    }
    marks.walks[i].steps = steps;
  }
  // Each entry with the parent it was given: the old parent of its next change, or the one it
  // has now.
  said_.pop_back();  // the line end, written again after the entries
  said_ += "; repointed ";
  constexpr std::size_t kMostNamed = 8;
  for (std::size_t i = 0; i < entries.size() && i < kMostNamed; ++i) {
    const int node = entries[i].node;
    int now = forest_.parents[node];
    for (std::size_t j = i + 1; j < entries.size(); ++j) {
      if (entries[j].node == node) {
        now = entries[j].parent;
        break;
      }
    }
    said_ += (i == 0 ? "" : ", ") + std::to_string(node) + " from " +
             std::to_string(entries[i].parent) + " to " + std::to_string(now);
  }
  if (entries.size() > kMostNamed) {
    said_ += " and " + std::to_string(entries.size() - kMostNamed) + " more";
  }
  said_ += '\n';
}

void Lab::connected(int a, int b) {
  beginScripted({Operation::Kind::connected, a, b});
  const bool joined = forest_.isConnected(a, b);
  const int rootA = record_.walkPath(0).back();
  const int rootB = record_.walkPath(1).back();
  {
    Line line(said_);
    if (joined) {
      line.append("connected (root ", rootA, ")\n");
    } else {
      line.append("not connected (roots ", rootA, " and ", rootB, ")\n");
    }
  }
  finishScripted(record_.entries.size());
}

void Lab::compress(int a) {
  begin("compress", {a, 0}, 1, false);
  // The root as the structure's plain walk finds it for doCompress, its steps counted, so that
  // doCompress alone repoints. The marks name the entries repointed and their old links, in
  // the table after the change, so no walk.
  const FindRule findRule = forest_.findRule();
  forest_.setRules(FindRule::walk, forest_.unionRule());
  const int root = forest_.getGroup(a);
  forest_.setRules(findRule, forest_.unionRule());
  forest_.doCompress(a, root);
  Line line(said_);
  if (record_.entries.empty()) {
    line << "nothing to repoint: every node on the walk points at root " << root << '\n';
    return;
  }
  line << "repointed";
  for (const drawing::OldLink& old : record_.entries) {  // in the walk's order
    line << ' ' << old.node;
  }
  line << " at root " << root << '\n';
  markEntries(true);
  record_.marks.note = "repointed " +
                       counted(static_cast<long long>(record_.entries.size()), "entry", "entries") +
                       " at root " + std::to_string(root);
  closeChange();
}

void Lab::compressAll() {
  begin("compress all", {}, 0, false);
  // compressAll repoints the entries whose parent is not a root, each once, in the order of its
  // walks, which jumps all over the table. They are noted first, in node order with their old
  // parents: a Ctrl-C and undo then take them back in one pass along the table, and the marks
  // need no sort.
  const int* parent = forest_.parents.get();
  for (int x = 0; x < forest_.N; ++x) {
    if (x % static_cast<int>(kEntriesBetweenChecks) == 0) {
      stopIfInterrupted();
    }
    if (parent[parent[x]] != parent[x]) {
      note(x);
    }
  }
  notedAhead_ = true;
  forest_.compressAll();
  notedAhead_ = false;
  if (changeOpen_) {
    drawing::Marks& marks = record_.marks;
    const auto first = entries_.begin() +
                       static_cast<std::ptrdiff_t>(changes_.back().firstEntry - droppedEntries_);
    marks.changed.reserve(record_.entries.size());
    marks.oldLinks.reserve(record_.entries.size());
    for (auto entry = first; entry != entries_.end(); ++entry) {
      marks.changed.push_back(entry->node);
      marks.oldLinks.push_back({entry->node, entry->parent});
    }
  }
  const auto changed = static_cast<long long>(record_.entries.size());
  record_.marks.note = "repointed " + counted(changed, "entry", "entries") + " at their roots";
  Line(said_) << (changed == 0 ? std::string("no entry") : counted(changed, "entry", "entries"))
              << " changed\n";
  closeOpenChange();
}

void Lab::size(int a) {
  begin("size", {a, 0}, 1, true);
  const int root = walk(a);
  Line(said_) << "the group of " << a << " has " << Count{forest_.groupSize[root], "node", "nodes"}
              << '\n';
}

void Lab::members(int a) {
  begin("members", {a, 0}, 1, true);
  walk(a);
  const UnionFind::Group group = forest_.groupOf(a);
  Line line(said_);
  line << "root " << group.root << ':';
  for (int x : group.members) {
    line << ' ' << x;
  }
  line << '\n';
}

void Lab::groups() {
  // A listing changes nothing: stopped, it ends where it is, as draw does.
  forest_.printGroups([this] { return askedToStop(); });
}

void Lab::parents() {
  forest_.printParents();
}

void Lab::count() {
  Line(said_) << "countGroups() " << forest_.countGroups() << ", groupCount " << forest_.groupCount
              << '\n';
}

void Lab::stats() {
  const run::DepthSummary forest =
      run::summarize(run::checkForest(forest_.parents.get(), forest_.N).depth);
  Line(said_) << "getParentCount " << static_cast<long long>(forest_.getParentCount)
              << ", compareCount " << static_cast<long long>(forest_.compareCount)
              << "; the tallest tree has height " << forest.tallest << "; mean depth "
              << forest.meanDepth;
  // The rules, when the session chose any but the defaults: "; rules used: union size and
  // rank, find walk, halve and split".
  const auto count = [](const auto& used) { return std::count(used.begin(), used.end(), true); };
  if (count(findRulesUsed_) + count(unionRulesUsed_) > 2) {
    const auto list = [this](const auto& rules, const auto& used) {
      const long long total = std::count(used.begin(), used.end(), true);
      long long listed = 0;
      for (auto rule : rules) {
        if (used[static_cast<std::size_t>(rule)]) {
          ++listed;
          said_ += listed == 1 ? "" : listed == total ? " and " : ", ";
          said_ += common::ruleName(rule);
        }
      }
    };
    said_ += "; rules used: union ";
    list(common::kUnionRules, unionRulesUsed_);
    said_ += ", find ";
    list(common::kFindRules, findRulesUsed_);
  }
  said_ += '\n';
}

void Lab::madeAnew(bool copied) {
  if (copied && madeHasTheShape()) {
    copyTablesInto(*made_);
  } else {
    made_.reset();
    if (copied) {
      made_.emplace(forest_);
    }
  }
  clearScript();
}

bool Lab::madeHasTheShape() const {
  return made_ && made_->N == forest_.N &&
         (made_->groupRank != nullptr) == (forest_.groupRank != nullptr);
}

void Lab::copyTablesInto(UnionFind& into) const {
  std::copy_n(forest_.parents.get(), forest_.N, into.parents.get());
  std::copy_n(forest_.groupSize.get(), forest_.N, into.groupSize.get());
  if (forest_.groupRank != nullptr && into.groupRank != nullptr) {
    std::copy_n(forest_.groupRank.get(), forest_.N, into.groupRank.get());
  }
  into.groupCount = forest_.groupCount;
}

void Lab::clearScript() {
  madeNodes_ = forest_.N;
  script_.clear();
  scriptChanges_.clear();
  takenBack_.clear();
}

std::optional<std::string> Lab::writePlot(const std::string& file, Plot plot) {
  if (file.empty()) {
    return std::nullopt;
  }
  if (std::optional<std::string> fault =
          common::writeWholeFile(file, [&](std::ostream& drawn) { drawn << svgOf(plot); })) {
    return fault;
  }
  plotted_ = std::move(plot);
  said_ += "plotted to " + file + '\n';
  return std::nullopt;
}

std::optional<std::string> Lab::compare(const std::string& plotFile) {
  const UnionFind start = made_ ? *made_ : UnionFind(madeNodes_, UnionFind::quiet, out_);
  // The script in one piece, less the commands that undo took back.
  std::vector<Operation> script;
  std::vector<std::size_t> dropped = takenBack_;
  std::sort(dropped.begin(), dropped.end());
  script.reserve(script_.size() - dropped.size());
  std::size_t next = 0;
  for (std::size_t i = 0; i < script_.size(); ++i) {
    if (next < dropped.size() && dropped[next] == i) {
      ++next;
    } else {
      script.push_back(script_[i]);
    }
  }
  return sayComparison(start, script, plotFile,
                       "Parent steps of the session's " + std::to_string(script.size()) +
                           " commands under each pair of rules");
}

std::optional<std::string> Lab::compareRandom(std::int64_t count, const std::string& plotFile) {
  const UnionFind fresh(forest_.N, UnionFind::quiet, out_);
  const std::vector<Operation> script =
      forest_.N > 0 ? randomScript(forest_.N, count, seed_) : std::vector<Operation>{};
  return sayComparison(fresh, script, plotFile,
                       "Parent steps of " + std::to_string(count) + " random operations on " +
                           std::to_string(forest_.N) + " nodes");
}

std::optional<std::string> Lab::sayComparison(const UnionFind& start,
                                              std::span<const Operation> script,
                                              const std::string& plotFile,
                                              const std::string& title) {
  const std::vector<PairOutcome> rows = compareRules(start, script);
  said_ = tableOf(rows);
  return plotFile.empty() ? std::nullopt : writePlot(plotFile, curvesPlot(rows, title));
}

std::optional<std::string> Lab::compareSizes(const std::string& plotFile) {
  said_ = sizesTable(seed_);
  return plotFile.empty() ? std::nullopt : writePlot(plotFile, sizesPlot(seed_));
}

void Lab::rules() {
  sayRules("rules: ");
}

void Lab::chooseFindRule(FindRule rule) {
  forest_.setRules(rule, forest_.unionRule());
  findRulesUsed_[static_cast<std::size_t>(rule)] = true;
  sayRules("rules now: ");
}

void Lab::chooseUnionRule(UnionRule rule) {
  forest_.setRules(forest_.findRule(), rule);
  unionRulesUsed_[static_cast<std::size_t>(rule)] = true;
  sayRules("rules now: ");
}

void Lab::sayRules(std::string_view lead) {
  said_ = lead;
  said_ += "union ";
  said_ += common::ruleName(forest_.unionRule());
  said_ += ", find ";
  said_ += common::ruleName(forest_.findRule());
  said_ += '\n';
}

void Lab::random() {
  begin("random", {}, 0, false);
  openChange();
  // Every entry noted, in node order: the notes keep the parents before, for the record too.
  const std::size_t firstNote = changes_.back().firstEntry - droppedEntries_;
  for (int x = 0; x < forest_.N; ++x) {
    note(x);
  }
  constexpr int kStretch = static_cast<int>(kEntriesBetweenChecks);
  for (int first = 0; first < forest_.N;) {  // a stretch at a time, asking between them
    const int end = forest_.N - first > kStretch ? first + kStretch : forest_.N;
    stopIfInterrupted();
    common::linkAtRandom(forest_.parents.get(), forest_.N, first, end);
    first = end;
  }
  if (forest_.groupRank != nullptr) {  // under union by rank: the ranks the recount replaces
    std::unique_ptr<int[]> ranks(new int[static_cast<std::size_t>(forest_.N)]);
    std::copy_n(forest_.groupRank.get(), forest_.N, ranks.get());
    replacedRanks_.push_back({droppedChanges_ + changes_.size() - 1, std::move(ranks)});
  }
  if (!forest_.recountGroups([this] { return askedToStop(); })) {
    throw Interrupted{};
  }
  for (int x = 0; x < forest_.N; ++x) {
    if (x % kStretch == 0) {  // a stretch at a time, as above
      stopIfInterrupted();
    }
    const int before = entries_[firstNote + static_cast<std::size_t>(x)].parent;
    if (forest_.parents[x] != before) {
      record_.entries.push_back({x, before});
      record_.marks.changed.push_back(x);  // in node order, as markEntries would sort them
    }
  }
  stopIfInterrupted();
  record_.marks.note = "linked at random: " +
                       counted(static_cast<long long>(record_.entries.size()), "entry", "entries") +
                       " changed";
  Line(said_) << "linked at random; " << Count{forest_.groupCount, "group", "groups"} << '\n';
  closeChange();
  madeAnew(true);
}

void Lab::seed(unsigned value) {
  std::srand(value);
  seed_ = value;
  Line(said_) << "seeded with " << static_cast<long long>(value) << '\n';
}

void Lab::clearSaid() {
  said_.clear();
}

void Lab::newForest(int n) {
  // The structure's own creation line, said as the command's result.
  std::ostringstream creation;
  UnionFind fresh(n, false, creation);
  fresh.out = &out_;
  begin("new", {n, 0}, 1, false);
  replace(std::move(fresh));
  record_.marks.note = "a new forest: every entry is new";
  said_ = creation.str();
  closeChange();
  madeAnew(false);
}

std::optional<std::string> Lab::load(const std::string& file) {
  run::RunFault fault;
  const std::optional<run::SavedRun> loaded = run::readSavedRun(file, nullptr, fault, interrupted_);
  if (!loaded) {
    stopIfInterrupted();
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
  // Under the rules in force before the recount, so that it counts the ranks too, where a
  // Ctrl-C stops it.
  taken.setRules(forest_.findRule(), forest_.unionRule());
  std::copy(table.begin(), table.end(), taken.parents.get());
  if (!taken.recountGroups([this] { return askedToStop(); })) {
    throw Interrupted{};
  }
  begin("load", {}, 0, false);
  lastTouching_.file = file;
  replace(std::move(taken));
  record_.marks.note = "loaded: every entry is new";
  Line(said_) << "loaded " << Count{n, "node", "nodes"} << " in "
              << Count{forest_.groupCount, "group", "groups"} << " from " << file << '\n';
  closeChange();
  madeAnew(true);
  return std::nullopt;
}

std::optional<std::string> Lab::save(const std::string& file) {
  if (std::optional<std::string> fault = common::writeWholeFile(
          file, [&](std::ostream& saved) { run::writeSavedRun(saved, forest_); }, interrupted_)) {
    return fault;
  }
  Line(said_) << "saved " << Count{forest_.N, "node", "nodes"} << " to " << file << '\n';
  return std::nullopt;
}

std::string Lab::resultNote() const {
  const std::string_view name = lastTouching_.name;
  const int a = lastTouching_.numbers[0];
  const int b = lastTouching_.numbers[1];
  const std::size_t walks = record_.walks.size();  // none after a command abandoned
  if (name == "unify") {
    return record_.marks.newLink ? drawing::linkNote(a, b, *record_.marks.newLink)
                                 : std::to_string(a) + " and " + std::to_string(b) +
                                       " are already in one group (root " +
                                       std::to_string(forest_.rootOf(a)) + "): no link";
  }
  if (name == "find" && walks == 1) {
    return drawing::walkLine(record_.walkPath(0));
  }
  if (name == "connected" && walks == 2) {
    const int rootA = record_.walkPath(0).back();
    const int rootB = record_.walkPath(1).back();
    return rootA == rootB ? "connected (root " + std::to_string(rootA) + ")"
                          : "not connected (roots " + std::to_string(rootA) + " and " +
                                std::to_string(rootB) + ")";
  }
  if (name == "size" && walks == 1) {
    return "the group of " + std::to_string(a) + " has " +
           counted(forest_.groupSize[record_.walkPath(0).back()], "node", "nodes");
  }
  if (name == "members" && walks == 1) {
    // A caption is one line: a large group's members are counted past the first ones.
    constexpr std::size_t kMostNamedMembers = 20;
    const UnionFind::Group group = forest_.groupOf(a);
    std::string note = "root " + std::to_string(group.root) + ":";
    for (std::size_t i = 0; i < group.members.size() && i < kMostNamedMembers; ++i) {
      note += ' ' + std::to_string(group.members[i]);
    }
    if (group.members.size() > kMostNamedMembers) {
      note += " … and " + std::to_string(group.members.size() - kMostNamedMembers) + " more";
    }
    return note;
  }
  return record_.marks.note;
}

drawing::PictureContents Lab::picture(std::ostream& out) const {
  std::string caption = "unionfind-lab: " + counted(forest_.N, "node", "nodes") + " in " +
                        counted(forest_.countGroups(), "group", "groups");
  if (!lastTouching_.name.empty()) {
    caption += ", after " + lastTouching_.text();
  }
  drawing::Marks marked = record_.marks;
  marked.note = resultNote();
  return drawing::drawPicture(out, forest_.parents.get(), forest_.N, marked, caption);
}

std::optional<std::string> Lab::svg(const std::string& file) {
  drawing::PictureContents drawn;
  if (std::optional<std::string> fault = common::writeWholeFile(
          file, [&](std::ostream& picture) { drawn = this->picture(picture); }, interrupted_)) {
    return fault;
  }
  Line line(said_);
  if (!drawn.focus) {
    line << "drew " << Count{forest_.N, "node", "nodes"} << " to " << file << '\n';
    return std::nullopt;
  }
  // In focus: the nodes that the picture leaves to its boxes, and the trees it leaves out.
  line << "drew " << drawn.nodes << " of " << Count{forest_.N, "node", "nodes"} << " to " << file
       << " in focus";
  char joint = ':';
  if (drawn.boxes.count > 0) {
    line << ": " << drawn.boxes.nodes << " more in ";
    if (drawn.boxes.count == 1) {
      line << "a +k box";
    } else {
      line << drawn.boxes.count << " +k boxes";
    }
    joint = ';';
  }
  if (drawn.treesLeftOut.count > 0) {
    line << joint << ' ' << Count{drawn.treesLeftOut.count, "tree", "trees"} << " not drawn ("
         << Count{drawn.treesLeftOut.nodes, "node", "nodes"} << ')';
  }
  line << '\n';
  return std::nullopt;
}

bool Lab::undo() {
  if (changes_.empty()) {
    return false;
  }
  // Everything that takes memory comes first, so that the table changes only once nothing
  // can fail: the result line and the room for the restored entries.
  const Change& change = changes_.back();
  Invocation undone{change.name, change.numbers, change.numberCount, {}};
  int groups = change.groupCount;
  const bool replaced = lastChangeReplaced();
  if (replaced) {
    undone.file = replaced_.back().file;
    groups = replaced_.back().forest.groupCount;
  }
  // compare's start when the change made the forest anew: the forest brought back. After random
  // it goes into the tables of the forest that compare starts from, random's, when they have its
  // shape, so that no memory is taken; else into room taken now.
  const bool madeAnew = replaced || change.name == "random";
  const bool intoMade = !replaced && madeAnew && madeHasTheShape();
  std::optional<UnionFind> start;
  if (madeAnew && !intoMade) {
    start.emplace(replaced ? replaced_.back().forest : forest_);
  }
  // A command of compare's script: its place, kept in room taken now. None once the script began
  // after the change.
  const bool scripted =
      (change.name == "unify" || change.name == "find" || change.name == "connected") &&
      !scriptChanges_.empty();
  if (scripted && takenBack_.size() == takenBack_.capacity()) {
    takenBack_.reserve(2 * takenBack_.size() + 1);
  }
  begin("undo", {}, 0, false);
  const std::string undoneText = undone.text();
  Line(said_) << "took back " << undoneText << "; " << Count{groups, "group", "groups"} << '\n';
  record_.marks.note.reserve(undoneText.size() + 64);
  if (replaced) {
    // The room for every entry marked, and the entries that differ from the forest brought
    // back, before it is.
    const UnionFind& back = replaced_.back().forest;
    record_.marks.changed.reserve(static_cast<std::size_t>(back.N));
    recordReplacement(forest_, back);
    takeBackLastChange(nullptr);
    markEveryEntry();  // within the room reserved
  } else {
    // Room for the restored entries, three times: in the record, marked, and as the links
    // taken back.
    const std::size_t entries = droppedEntries_ + entries_.size() - change.firstEntry;
    record_.entries.reserve(entries);
    record_.marks.changed.reserve(entries);
    record_.marks.oldLinks.reserve(entries);
    if (entries >= static_cast<std::size_t>(forest_.N) / kNodesPerEntryInNodeOrder) {
      takeBackInNodeOrder();
    } else {
      takeBackLastChange(&record_.entries);
      drawing::sortByNode(record_.entries);
    }
    for (const drawing::OldLink& entry : record_.entries) {
      record_.marks.changed.push_back(entry.node);
      // A root's entry that the change had made points nowhere to draw.
      if (entry.parent != entry.node) {
        record_.marks.oldLinks.push_back(entry);
      }
    }
  }
  const auto marked = static_cast<long long>(record_.marks.changed.size());
  Line(record_.marks.note) << "took back " << undoneText << ": " << marked
                           << (marked == 1 ? " entry" : " entries") << " changed";
  if (scripted) {
    takenBack_.push_back(scriptChanges_.back());  // within the room reserved
    scriptChanges_.pop_back();
  }
  if (madeAnew) {
    if (!replaced) {  // random's forest, as taken back, into the room kept for it
      copyTablesInto(intoMade ? *made_ : *start);
    }
    if (start) {
      made_ = std::move(start);
    }
    clearScript();
  }
  ++version_;
  return true;
}

void Lab::draw(bool colour, int columns, std::function<bool()> stopped) const {
  drawForest(out_, forest_, record_.marks, colour, columns, std::move(stopped));
}

}  // namespace unionfind::lab
