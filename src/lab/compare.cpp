#include "lab/compare.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>

#include "common/markup_text.hpp"
#include "common/rule_names.hpp"
#include "run/forest_check.hpp"

namespace unionfind::lab {

namespace {

// Where a copy's lines would go: nowhere, as the copies are quiet and list nothing.
std::ostream& nowhere() {
  static std::ostream stream(nullptr);
  return stream;
}

// "1.75": `total / count` with two decimals, "0.00" for no count. O(1).
std::string perOne(std::int64_t total, std::int64_t count) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f",
                count == 0 ? 0.0 : static_cast<double>(total) / static_cast<double>(count));
  return text;
}

// The pair's words, as the rule command takes them: "size walk". O(1).
std::string wordsOf(UnionRule join, FindRule find) {
  return std::string(common::ruleName(join)) + " " + std::string(common::ruleName(find));
}

// `text` padded on the left to `width`. O(width).
std::string right(const std::string& text, std::size_t width) {
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

// `text` padded on the right to `width`. O(width).
std::string left(const std::string& text, std::size_t width) {
  return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

}  // namespace

std::vector<PairOutcome> compareRules(const UnionFind& start, std::span<const Operation> script) {
  std::vector<PairOutcome> rows;
  for (UnionRule join : common::kUnionRules) {
    for (FindRule find : common::kFindRules) {
      UnionFind forest = start;
      forest.out = &nowhere();
      forest.debug = false;
      forest.getParentCount = 0;
      forest.compareCount = 0;
      forest.setRules(find, join);
      std::int64_t finds = 0;
      std::vector<std::pair<std::int64_t, std::int64_t>> curve;
      const auto total = static_cast<std::int64_t>(script.size());
      const std::int64_t every = std::max<std::int64_t>(1, total / kCurvePoints);
      std::int64_t done = 0;
      for (const Operation& operation : script) {
        switch (operation.kind) {
          case Operation::Kind::unify:
            forest.unify(operation.a, operation.b);
            break;
          case Operation::Kind::find:
            forest.getGroup(operation.a);
            break;
          case Operation::Kind::connected:
            forest.isConnected(operation.a, operation.b);
            break;
        }
        // A unify and a connected each find the roots of both their nodes.
        finds += operation.kind == Operation::Kind::find ? 1 : 2;
        ++done;
        if (done % every == 0 || done == total) {
          curve.emplace_back(done, forest.getParentCount);
        }
      }
      const run::DepthSummary summary =
          run::summarize(run::checkForest(forest.parents.get(), forest.N).depth);
      rows.push_back({join, find, summary.tallest, summary.meanDepth, forest.getParentCount, finds,
                      std::move(curve)});
    }
  }
  return rows;
}

std::vector<Operation> randomScript(int n, std::int64_t count, unsigned seed) {
  std::mt19937 random(seed);
  // A node from the generator's next 32 bits, the same with every C++ library (its
  // distributions are each library's own): the high bits of their product with n.
  const auto node = [n](std::mt19937& from) {
    return static_cast<int>((static_cast<std::uint64_t>(from()) * static_cast<std::uint64_t>(n)) >>
                            32);
  };
  std::vector<Operation> script;
  script.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) {
    if ((random() & 1U) == 0) {
      const int a = node(random);
      script.push_back({Operation::Kind::unify, a, node(random)});
    } else {
      script.push_back({Operation::Kind::find, node(random)});
    }
  }
  return script;
}

std::string tableOf(const std::vector<PairOutcome>& rows) {
  std::string table = "rules          tallest  mean depth       steps  steps per find\n";
  for (const PairOutcome& row : rows) {
    table += left(wordsOf(row.join, row.find), 13) + right(std::to_string(row.tallest), 9) +
             right(row.meanDepth, 12) + right(std::to_string(row.steps), 12) +
             right(perOne(row.steps, row.finds), 16) + '\n';
  }
  return table;
}

namespace {

// The sizes that compare sizes runs: N = 2^8, 2^10, ..., 2^20.
std::vector<int> comparedSizes() {
  std::vector<int> sizes;
  for (int n = 1 << 8; n <= 1 << 20; n *= 4) {
    sizes.push_back(n);
  }
  return sizes;
}

// Each pair's outcomes at each compared size, by size. O(12 * 1.4 million operations).
std::vector<std::vector<PairOutcome>> bySize(unsigned seed) {
  std::vector<std::vector<PairOutcome>> columns;
  for (int n : comparedSizes()) {
    const UnionFind fresh(n, UnionFind::quiet, nowhere());
    columns.push_back(compareRules(fresh, randomScript(n, n, seed)));
  }
  return columns;
}

// The colours and dashes of the plot's lines: four colours that stay apart for the common
// kinds of colour blindness, and three dashes, one a union rule.
constexpr const char* kColours[] = {"#0072b2", "#d55e00", "#009e73", "#cc79a7"};
constexpr const char* kDashes[] = {"", "8 4", "2 3"};

// `value` with at most two decimals, and none that end in zero. O(1).
std::string shortNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string written = text;
  while (written.back() == '0') {
    written.pop_back();
  }
  if (written.back() == '.') {
    written.pop_back();
  }
  return written;
}

// One line of the legend, or of the plot: its stroke, in colour and dash. O(1).
std::string strokeOf(std::size_t line) {
  std::string stroke = " stroke=\"" + std::string(kColours[line % 4]) + "\" stroke-width=\"2\"";
  const char* dash = kDashes[(line / 4) % 3];
  if (*dash != '\0') {
    stroke += " stroke-dasharray=\"" + std::string(dash) + "\"";
  }
  return stroke;
}

}  // namespace

namespace {

// The words of `text` in lines of at most `most` characters (a longer word on its own). O(length).
std::vector<std::string> wrapped(const std::string& text, std::size_t most) {
  std::vector<std::string> lines(1);
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    if (!lines.back().empty() && lines.back().size() + 1 + word.size() > most) {
      lines.emplace_back();
    }
    lines.back() += (lines.back().empty() ? "" : " ") + word;
  }
  return lines;
}

}  // namespace

std::vector<double> axisTicks(double most, bool whole, int mostTicks) {
  constexpr double kMultiples[] = {1, 2, 2.5, 5};
  // A step of `power` gives mostTicks ticks or more, so no smaller step is passed over.
  double power = std::pow(10.0, std::floor(std::log10(most / mostTicks)));
  if (whole) {
    power = std::max(power, 1.0);
  }
  for (;; power *= 10) {
    for (double multiple : kMultiples) {
      const double step = multiple * power;
      if (whole && step != std::floor(step)) {
        continue;
      }
      // Past 0 the ticks reach `most`; the tolerance keeps 0.6 / 0.2 at three.
      const double count = std::ceil(most / step - 1e-9);
      if (count <= mostTicks) {
        std::vector<double> ticks;
        for (int tick = 0; tick <= static_cast<int>(count); ++tick) {
          ticks.push_back(multiple * power * tick);
        }
        return ticks;
      }
    }
  }
}

std::string svgOf(const Plot& plot, double width) {
  const std::vector<Series>& lines = plot.lines;
  const bool wide = width >= kPlotWidth;
  const double kWidth = std::max(width, 300.0);
  constexpr double kRowHeight = 22;
  // Wide, the legend takes a column at the right; narrow, two columns under the axes.
  const std::size_t legendRows = wide ? lines.size() : (lines.size() + 1) / 2;
  const double legendHeight = wide ? 0 : static_cast<double>(legendRows) * kRowHeight + 10;
  // The title at 18 px on one line when wide; at 16 px in lines of the width when narrow
  // (about 9 px a character).
  const std::vector<std::string> title =
      wide ? std::vector<std::string>{plot.title}
           : wrapped(plot.title, static_cast<std::size_t>((kWidth - 24) / 9));
  constexpr double kLeft = 90;
  const double kRight = wide ? 210 : 20;
  const double kTop = 50 + static_cast<double>(title.size() - 1) * 22;
  constexpr double kBottom = 70;
  const double plotHeight = wide ? 440 : 220;
  const double kHeight = kTop + plotHeight + kBottom + legendHeight;
  const auto xOf = [&](double x) { return plot.logX ? std::log2(std::max(x, 1.0)) : x; };
  // The ranges: x from 0 (from the smallest N on a log scale), y from 0; neither empty.
  double xMin = plot.logX ? xOf(lines.front().points.front().first) : 0;
  double xMax = xMin + 1;
  double yMax = 1;
  for (const Series& line : lines) {
    for (const auto& [x, y] : line.points) {
      xMin = std::min(xMin, xOf(x));
      xMax = std::max(xMax, xOf(x));
      yMax = std::max(yMax, y);
    }
  }
  const double plotWidth = kWidth - kLeft - kRight;
  // The ticks: on a linear axis as axisTicks gives them, the axis ending at the last; on the
  // log axis, five evenly spread. The x axis takes as many as have room for their numbers,
  // about 8 px a digit, the last perhaps one digit longer than the largest value.
  const std::vector<double> yTicks = axisTicks(yMax, plot.counts);
  yMax = yTicks.back();
  std::vector<double> xTicks;
  if (plot.logX) {
    for (int tick = 0; tick <= 4; ++tick) {
      xTicks.push_back(std::exp2(xMin + (xMax - xMin) * tick / 4));
    }
  } else {
    const double numberRoom = 8 * static_cast<double>(shortNumber(xMax).size() + 1) + 16;
    xTicks =
        axisTicks(xMax, plot.counts, std::clamp(static_cast<int>(plotWidth / numberRoom), 1, 6));
    xMax = xTicks.back();
  }
  const auto px = [&](double x) { return kLeft + (xOf(x) - xMin) / (xMax - xMin) * plotWidth; };
  const auto py = [&](double y) { return kTop + plotHeight - y / yMax * plotHeight; };
  std::ostringstream svg;
  svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\"" << kHeight
      << "\" viewBox=\"0 0 " << kWidth << ' ' << kHeight
      << "\" font-family=\"sans-serif\" font-size=\"14\">\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  for (std::size_t i = 0; i < title.size(); ++i) {
    svg << "<text x=\"" << (wide ? kLeft : 12) << "\" y=\"" << 28 + static_cast<double>(i) * 22
        << "\" font-size=\"" << (wide ? 18 : 16) << "\">" << common::escapeMarkup(title[i])
        << "</text>\n";
  }
  // The axes, their ticks, and their names.
  svg << "<path d=\"M" << kLeft << ' ' << kTop << "V" << kTop + plotHeight << "H"
      << kLeft + plotWidth << "\" stroke=\"#000000\" fill=\"none\"/>\n";
  for (std::size_t tick = 0; tick < std::max(yTicks.size(), xTicks.size()); ++tick) {
    if (tick < yTicks.size()) {
      svg << "<text x=\"" << kLeft - 8 << "\" y=\"" << py(yTicks[tick]) + 5
          << "\" text-anchor=\"end\">" << shortNumber(yTicks[tick]) << "</text>\n";
    }
    if (tick < xTicks.size()) {
      svg << "<text x=\"" << px(xTicks[tick]) << "\" y=\"" << kTop + plotHeight + 22
          << "\" text-anchor=\"middle\">" << shortNumber(xTicks[tick]) << "</text>\n";
    }
  }
  // The x axis's name under the axes, or, narrow, in the middle of the width, which it needs.
  svg << "<text x=\"" << (wide ? kLeft + plotWidth / 2 : kWidth / 2) << "\" y=\""
      << kTop + plotHeight + kBottom - 20 << "\" text-anchor=\"middle\">"
      << common::escapeMarkup(plot.xAxis) << "</text>\n"
      << "<text transform=\"translate(24 " << kTop + plotHeight / 2
      << ") rotate(-90)\" text-anchor=\"middle\">" << common::escapeMarkup(plot.yAxis)
      << "</text>\n";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    svg << "<polyline fill=\"none\"" << strokeOf(i) << " points=\"";
    for (const auto& [x, y] : lines[i].points) {
      svg << px(x) << ',' << py(y) << ' ';
    }
    svg << "\"/>\n";
    const double row = static_cast<double>(wide ? i : i % legendRows);
    const double legendY = (wide ? kTop + 10 : kTop + plotHeight + kBottom + 10) + row * kRowHeight;
    const double legendX = wide             ? kWidth - kRight + 20
                           : i < legendRows ? 12
                                            : std::floor(kWidth / 2) + 6;
    // Its sample of the line: shorter under the axes, where two columns share the width.
    const double sample = wide ? 36 : 28;
    svg << "<line x1=\"" << legendX << "\" y1=\"" << legendY << "\" x2=\"" << legendX + sample
        << "\" y2=\"" << legendY << '"' << strokeOf(i) << "/>\n<text x=\"" << legendX + sample + 8
        << "\" y=\"" << legendY + 5 << "\">" << common::escapeMarkup(lines[i].name) << "</text>\n";
  }
  svg << "</svg>\n";
  return svg.str();
}

Plot curvesPlot(const std::vector<PairOutcome>& rows, const std::string& title) {
  Plot plot{{},    title, "operations so far (unify, find, connected)", "parent steps so far",
            false, true};
  for (const PairOutcome& row : rows) {
    Series line{wordsOf(row.join, row.find), {{0, 0}}};
    for (const auto& [operations, steps] : row.curve) {
      line.points.emplace_back(static_cast<double>(operations), static_cast<double>(steps));
    }
    plot.lines.push_back(std::move(line));
  }
  return plot;
}

Plot sizesPlot(unsigned seed) {
  const std::vector<int> sizes = comparedSizes();
  const std::vector<std::vector<PairOutcome>> columns = bySize(seed);
  Plot plot{{},
            "Parent steps per find: N random operations on N nodes",
            "N, nodes (log scale)",
            "parent steps per find",
            true};
  for (std::size_t pair = 0; pair < columns.front().size(); ++pair) {
    const PairOutcome& first = columns.front()[pair];
    Series line{wordsOf(first.join, first.find), {}};
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      const PairOutcome& at = columns[i][pair];
      line.points.emplace_back(
          static_cast<double>(sizes[i]),
          at.finds == 0 ? 0.0 : static_cast<double>(at.steps) / static_cast<double>(at.finds));
    }
    plot.lines.push_back(std::move(line));
  }
  return plot;
}

std::string sizesTable(unsigned seed) {
  const std::vector<std::vector<PairOutcome>> columns = bySize(seed);
  std::string table = "steps per find at N =\nrules        ";
  for (int n : comparedSizes()) {
    table += right(std::to_string(n), 9);
  }
  table += '\n';
  for (std::size_t pair = 0; pair < columns.front().size(); ++pair) {
    const PairOutcome& first = columns.front()[pair];
    table += left(wordsOf(first.join, first.find), 13);
    for (const std::vector<PairOutcome>& column : columns) {
      table += right(perOne(column[pair].steps, column[pair].finds), 9);
    }
    table += '\n';
  }
  return table;
}

}  // namespace unionfind::lab
