#include "web/lab_session.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "common/diagnostic.hpp"
#include "common/word_reader.hpp"
#include "lab/commands.hpp"
#include "page/session_page.hpp"

namespace unionfind::web {

namespace {

// The commands whose FILE argument the lab writes.
constexpr std::array<std::string_view, 3> kWritingCommands = {"save", "svg", "html"};

constexpr std::string_view kProgram = "unionfind-lab";
// The title of the session's page, as the lab's html command gives it.
constexpr std::string_view kPageTitle = "unionfind-lab session";

// The lab's count when none is given or the one given is refused.
constexpr int kDefaultCount = 10;

// The words of `line`, as the lab's reader takes them. O(length).
std::vector<std::string_view> wordsOf(std::string_view line) {
  std::vector<std::string_view> words;
  for (std::size_t at = 0; at < line.size();) {
    if (common::isSpace(line[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < line.size() && !common::isSpace(line[end])) {
      ++end;
    }
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

// The words of `text` one space apart: a count as the lab reads its one word, spaces around
// it allowed, and a refused one named on one line. O(length).
std::string joinedWords(std::string_view text) {
  std::string joined;
  for (std::string_view word : wordsOf(text)) {
    joined += joined.empty() ? "" : " ";
    joined += word;
  }
  return joined;
}

// What `stream` holds, which it then forgets. O(its length).
std::string takeText(std::ostringstream& stream) {
  std::string text = stream.str();
  stream.str({});
  stream.clear();
  return text;
}

// Whether there is a file (or anything else) named `file`. O(1).
bool exists(const std::string& file) {
  struct stat info {};
  return stat(file.c_str(), &info) == 0;
}

}  // namespace

LabSession::LabSession(std::string_view count, unsigned seed)
    : session_(out_, err_, settings_), seed_(seed) {
  settings_.typed = true;  // someone types each line in the page, so messages name no line
  settings_.seed = seed;
  std::srand(seed);
  int n = kDefaultCount;
  const std::string asked = joinedWords(count);
  if (!asked.empty()) {
    std::string refusal;
    if (const std::optional<int> read = lab::nodeCountOf(asked, refusal)) {
      n = *read;
      count_ = asked;
    } else {
      common::writeDiagnostic(err_, kProgram, refusal);
    }
  }
  if (!session_.start(n, lab::kDefaultUndoBudget)) {
    count_.clear();
    session_.start(kDefaultCount, lab::kDefaultUndoBudget);
  }
  std::string refused = takeText(err_);
  if (!refused.empty()) {
    refused.resize(std::min(refused.find('\n'), refused.size()));
    startRefusal_ = std::move(refused);
  }
  opening_ = takeText(out_);
}

std::string LabSession::takeOutput() {
  return takeText(out_);
}

Outcome LabSession::run(std::string_view line) {
  const std::vector<std::string_view> words = wordsOf(line);
  Outcome outcome;
  if (words.empty()) {
    return outcome;
  }
  if (words.size() == 1 && words[0] == "quit") {
    outcome.refusal =
        std::string(kProgram) + ": the session in the page ends when the page is closed";
    return outcome;
  }
  std::string joined = joinedWords(line);
  session_.runLine(joined);
  outcome.result = takeOutput();
  std::string refused = takeText(err_);
  if (!refused.empty()) {
    refused.resize(std::min(refused.find('\n'), refused.size()));
    outcome.refusal = std::move(refused);
    const auto added = std::find(addedFiles_.begin(), addedFiles_.end(),
                                 words.size() == 2 ? words[1] : std::string_view());
    if (words[0] == "load" && added != addedFiles_.end()) {
      std::remove(added->c_str());  // a refused file is of no use to the session
      addedFiles_.erase(added);
    }
    return outcome;
  }
  outcome.line = joined;
  lines_.push_back(std::move(joined));
  for (std::string_view writer : kWritingCommands) {
    if (words.size() == 2 && words[0] == writer) {
      outcome.written = words[1];
    }
  }
  // compare's plot: the word after those that name what is compared.
  if (words[0] == "compare") {
    const std::string_view what = words.size() > 1 ? words[1] : "";
    const std::size_t named = what == "random" ? 3 : what == "sizes" ? 2 : 1;
    if (words.size() == named + 1) {
      outcome.written = words.back();
      outcome.plotted = true;
    }
  }
  return outcome;
}

int LabSession::frameCount() const {
  const page::SessionPage* page = session_.page();
  return page == nullptr ? 0 : static_cast<int>(page->story().frames().size());
}

std::string LabSession::pageRefusal() const {
  const std::string& why = session_.pageRefusal();
  return why.empty() ? why : std::string(kProgram) + ": " + why;
}

int LabSession::chapters() const {
  const page::SessionPage* page = session_.page();
  return page == nullptr ? 0 : page->story().chapters();
}

std::string LabSession::livePage() const {
  const page::SessionPage* page = session_.page();
  if (page == nullptr) {
    return {};
  }
  std::ostringstream html;
  page::writeLivePage(html, kPageTitle, page->story());
  return std::move(html).str();
}

std::string LabSession::framesFrom(int from) const {
  const page::SessionPage* page = session_.page();
  if (page == nullptr || from < 0 || from >= frameCount()) {
    return {};
  }
  std::ostringstream html;
  page::writeFrames(html, page->story(), static_cast<std::size_t>(from),
                    page->story().frames().size());
  return std::move(html).str();
}

std::vector<int> LabSession::follow() {
  const page::SessionPage* page = session_.page();
  if (page == nullptr) {
    return {};
  }
  layout_.follow(page->story().states());
  return marks_.follow(page->story());
}

std::string LabSession::state(int state) {
  const page::SessionPage* page = session_.page();
  if (page == nullptr || state < 0 ||
      static_cast<std::size_t>(state) >= page->story().states().size()) {
    return {};
  }
  follow();
  const page::Story& story = page->story();
  std::ostringstream html;
  page::writeState(html, story.states()[static_cast<std::size_t>(state)], marks_.of(state),
                   layout_.of(state));
  return std::move(html).str();
}

std::string LabSession::picture() const {
  std::ostringstream svg;
  session_.lab().picture(svg);
  return std::move(svg).str();
}

std::string LabSession::plot(double width) const {
  const std::optional<lab::Plot>& plotted = session_.lab().plotted();
  return plotted ? lab::svgOf(*plotted, width) : std::string();
}

std::string LabSession::addFile(std::string_view name, std::string_view content) {
  std::string plain;
  for (char c : name) {
    plain += common::isSpace(c) || c == '/' ? '-' : c;
  }
  if (plain.empty()) {
    plain = "file";
  }
  // "run.txt" becomes "run-2.txt", "run-3.txt", ...; a name without an extension gets the
  // number at its end.
  const std::size_t dot = plain.rfind('.');
  const std::size_t stem = dot == std::string::npos || dot == 0 ? plain.size() : dot;
  std::string used = plain;
  for (int k = 2; exists(used); ++k) {
    used = plain.substr(0, stem) + '-' + std::to_string(k) + plain.substr(stem);
  }
  std::ofstream(used, std::ios::binary | std::ios::trunc)
      .write(content.data(), static_cast<std::streamsize>(content.size()));
  addedFiles_.push_back(used);
  return used;
}

}  // namespace unionfind::web
