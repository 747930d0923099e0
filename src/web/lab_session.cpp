#include "web/lab_session.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>

#include "lab/session.hpp"

namespace unionfind::web {

namespace {

// The commands whose FILE argument the lab writes.
constexpr std::array<std::string_view, 3> kWritingCommands = {"save", "svg", "html"};

// White space as the lab's reader has it (the C locale's). O(1).
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The words of `line`, as the lab's reader takes them. O(length).
std::vector<std::string> wordsOf(std::string_view line) {
  std::vector<std::string> words;
  for (std::size_t at = 0; at < line.size();) {
    if (isSpace(line[at])) {
      ++at;
      continue;
    }
    std::size_t end = at;
    while (end < line.size() && !isSpace(line[end])) {
      ++end;
    }
    words.emplace_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

// The lines of `text`, each without its line end. O(length).
std::vector<std::string> linesOf(std::string_view text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    lines.emplace_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// Takes the last line, line end included, off `text`, which must end with one; returns it
// without its line end. O(the line).
std::string takeLastLine(std::string& text) {
  assert(text.ends_with('\n'));
  const std::size_t start = text.rfind('\n', text.size() - 2);
  const std::size_t from = start == std::string::npos ? 0 : start + 1;
  std::string line = text.substr(from, text.size() - 1 - from);
  text.resize(from);
  return line;
}

// Whether there is a file (or anything else) named `file`. O(1).
bool exists(const std::string& file) {
  struct stat info {};
  return stat(file.c_str(), &info) == 0;
}

// What `file` holds, or none when it cannot be opened. O(its length).
std::optional<std::string> readFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct LabRun {
  std::string output;
  std::string errors;
};

// unionfind-lab with `arguments`, reading `script`, as through pipes (no prompts, no
// drawings). O(the script's commands).
LabRun runLab(const std::vector<std::string_view>& arguments, const std::string& script,
              unsigned seed) {
  std::stringbuf in(script, std::ios::in);
  std::ostringstream out;
  std::ostringstream err;
  lab::Settings settings;
  settings.typed = true;  // someone types each line in the page, so messages name no line
  settings.seed = seed;
  lab::runLab(arguments, in, out, err, settings);
  return {std::move(out).str(), std::move(err).str()};
}

}  // namespace

LabSession::LabSession(std::string_view count, unsigned seed, std::string directory)
    : directory_(std::move(directory)), seed_(seed) {
  if (!count.empty()) {
    // The lab's new takes a count as its N argument does, and says so when the count is not
    // one or does not fit in memory, where the argument would end the lab. A line end in
    // `count` stays in its one line.
    std::string check = "new " + std::string(count);
    std::replace(check.begin(), check.end(), '\n', ' ');
    const LabRun checked = runLab({}, check + '\n', seed);
    if (checked.errors.empty()) {
      count_ = count;
    } else {
      startRefusal_ = linesOf(checked.errors).front();
    }
  }
  opening_ = output_ = replay("").output;
}

LabSession::Replay LabSession::replay(const std::string& more) {
  for (const AddedFile& file : addedFiles_) {
    std::ofstream(file.name, std::ios::binary | std::ios::trunc) << file.content;
  }
  std::string script;
  for (const std::string& performed : lines_) {
    script += performed + '\n';
  }
  if (!more.empty()) {
    script += more + '\n';
  }
  std::vector<std::string_view> arguments;
  if (!count_.empty()) {
    arguments.emplace_back(count_);
  }
  LabRun run = runLab(arguments, script, seed_);
  return {std::move(run.output), linesOf(run.errors)};
}

void LabSession::makePage() {
  if (pageMade_) {
    return;
  }
  const std::string pageFile = directory_ + "/page.html";
  const std::string pictureFile = directory_ + "/picture.svg";
  std::remove(pageFile.c_str());
  std::remove(pictureFile.c_str());
  // The session's own two commands come last: each writes one line ("wrote 30 frames to
  // ...", "drew 12 nodes to ...") or refuses with one; html records no frame, and svg's
  // comes after the page is written.
  Replay replayed = replay("html " + pageFile + "\nsvg " + pictureFile);
  if (std::optional<std::string> picture = readFile(pictureFile)) {
    takeLastLine(replayed.output);
    picture_ = std::move(*picture);
  } else {
    replayed.faults.pop_back();
    picture_.clear();
  }
  if (std::optional<std::string> page = readFile(pageFile)) {
    const std::string wrote = takeLastLine(replayed.output);  // "wrote K frames to FILE"
    const std::string_view count = std::string_view(wrote).substr(wrote.find(' ') + 1);
    std::from_chars(count.data(), count.data() + count.size(), frameCount_);
    page_ = std::move(*page);
    pageRefusal_.clear();
  } else {
    pageRefusal_ = replayed.faults.back();
    frameCount_ = 0;
    page_.clear();
  }
  pageMade_ = true;
}

int LabSession::frameCount() {
  makePage();
  return frameCount_;
}

const std::string& LabSession::page() {
  makePage();
  return page_;
}

const std::string& LabSession::pageRefusal() {
  makePage();
  return pageRefusal_;
}

const std::string& LabSession::picture() {
  makePage();
  return picture_;
}

Outcome LabSession::run(std::string_view line) {
  const std::vector<std::string> words = wordsOf(line);
  Outcome outcome;
  if (words.empty()) {
    return outcome;
  }
  if (words.size() == 1 && words[0] == "quit") {
    outcome.refusal = "unionfind-lab: the session in the page ends when the page is closed";
    return outcome;
  }
  std::string joined = words[0];
  for (std::size_t i = 1; i < words.size(); ++i) {
    joined += ' ' + words[i];
  }
  Replay replayed = replay(joined);
  // The lines before were performed, so they are again, and write what they wrote then.
  assert(replayed.output.starts_with(output_));
  if (!replayed.faults.empty()) {
    assert(replayed.faults.size() == 1 && replayed.output == output_);
    outcome.refusal = std::move(replayed.faults.front());
    return outcome;
  }
  lines_.push_back(std::move(joined));
  outcome.result = replayed.output.substr(output_.size());
  output_ = std::move(replayed.output);
  pageMade_ = false;
  for (std::string_view writer : kWritingCommands) {
    if (words.size() == 2 && words[0] == writer) {
      outcome.written = words[1];
    }
  }
  return outcome;
}

std::string LabSession::addFile(std::string_view name, std::string content) {
  std::string plain;
  for (char c : name) {
    plain += isSpace(c) || c == '/' ? '-' : c;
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
  std::ofstream(used, std::ios::binary | std::ios::trunc) << content;
  addedFiles_.push_back({used, std::move(content)});
  return used;
}

}  // namespace unionfind::web
