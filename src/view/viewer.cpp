#include "view/viewer.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <unionfind/text_chunk.hpp>
#include <unionfind/union_find.hpp>
#include <utility>
#include <vector>

#include "common/counted.hpp"
#include "common/diagnostic.hpp"
#include "common/version.hpp"
#include "drawing/drawing.hpp"
#include "page/run_page.hpp"
#include "run/forest_check.hpp"
#include "run/saved_run.hpp"

namespace unionfind::view {

using common::counted;
using common::kVersion;
using common::writeDiagnostic;
using drawing::DrawOptions;
using drawing::Marks;
using drawing::View;
using drawing::walkLine;
using run::Answer;
using run::DepthSummary;
using run::summarize;

namespace {

constexpr std::string_view kUsage =
    "usage: unionfind-view [--svg | --html] [--focus | --full] [--color=WHEN] [FILE]\n"
    "Draws the forest of a unionfind run and the walk of each question asked in it.\n"
    "Reads what unionfind wrote from FILE, or from standard input when FILE is absent or -.\n"
    "  --svg           draw an SVG picture instead of text\n"
    "  --html          write a page that steps through every walk\n"
    "  --focus         draw only the trees with a question, and in them only the walks\n"
    "                  (the default above 2000 nodes, or for a picture over 4096 pixels)\n"
    "  --full          draw every node, however many\n"
    "  --color=WHEN    colour the text drawing: auto (at a terminal), always or never\n"
    "  --help          show this and exit\n"
    "  --version       show the version and exit\n";

// The walk lines, written in chunks.
using WalkLines = TextChunk<std::size_t{64} * 1024>;

void report(std::ostream& err, std::string_view message) {
  writeDiagnostic(err, "unionfind-view", message);
}

struct Options {
  bool help = false;
  bool version = false;
  bool svg = false;
  bool html = false;
  View view = View::kAuto;
  std::optional<bool> colour;  // none: as the caller says for auto
  std::string_view file = "-";
};

// The options that each set one flag of Options.
struct Flag {
  std::string_view word;
  bool Options::*field;
};
constexpr Flag kFlags[] = {{"--help", &Options::help},
                           {"--version", &Options::version},
                           {"--svg", &Options::svg},
                           {"--html", &Options::html}};

// The options, or none (after a message) when the arguments are wrong.
std::optional<Options> parseArguments(std::span<const std::string_view> arguments,
                                      std::ostream& err) {
  // A wrong call: the reason, then the usage. Returns no options.
  const auto wrong = [&err](const std::string& reason) {
    report(err, reason + "\n" + std::string(kUsage));
    return std::nullopt;
  };
  Options options;
  bool haveFile = false;
  int views = 0;  // --focus and --full given
  for (std::string_view argument : arguments) {
    if (const auto* flag = std::find_if(std::begin(kFlags), std::end(kFlags),
                                        [&](const Flag& f) { return f.word == argument; });
        flag != std::end(kFlags)) {
      options.*(flag->field) = true;
    } else if (argument == "--focus") {
      options.view = View::kFocus;
      ++views;
    } else if (argument == "--full") {
      options.view = View::kFull;
      ++views;
    } else if (argument == "--color=always" || argument == "--color") {  // as GNU tools take it
      options.colour = true;
    } else if (argument == "--color=never") {
      options.colour = false;
    } else if (argument == "--color=auto") {
      options.colour.reset();
    } else if (argument.starts_with("-") && argument != "-") {
      return wrong("unknown option " + std::string(argument));
    } else if (haveFile) {
      return wrong("more than one FILE");
    } else {
      options.file = argument;
      haveFile = true;
    }
  }
  if (options.svg && options.html) {
    return wrong("--svg and --html do not go together");
  }
  if (views > 1) {
    return wrong("--focus and --full do not go together");
  }
  return options;
}

// The walks of the answered questions, as the table has them.
class Walks {
 public:
  // `depth` as checkForest gives it for `parents`.
  Walks(const std::vector<int>& parents, const std::vector<int>& depth,
        const std::vector<Answer>& answers)
      : parents_(parents), depth_(depth), answers_(answers) {}

  bool inTable(long long node) const {
    return node >= 0 && node < static_cast<long long>(parents_.size());
  }

  // The walk of each answer whose node is in the table, in the order of the answers. O(the
  // answers).
  Marks marks() const {
    Marks marks;
    for (const Answer& answer : answers_) {
      if (inTable(answer.node)) {
        const auto node = static_cast<int>(answer.node);
        marks.walks.push_back({node, depth_[static_cast<std::size_t>(node)]});
      }
    }
    return marks;
  }

  // Writes one line per answer ("0 → 1 → 3 (2 steps)", broken into lines of at most `columns`)
  // and reports every answer that the table contradicts on `err`. Returns whether all answers
  // were right, and adds up the steps of the walks for steps(). O(the steps of the walks).
  bool write(std::ostream& out, std::ostream& err, bool colour, int columns) {
    bool allRight = true;
    WalkLines text(out);
    for (const Answer& answer : answers_) {
      if (!inTable(answer.node)) {
        text << answer.node << " is not in the table\n";
        report(err, "the answer for node " + std::to_string(answer.node) +
                        " names a node outside the table (0 to " +
                        std::to_string(parents_.size() - 1) + ")");
        allRight = false;
        continue;
      }
      const int node = static_cast<int>(answer.node);
      int root = node;
      for (; parents_[static_cast<std::size_t>(root)] != root;
           root = parents_[static_cast<std::size_t>(root)]) {
      }
      const int steps = depth_[static_cast<std::size_t>(node)];
      steps_ += steps;
      text << walkLine(parents_.data(), node, steps, colour, columns);
      if (answer.root != root) {
        text << "  ✗ the transcript says " << answer.root;
        report(err, "the root for " + std::to_string(node) + " is " + std::to_string(root) +
                        ", not " + std::to_string(answer.root));
        allRight = false;
      }
      text << '\n';
    }
    return allRight;
  }

  // The steps of the walks written so far.
  std::int64_t steps() const { return steps_; }

 private:
  const std::vector<int>& parents_;
  const std::vector<int>& depth_;
  const std::vector<Answer>& answers_;
  std::int64_t steps_ = 0;
};

// The summary's parts: "20 nodes in 7 trees", "the tallest has height 4", "mean depth 1.85",
// "3 questions took 7 steps".
std::vector<std::string> summary(const std::vector<int>& depth, std::size_t questions,
                                 std::int64_t steps) {
  const DepthSummary forest = summarize(depth);
  return {counted(static_cast<long long>(depth.size()), "node", "nodes") + " in " +
              counted(forest.trees, "tree", "trees"),
          "the tallest has height " + std::to_string(forest.tallest),
          "mean depth " + forest.meanDepth,
          counted(static_cast<long long>(questions), "question", "questions") + " took " +
              counted(steps, "step", "steps")};
}

// The parts joined by "; ", a line broken between two parts where it would pass `columns`.
std::string joined(const std::vector<std::string>& parts, std::size_t columns) {
  std::string text;
  std::size_t lineStart = 0;
  for (const std::string& part : parts) {
    if (!text.empty()) {
      const bool fits = text.size() - lineStart + 2 + part.size() <= columns;
      text += fits ? "; " : ";\n";
      lineStart = fits ? lineStart : text.size();
    }
    text += part;
  }
  return text;
}

// The saved run in options.file, or none after a message on `err`. O(the run's length).
std::optional<run::SavedRun> readRun(const Options& options, std::streambuf& standardInput,
                                     std::ostream& err) {
  run::RunFault fault;
  std::optional<run::SavedRun> saved =
      run::readSavedRun(std::string(options.file), &standardInput, fault);
  if (!saved) {
    report(err, fault.kind == run::RunFault::Kind::kNoTable
                    ? std::string(run::kNoTableLine) + " in the transcript"
                    : fault.message);
  }
  return saved;
}

// What is drawn of a saved run, and how.
struct Drawing {
  const run::SavedRun& saved;
  Walks& walks;
  std::size_t questions;  // the answers whose node is in the table
  DrawOptions options;    // its columns also for the walk lines and the summary
};

// The text drawing, the key, the walk lines and the summary. Returns whether every answer was
// right. O(N + the walks' steps).
bool writeText(std::ostream& out, std::ostream& err, const Drawing& drawing, bool colour) {
  const std::vector<int>& parents = drawing.saved.transcript.parents;
  drawTrees(out, parents.data(), static_cast<int>(parents.size()), drawing.walks.marks(), colour,
            drawing.options);
  out << '\n';
  const int columns = drawing.options.columns;
  const bool allRight = drawing.walks.write(out, err, colour, columns);
  out << joined(summary(drawing.saved.depth, drawing.questions, drawing.walks.steps()),
                static_cast<std::size_t>(columns))
      << '\n';
  return allRight;
}

// The SVG picture, the summary as its caption. Returns whether every answer was right. O(N +
// the walks' steps).
bool writeSvg(std::ostream& out, std::ostream& err, const Drawing& drawing) {
  // The walks first: they count the steps that the caption gives.
  std::ostream nowhere(nullptr);
  const bool allRight = drawing.walks.write(nowhere, err, false, 0);
  const std::vector<int>& parents = drawing.saved.transcript.parents;
  drawPicture(
      out, parents.data(), static_cast<int>(parents.size()), drawing.walks.marks(),
      "unionfind forest: " +
          joined(summary(drawing.saved.depth, drawing.questions, drawing.walks.steps()), SIZE_MAX),
      drawing.options);
  return allRight;
}

// The step-through page. Returns whether every answer was right. O(N * the states + the
// walks' steps squared).
bool writeHtml(std::ostream& out, std::ostream& err, const Drawing& drawing) {
  // The page's frames come from the structure over the table; its own lines go nowhere.
  std::ostream nowhere(nullptr);
  const std::vector<int>& parents = drawing.saved.transcript.parents;
  const UnionFind forest(
      static_cast<int>(parents.size()), false, nowhere,
      [&](int* table, int /*n*/) { std::copy(parents.begin(), parents.end(), table); });
  page::writeRunPage(out, forest, drawing.saved.transcript.answers);
  return drawing.walks.write(nowhere, err, false, 0);
}

}  // namespace

int runViewer(std::span<const std::string_view> arguments, std::streambuf& standardInput,
              std::ostream& out, std::ostream& err, bool colour, void (*afterReading)(),
              int columns) {
  const std::optional<Options> options = parseArguments(arguments, err);
  if (!options) {
    return 2;
  }
  if (options->help || options->version) {
    if (options->help) {
      out << kUsage;
    } else {
      out << "unionfind-view " << kVersion << '\n';
    }
    out.flush();
    return out ? 0 : 1;
  }
  const std::optional<run::SavedRun> saved = readRun(*options, standardInput, err);
  if (afterReading != nullptr) {
    afterReading();
  }
  if (!saved) {
    return 1;
  }
  const run::Transcript& transcript = saved->transcript;
  Walks walks(transcript.parents, saved->depth, transcript.answers);
  std::size_t questions = 0;
  for (const Answer& answer : transcript.answers) {
    questions += walks.inTable(answer.node) ? 1 : 0;
  }
  const Drawing drawing{*saved, walks, questions,
                        DrawOptions{.view = options->view, .columns = columns}};
  bool allRight = options->html  ? writeHtml(out, err, drawing)
                  : options->svg ? writeSvg(out, err, drawing)
                                 : writeText(out, err, drawing, options->colour.value_or(colour));
  if (transcript.cutAnswer) {
    report(err, "the last answer is cut short: \"" + *transcript.cutAnswer + "\"");
    allRight = false;
  }
  out.flush();
  if (!out) {
    report(err, "cannot write to standard output");
    return 1;
  }
  return allRight ? 0 : 1;
}

}  // namespace unionfind::view
