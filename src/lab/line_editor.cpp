#include "lab/line_editor.hpp"

#include <cstdlib>
#include <string_view>

#if UNIONFIND_LINE_EDITING
#include <dirent.h>
#include <fcntl.h>
#include <histedit.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "common/word_reader.hpp"
#include "lab/commands.hpp"
#include "lab/interrupts.hpp"
#endif

namespace unionfind::lab {

std::string historyFile() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state != nullptr && *state != '\0') {
    return std::string(state) + "/unionfind/lab_history";
  }
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') {
    return std::string(home) + "/.local/state/unionfind/lab_history";
  }
  return "";
}

#if !UNIONFIND_LINE_EDITING

bool lineEditingBuiltIn() {
  return false;
}

std::unique_ptr<LineSource> editedLines(std::ostream& /*out*/, std::string /*history*/,
                                        const volatile std::sig_atomic_t* /*caught*/) {
  return nullptr;
}

#else

bool lineEditingBuiltIn() {
  return true;
}

namespace {

constexpr int kHistorySize = 1000;

// Makes the folders of `file`, as mkdir -p does; those that exist are left as they are.
void makeFoldersOf(const std::string& file) {
  for (std::size_t slash = file.find('/', 1); slash != std::string::npos;
       slash = file.find('/', slash + 1)) {
    mkdir(file.substr(0, slash).c_str(), 0700);
  }
}

// The longest start that all of `words` share. O(their length).
std::string sharedStart(const std::vector<std::string>& words) {
  std::string start = words.front();
  for (const std::string& word : words) {
    start.resize(static_cast<std::size_t>(
        std::mismatch(start.begin(), start.end(), word.begin(), word.end()).first - start.begin()));
  }
  return start;
}

// The entries of the folder in `typed` (up to its last '/') whose names start with the rest of
// it, each as typed would name it, a folder with '/' after it. Hidden entries only when the
// rest starts with '.'. O(the folder's entries).
std::vector<std::string> filesStartingWith(std::string_view typed) {
  const std::size_t slash = typed.rfind('/');
  const std::string folder(slash == std::string_view::npos ? "" : typed.substr(0, slash + 1));
  const std::string_view start = typed.substr(folder.size());
  std::vector<std::string> found;
  DIR* entries = opendir(folder.empty() ? "." : folder.c_str());
  if (entries == nullptr) {
    return found;
  }
  while (const dirent* entry = readdir(entries)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == ".." || !name.starts_with(start) ||
        (name.starts_with('.') && !start.starts_with('.'))) {
      continue;
    }
    std::string path = folder + std::string(name);
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      path += '/';
    }
    found.push_back(std::move(path));
  }
  closedir(entries);
  std::sort(found.begin(), found.end());
  return found;
}

// The words that Tab may put in place of `typed`, the last word before the cursor, after the
// words `before` it on the line.
std::vector<std::string> completionsOf(const std::vector<std::string_view>& before,
                                       std::string_view typed) {
  std::vector<std::string> found;
  if (before.empty()) {
    for (std::string_view name : commandNames()) {
      if (name.starts_with(typed)) {
        found.emplace_back(name);
      }
    }
    return found;
  }
  if (before.size() == 1 &&
      (before[0] == "load" || before[0] == "save" || before[0] == "svg" || before[0] == "html")) {
    return filesStartingWith(typed);
  }
  if (before.size() == 1 && before[0] == "compress" && std::string_view("all").starts_with(typed)) {
    found.emplace_back("all");
  }
  return found;
}

class EditedLines : public LineSource {
 public:
  EditedLines(std::ostream& out, std::string file, const volatile std::sig_atomic_t* caught)
      : out_(out), historyFile_(std::move(file)), caught_(caught) {
    history_ = history_init();
    HistEvent event;
    history(history_, &event, H_SETSIZE, kHistorySize);
    history(history_, &event, H_SETUNIQUE, 1);
    if (!historyFile_.empty()) {
      history(history_, &event, H_LOAD, historyFile_.c_str());
    }
    editor_ = el_init("unionfind-lab", stdin, stdout, stderr);
    el_set(editor_, EL_SIGNAL, 0);  // the lab catches its signals itself
    el_set(editor_, EL_EDITOR, "emacs");
    el_set(editor_, EL_PROMPT, prompt);
    el_set(editor_, EL_HIST, history, history_);
    // The wide form keeps the two names as given, where the narrow one copies them for good.
    el_wset(editor_, EL_ADDFN, L"lab-complete", L"complete a command or a file name", complete);
    el_set(editor_, EL_BIND, "^I", "lab-complete", nullptr);
    el_source(editor_, nullptr);  // the user's own ~/.editrc, as other libedit programs read it
  }
  EditedLines(const EditedLines&) = delete;
  EditedLines& operator=(const EditedLines&) = delete;

  // Adds the lines typed in this session to the history file as it is now, so that another
  // session's lines, added since this one began, stay: under a lock beside the file, the file
  // is read again, this session's lines entered after it, and the whole written to a file
  // beside it that takes its place.
  ~EditedLines() override {
    el_end(editor_);
    if (!historyFile_.empty() && !typed_.empty()) {
      makeFoldersOf(historyFile_);
      const std::string lockName = historyFile_ + ".lock";
      const int lock = open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      if (lock >= 0) {
        flock(lock, LOCK_EX);
      }
      History* merged = history_init();
      HistEvent event;
      history(merged, &event, H_SETSIZE, kHistorySize);
      history(merged, &event, H_SETUNIQUE, 1);
      history(merged, &event, H_LOAD, historyFile_.c_str());
      for (const std::string& line : typed_) {
        history(merged, &event, H_ENTER, line.c_str());
      }
      const std::string written = historyFile_ + "." + std::to_string(getpid());
      if (history(merged, &event, H_SAVE, written.c_str()) >= 0) {
        rename(written.c_str(), historyFile_.c_str());
      }
      unlink(written.c_str());
      history_end(merged);
      if (lock >= 0) {
        close(lock);  // and with it the lock
      }
    }
    history_end(history_);
  }

  std::optional<std::string_view> next() override {
    out_.flush();
    while (true) {
      int count = 0;
      const char* line = el_gets(editor_, &count);
      if (line == nullptr && count < 0 && errno == EINTR) {
        if (caught_ != nullptr && endsTheSession(*caught_, true)) {
          return std::nullopt;
        }
        std::fputs("^C\n", stdout);  // the line typed so far is dropped
        std::fflush(stdout);
        continue;
      }
      if (line == nullptr) {
        if (count < 0) {
          failure_ = std::error_code(errno, std::generic_category());
        }
        return std::nullopt;
      }
      line_.assign(line, static_cast<std::size_t>(count));
      if (line_.ends_with('\n')) {
        line_.pop_back();
      }
      // The history keeps the line without the white space around it, and no blank line.
      const auto first = std::find_if_not(line_.begin(), line_.end(), common::isSpace);
      const auto last = std::find_if_not(line_.rbegin(), line_.rend(), common::isSpace).base();
      // quit, which ends the session, is not kept.
      const std::string kept(first, last);
      if (!kept.empty() && kept != "quit") {
        HistEvent event;
        history(history_, &event, H_ENTER, kept.c_str());
        typed_.push_back(kept);
      }
      return std::string_view(line_);
    }
  }
  bool cut() const override { return false; }
  std::error_code failure() const override { return failure_; }

 private:
  static char* prompt(EditLine* /*editor*/) {
    static char shown[] = "lab> ";
    return shown;
  }

  // Tab: puts the longest completion that all candidates share in place of the word before the
  // cursor, and a space after a single one; lists the candidates when it cannot go further.
  static unsigned char complete(EditLine* editor, int /*key*/) {
    const LineInfo* line = el_line(editor);
    const std::string_view typed(line->buffer,
                                 static_cast<std::size_t>(line->cursor - line->buffer));
    std::size_t start = typed.size();
    while (start > 0 && !common::isSpace(typed[start - 1])) {
      --start;
    }
    std::vector<std::string_view> before;
    for (std::size_t at = 0; at < start;) {
      while (at < start && common::isSpace(typed[at])) {
        ++at;
      }
      const std::size_t end = std::min(typed.find_first_of(" \t", at), start);
      if (end > at) {
        before.push_back(typed.substr(at, end - at));
      }
      at = end;
    }
    const std::string_view word = typed.substr(start);
    const std::vector<std::string> found = completionsOf(before, word);
    if (found.empty()) {
      return CC_ERROR;
    }
    const std::string shared = sharedStart(found);
    if (shared.size() > word.size()) {
      el_insertstr(editor, shared.substr(word.size()).c_str());
    }
    if (found.size() == 1) {
      if (!shared.ends_with('/')) {
        el_insertstr(editor, " ");
      }
      return CC_REFRESH;
    }
    if (shared.size() > word.size()) {
      return CC_REFRESH;
    }
    std::string list = "\n";
    for (const std::string& candidate : found) {
      list += candidate + "  ";
    }
    list += '\n';
    std::fputs(list.c_str(), stdout);
    return CC_REDISPLAY;
  }

  std::ostream& out_;
  std::string historyFile_;
  const volatile std::sig_atomic_t* caught_;
  History* history_ = nullptr;
  EditLine* editor_ = nullptr;
  std::string line_;
  std::vector<std::string> typed_;  // the lines kept in the history in this session
  std::error_code failure_;
};

}  // namespace

std::unique_ptr<LineSource> editedLines(std::ostream& out, std::string historyFile,
                                        const volatile std::sig_atomic_t* caught) {
  return std::make_unique<EditedLines>(out, std::move(historyFile), caught);
}

#endif

}  // namespace unionfind::lab
