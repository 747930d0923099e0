#include "lab/session.hpp"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

#include "common/counted.hpp"
#include "common/diagnostic.hpp"
#include "common/number_word.hpp"
#include "common/version.hpp"
#include "common/whole_file.hpp"
#include "common/word_reader.hpp"
#include "common/wrapping.hpp"
#include "lab/commands.hpp"
#include "lab/drawings.hpp"
#include "lab/interrupts.hpp"
#include "lab/line_editor.hpp"

namespace unionfind::lab {

using common::counted;

namespace {

constexpr std::string_view kProgram = "unionfind-lab";

constexpr std::string_view kUsage =
    "usage: unionfind-lab [--html FILE] [--undo-memory MIB] [N]\n"
    "Runs the operations of a union-find forest of N nodes (10 by default), one command a\n"
    "line from standard input; the command help lists them.\n"
    "  --html FILE        at the end, write a page that steps through the session to FILE\n"
    "  --undo-memory MIB  let undo keep MIB mebibytes of changes at most (256 by default)\n"
    "  --help             show this and exit\n"
    "  --version          show the version and exit\n";

// A page holds the whole table in every state it shows: it is meant for small sessions, and
// recording stops past these, so that a long script's memory does not grow without end.
constexpr int kMostPagedNodes = 2000;
constexpr std::size_t kMostPagedCommands = 1000;

constexpr std::string_view kNoMemoryForThePage = "there was not enough memory to record the page";

std::string tooManyNodes() {
  return "the page is for sessions of at most " + std::to_string(kMostPagedNodes) +
         " nodes, and this one has had more";
}

// Puts into `nodes` the nodes of a forest of n that the first line of `text` names after its
// first word, at most two, and returns how many: the words of plain decimal digits, up to ten
// of them, whose value is below n. A hint only, so "+5" and the like, which the command reads
// all the same, are passed over; any character up to ' ' parts two words. Sets `lineLength` to
// the line's length with its line end, or to 0 when `text` holds no line end. One pass over
// the line, a few instructions a character.
int nodesNamedIn(std::string_view text, int n, std::array<int, 2>& nodes, std::size_t& lineLength) {
  const char* at = text.data();
  const char* const end = at + text.size();
  const auto parts = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  // Passes the characters that part words; true when a word follows on the line.
  const auto toWord = [&] {
    for (; at != end && parts(*at); ++at) {
      if (*at == '\n') {
        return false;
      }
    }
    return at != end;
  };
  const auto passWord = [&] {
    while (at != end && !parts(*at)) {
      ++at;
    }
  };
  int found = 0;
  if (toWord()) {
    passWord();  // the command
  }
  while (toWord()) {
    const char* const start = at;
    std::uint64_t value = 0;
    for (; at != end; ++at) {
      const unsigned digit = static_cast<unsigned char>(*at) - unsigned{'0'};
      if (digit > 9) {
        break;
      }
      value = value * 10 + digit;  // wraps harmlessly for a long word, which is not taken
    }
    constexpr std::ptrdiff_t kLongestNode = 10;  // as long as INT_MAX, and far from wrapping
    if (found < 2 && (at == end || parts(*at)) && at - start <= kLongestNode &&
        value < static_cast<std::uint64_t>(n)) {
      nodes[static_cast<std::size_t>(found++)] = static_cast<int>(value);
    }
    passWord();  // the rest of a word that is not a node
  }
  lineLength = at == end ? 0 : static_cast<std::size_t>(at - text.data()) + 1;
  return found;
}

}  // namespace

void Session::report(std::string_view message, bool aboutTheLine) {
  out_.flush();
  std::string shown = common::escapeControls(message);
  if (aboutTheLine && !settings_.typed) {
    shown = "line " + std::to_string(lineNumber_) + ": " + shown;
  }
  if (settings_.screen) {
    // Broken between words within the screen's width as the results are, the program's name
    // before it counted.
    const std::size_t named = kProgram.size() + 2;
    shown = common::wrapWords(std::string(named, ' ') + shown, lineRoom(screenRoom()),
                              kContinuedLineIndent)
                .substr(named);
  }
  common::writeDiagnostic(err_, kProgram, shown);
}

std::string Session::typedLine() const {
  std::string typed(words_[0]);
  for (std::size_t i = 1; i < words_.size(); ++i) {
    typed += ' ';
    typed += words_[i];
  }
  return typed;
}

void Session::split(std::string_view line) {
  words_.clear();
  common::splitWords(line, words_);
}

std::optional<std::string> Session::perform(const Command* command) {
  if (command == nullptr) {
    return unknownCommand(words_[0]);
  }
  Arguments arguments;
  if (std::optional<std::string> refusal =
          readArguments(*command, words_, lab_->forest().N, arguments)) {
    return refusal;
  }
  const std::size_t version = lab_->version();
  try {
    if (std::optional<std::string> refusal = runWithinMemory(*command, arguments)) {
      return refusal;
    }
  } catch (const Interrupted&) {
    const bool changed = lab_->version() != version;
    lab_->abandon(version);
    if (!changed) {
      return std::string("interrupted");
    }
    return "interrupted; took back " + typedLine() + "; " +
           counted(lab_->forest().groupCount, "group", "groups");
  }
  if (page_) {
    record(*command, arguments);
  }
  return std::nullopt;
}

std::optional<std::string> Session::runWithinMemory(const Command& command,
                                                    const Arguments& arguments) {
  const std::size_t version = lab_->version();
  for (;;) {
    try {
      return command.run(*this, arguments);
    } catch (const std::bad_alloc&) {
      lab_->abandon(version);
    }
    if (!lab_->dropOldestHalf()) {
      outOfMemory_ = true;
      return "not enough memory for " + typedLine() + "; nothing has changed";
    }
    toldOfDroppedChanges_ = true;
    report("not enough memory for " + typedLine() +
           "; undo forgets the older half of its changes, and it is tried again");
  }
}

void Session::show(bool changed) {
  std::string_view said = lab_->said();
  std::string wrapped;  // stays empty through a pipe, as a line is written for every command
  if (settings_.screen) {
    wrapped = fitToScreen(said, changed);
    said = wrapped;
  }
  // Straight to the stream's buffer; a short write fails the stream, as ostream::write would
  // have it.
  const auto length = static_cast<std::streamsize>(said.size());
  if (out_ && out_.rdbuf()->sputn(said.data(), length) != length) {
    out_.setstate(std::ios::badbit);
  }
  lab_->clearSaid();
  if (lab_->droppedChanges() > 0 && !toldOfDroppedChanges_) {
    toldOfDroppedChanges_ = true;
    report("undo keeps at most " + std::to_string(lab_->undoBudget() >> 20) +
           " MiB of changes; from now on it forgets the oldest");
  }
}

std::string Session::fitToScreen(std::string_view said, bool changed) {
  // The result breaks between its words within the screen's width, its last column left free
  // as the drawings leave it.
  const Room screen = screenRoom();
  std::string wrapped = common::wrapLines(said, lineRoom(screen), kContinuedLineIndent);
  if (changed) {
    // The drawing leaves room for the result line, however many rows it wraps to, and the
    // prompt after it.
    const auto columns = static_cast<std::size_t>(std::max(screen.columns, 1));
    int saidRows = 0;
    for (std::size_t start = 0; start < wrapped.size();) {
      const std::size_t end = std::min(wrapped.find('\n', start), wrapped.size());
      const std::size_t width = columnsOf(std::string_view(wrapped).substr(start, end - start));
      saidRows += static_cast<int>(std::max<std::size_t>((width + columns - 1) / columns, 1));
      start = end + 1;
    }
    // A Ctrl-C stops the drawing, which takes seconds for a change to millions of nodes.
    drawChange(out_, lab_->forest(), lab_->marks(), settings_.colour,
               {screen.rows - saidRows - 1, screen.columns}, [this] { return cancelled(); });
  }
  return wrapped;
}

Room Session::screenRoom() const {
  return settings_.screenRoom != nullptr ? settings_.screenRoom() : Room{24, 80};
}

void Session::stopRecording(std::string why) {
  page_.reset();
  pageRefusal_ = std::move(why);
}

void Session::record(const Command& command, const Arguments& arguments) {
  if (++pagedCommands_ > kMostPagedCommands) {
    stopRecording("the page is for sessions of at most " + std::to_string(kMostPagedCommands) +
                  " commands, and this one has had more");
    return;
  }
  if (lab_->forest().N > kMostPagedNodes) {
    stopRecording(tooManyNodes());
    return;
  }
  std::string_view said = lab_->said();
  said.remove_suffix(said.ends_with('\n') ? 1 : 0);
  try {
    command.record(*page_, {lab_->record(), lab_->forest(), arguments, typedLine(), said});
  } catch (const std::bad_alloc&) {
    stopRecording(std::string(kNoMemoryForThePage));
  }
}

std::optional<std::string> Session::writePageTo(const std::string& file) const {
  if (!page_) {
    return pageRefusal_;
  }
  try {
    return common::writeWholeFile(
        file, [&](std::ostream& html) { page_->write(html, "unionfind-lab session"); },
        [this] { return interrupted(); });
  } catch (const std::bad_alloc&) {
    return "not enough memory to write the page to " + file;
  }
}

std::optional<std::string> Session::writePage(const std::string& file) {
  if (std::optional<std::string> refusal = writePageTo(file)) {
    return refusal;
  }
  out_ << "wrote "
       << counted(static_cast<long long>(page_->story().frames().size()), "frame", "frames")
       << " to " << file << '\n';
  return std::nullopt;
}

int Session::caught() const {
  return settings_.caught == nullptr ? 0 : *settings_.caught;
}

bool Session::cancelled() const {
  return settings_.typed && caught() == SIGINT;  // through a pipe, without reading the signal
}

bool Session::interrupted() const {
  return settings_.signalCount != nullptr && *settings_.signalCount != signalsSeen_;
}

void Session::cancel(std::size_t changes, std::string_view wrote) {
  *settings_.caught = 0;
  // The message starts on a line of its own: the terminal shows "^C" where the command's
  // output stopped. A change that undo made stays: there is no taking back an undo. A file
  // renamed into place is written: the interruption came too late to keep the old one.
  if (lab_->changesMade() > changes && lab_->undo()) {
    std::string_view said = lab_->said();
    said.remove_suffix(1);
    out_.flush();
    common::writeDiagnostic(err_, kProgram, "interrupted; " + common::escapeControls(said), true);
    lab_->clearSaid();
  } else if (wrote.ends_with('\n')) {
    wrote.remove_suffix(1);
    out_.flush();
    common::writeDiagnostic(err_, kProgram, "interrupted; " + common::escapeControls(wrote), true);
  } else {
    out_.flush();
    common::writeDiagnostic(err_, kProgram, "interrupted", true);
  }
}

void Session::runCommand(std::string_view line, bool cut) {
  if (cancelled()) {
    // A Ctrl-C after the line was read, before its command started, drops it as one at the
    // prompt does: the terminal shows "^C", and the next prompt goes on a line of its own.
    *settings_.caught = 0;
    if (settings_.screen) {
      out_ << '\n';
    }
    return;
  }
  if (cut) {
    report("the line is longer than " + std::to_string(LineReader::kLongestLine) + " characters");
    refused_ = true;
    return;
  }
  split(line);
  if (words_.empty()) {
    return;  // a blank line or a comment
  }
  const std::size_t version = lab_->version();
  const std::size_t changes = lab_->changesMade();
  if (settings_.signalCount != nullptr) {
    signalsSeen_ = *settings_.signalCount;
  }
  const Command* command = findCommand(words_[0]);
  const std::optional<std::string> refusal = perform(command);
  if (refusal && cancelled() && interrupted()) {
    // The command stopped at the Ctrl-C and says what it kept, on a line of its own as
    // cancel() does.
    *settings_.caught = 0;
    out_.flush();
    common::writeDiagnostic(err_, kProgram, common::escapeControls(*refusal), true);
  } else if (refusal) {
    report(*refusal);
    refused_ = true;
  } else {
    // What a file command said, kept for a Ctrl-C that comes once its file is in place.
    const std::string wrote =
        settings_.typed && command->takes == Takes::kFile && command->name != "load"
            ? lab_->said()
            : std::string();
    // After a Ctrl-C the change is taken back: there is nothing to draw or to say.
    if (!cancelled()) {
      show(lab_->version() != version);
    }
    if (cancelled()) {
      cancel(changes, wrote);
      lab_->clearSaid();
    }
  }
  if (cancelled()) {
    *settings_.caught = 0;  // a refused command has nothing to take back
  }
  lab_->keepWithinBudget();
}

void Session::runLine(std::string_view line, bool cut) {
  ++lineNumber_;
  try {
    runCommand(line, cut);
  } catch (const std::bad_alloc&) {  // past the command, which a failure leaves undone
    lab_->clearSaid();
    lab_->keepWithinBudget();
    outOfMemory_ = true;
    report("not enough memory to go on with this line");
  }
}

bool Session::start(int n, std::size_t undoBudget) {
  try {
    lab_.emplace(n, out_, undoBudget);
    lab_->stopWhen([this] { return interrupted(); });
  } catch (const std::bad_alloc&) {
    report("not enough memory for " + counted(n, "node", "nodes"), false);
    return false;
  }
  if (n <= kMostPagedNodes) {
    page_.emplace(lab_->forest());
  } else {
    pageRefusal_ = tooManyNodes();
  }
  return true;
}

int Session::finish(std::error_code inputFailure, const std::string& pageFile) {
  const int ending = endsTheSession(caught(), settings_.typed) ? caught() : 0;
  int status = (refused_ && !settings_.typed) || outOfMemory_ ? 1 : 0;
  if (settings_.screen && !quit_) {
    out_ << '\n';  // the end of the input came at a prompt
  }
  if (inputFailure) {
    report("cannot read standard input: " + inputFailure.message(), false);
    status = 1;
  }
  if (!pageFile.empty()) {
    if (settings_.signalCount != nullptr) {
      signalsSeen_ = *settings_.signalCount;  // a signal from now on gives the page up
    }
    if (const std::optional<std::string> refusal = writePageTo(pageFile)) {
      report(*refusal, false);
      status = 1;
    }
  }
  out_.flush();
  if (!out_ && ending == 0) {
    report("cannot write to standard output", false);
    status = 1;
  }
  return ending != 0 ? 128 + ending : status;
}

void Session::fetchAhead(std::string_view ahead) {
  const UnionFind& forest = lab_->forest();
  // The next line's nodes, whose entries were fetched a line ago: now their parents' entries,
  // where their walks go on.
  for (int i = 0; i < nodesAheadCount_; ++i) {
    const int node = nodesAhead_[static_cast<std::size_t>(i)];
    if (node < forest.N) {  // a new forest may have come since
      lab_->fetchEntry(forest.parents[node]);
    }
  }
  // The line after it, which starts where the next one ends (as the last call found, when the
  // input at hand went on past the end of the next line): its nodes' own entries.
  std::size_t nextLength = nextLineLength_;
  if (nextLength == 0 || nextLength > ahead.size() || ahead[nextLength - 1] != '\n') {
    nextLength = ahead.find('\n') + 1;  // 0 when there is none
  }
  nodesAheadCount_ = 0;
  nextLineLength_ = 0;
  if (nextLength != 0) {
    nodesAheadCount_ =
        nodesNamedIn(ahead.substr(nextLength), forest.N, nodesAhead_, nextLineLength_);
  }
  for (int i = 0; i < nodesAheadCount_; ++i) {
    lab_->fetchEntry(nodesAhead_[static_cast<std::size_t>(i)]);
  }
}

int Session::run(LineSource& lines, int n, std::size_t undoBudget, const std::string& pageFile) {
  if (!start(n, undoBudget)) {
    return 1;
  }
  while (!ended() && !endsTheSession(caught(), settings_.typed)) {
    if (settings_.waitingForLine != nullptr) {
      *settings_.waitingForLine = 1;
    }
    const std::optional<std::string_view> line = lines.next();
    if (settings_.waitingForLine != nullptr) {
      *settings_.waitingForLine = 0;
    }
    if (!line) {
      break;
    }
    fetchAhead(lines.ahead());
    runLine(*line, lines.cut());
  }
  return finish(lines.failure(), pageFile);
}

namespace {

// What the arguments ask for.
struct Options {
  int n = 10;
  std::size_t undoBudget = kDefaultUndoBudget;
  std::string pageFile;
};

// Reads the arguments (not --help or --version) into `options`; the reason when they are
// wrong. Touches no file.
std::optional<std::string> readOptions(std::span<const std::string_view> arguments,
                                       Options& options) {
  constexpr long long kMostUndoMebibytes = 1LL << 20;  // 1 TiB
  bool haveCount = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view argument = arguments[i];
    if (argument == "--html" || argument == "--undo-memory") {
      if (i + 1 == arguments.size() || arguments[i + 1].empty()) {
        return std::string(argument) + (argument == "--html" ? " needs a FILE" : " needs a MIB");
      }
      const std::string_view value = arguments[++i];
      if (argument == "--html") {
        options.pageFile = value;
        continue;
      }
      const std::optional<long long> mebibytes = common::numberIn(value);
      if (!mebibytes || *mebibytes < 0 || *mebibytes > kMostUndoMebibytes) {
        return "--undo-memory takes a number of MiB from 0 to " +
               std::to_string(kMostUndoMebibytes) + ", not " + std::string(value);
      }
      options.undoBudget = static_cast<std::size_t>(*mebibytes) << 20;
      continue;
    }
    if (argument.starts_with("--")) {
      return "unknown option " + std::string(argument);
    }
    if (haveCount) {
      return std::string("more than one N");
    }
    std::string refusal;
    const std::optional<int> count = nodeCountOf(argument, refusal);
    if (!count) {
      return refusal;
    }
    options.n = *count;
    haveCount = true;
  }
  // The page is written at the end, but one that cannot be is refused before the session,
  // once every argument is known to be right, and without touching the file.
  if (!options.pageFile.empty()) {
    if (options.n > kMostPagedNodes) {
      return "--html: the page is for sessions of at most " + std::to_string(kMostPagedNodes) +
             " nodes, not " + std::to_string(options.n);
    }
    return common::checkWritable(options.pageFile);
  }
  return std::nullopt;
}

}  // namespace

int runLab(std::span<const std::string_view> arguments, std::streambuf& in, std::ostream& out,
           std::ostream& err, const Settings& settings) {
  for (std::string_view argument : arguments) {
    if (argument == "--help" || argument == "--version") {
      out << (argument == "--help"
                  ? std::string(kUsage)
                  : std::string(kProgram) + " " + std::string(common::kVersion) +
                        (lineEditingBuiltIn() ? "\nline editing: libedit\n"
                                              : "\nline editing: none (built without libedit)\n"));
      out.flush();
      return out ? 0 : 1;
    }
  }
  Options options;
  if (std::optional<std::string> refusal = readOptions(arguments, options)) {
    common::writeDiagnostic(err, kProgram, *refusal + "\n" + std::string(kUsage));
    return 2;
  }
  std::srand(settings.seed);
  // At a terminal, the output of a command cancelled with Ctrl-C is dropped.
  std::optional<CancellableOutput> cancellable;
  std::optional<std::ostream> shown;
  if (settings.typed && settings.caught != nullptr) {
    cancellable.emplace(*out.rdbuf(), *settings.caught);
    shown.emplace(&*cancellable);
  }
  std::ostream& results = shown ? *shown : out;
  const std::unique_ptr<LineSource> edited =
      settings.lineEditing ? editedLines(results, settings.historyFile, settings.caught) : nullptr;
  PlainLines plain(in, results, settings.screen && !edited);
  Session session(results, err, settings);
  const int status =
      session.run(edited ? *edited : plain, options.n, options.undoBudget, options.pageFile);
  if (!results) {
    out.setstate(std::ios::badbit);
  }
  return status;
}

}  // namespace unionfind::lab
