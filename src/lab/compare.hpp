#pragma once
// The rules side by side: one script of unify, find and connected operations run from one
// forest under each of the twelve pairs of rules, on copies, and what each pair left behind.
//
//   std::vector<Operation> script = {{Operation::Kind::unify, 0, 1}, {Operation::Kind::find, 1}};
//   std::vector<PairOutcome> rows = compareRules(forest, script);  // size walk first, none split
//   last std::string text = tableOf(rows);                           // a header, then a row a pair

#include <cstdint>
#include <span>
#include <string>
#include <unionfind/union_find.hpp>
#include <vector>

namespace unionfind::lab {

// One operation of a script; b is not used by find.
struct Operation {
  enum class Kind { unify, find, connected };
  Kind kind;
  int a;
  int b = 0;
};

// What a script left under one pair of rules: the tallest tree and the mean depth of the
// forest at the end, the parent steps taken in all and the finds (getGroup calls) that took
// them.
struct PairOutcome {
  UnionRule join;
  FindRule find;
  int tallest;
  std::string meanDepth;  // with two decimals
  std::int64_t steps;
  std::int64_t finds;
  // The parent steps so far after some of the operations, at most kCurvePoints of them
  // evenly spread, the last included: (operations so far, steps so far).
  std::vector<std::pair<std::int64_t, std::int64_t>> curve;
};

inline constexpr std::int64_t kCurvePoints = 200;

// Runs `script` from `start` under each pair of rules, union rule by union rule (size, rank,
// none), each with the find rules in order (walk, compress, halve, split), on a quiet copy
// whose counters start at 0. `start` is not changed. Needs nodes of the script in range.
// O(12 * (N + the script's steps)).
std::vector<PairOutcome> compareRules(const UnionFind& start, std::span<const Operation> script);

// `count` operations on n nodes, each a unify of two random nodes or a find of one, with even
// odds, drawn from a generator of their own seeded with `seed`. Needs n > 0. O(count).
std::vector<Operation> randomScript(int n, std::int64_t count, unsigned seed);

// The table of `rows`: a header line, then one line a pair, which starts with the pair's rule
// words as the rule command takes them ("size walk") and gives the tallest tree, the mean
// depth, the steps in all and the steps per find. Each line ends in '\n'. O(rows).
std::string tableOf(const std::vector<PairOutcome>& rows);

// For N = 2^8, 2^10, ..., 2^20 a fresh forest of N nodes and N random operations (as
// randomScript draws them from `seed`) under each pair: a header line of the N, then one line a
// pair with its steps per find at each N. O(12 * 1.4 million operations).
std::string sizesTable(unsigned seed);

// One line of a plot: its name and its points.
struct Series {
  std::string name;
  std::vector<std::pair<double, double>> points;
};

// A plot: its lines, its title, its axes' names with their units, whether the x axis is on a
// log scale (base 2), and whether the values of its linear axes are counts, ticked at whole
// numbers.
struct Plot {
  std::vector<Series> lines;
  std::string title;
  std::string xAxis;
  std::string yAxis;
  bool logX = false;
  bool counts = false;
};

// The ticks of a linear axis from 0 for values up to `most` (> 0): 0, then every step up to
// the first tick at or above `most`, where the axis ends. The step is the smallest of 1, 2,
// 2.5 and 5 times a power of ten that gives at most `mostTicks` ticks past 0 (1 to 6), and so
// 4 to 6 of them for mostTicks 6; for `whole` numbers it is 1 at least and never 2.5, so that
// a `most` under 4 gets fewer, and one from 12 to 15 gets three, of 5. O(the ticks).
std::vector<double> axisTicks(double most, bool whole, int mostTicks = 6);

// The width of a plot as compare writes it to its file.
inline constexpr double kPlotWidth = 900;

// The SVG of `plot`, `width` pixels wide (300 at least): its lines told apart by colour and
// dash, with a legend, both axes named, and text of 12 px and more. At kPlotWidth and wider
// the legend stands at the right of the axes; narrower, below them in two columns, and the
// title takes as many lines as it needs, so that the text keeps its size on a narrow screen.
// The linear axes are ticked as axisTicks gives, x with fewer ticks where their numbers would
// not fit, and end at their last tick; a log axis has five ticks at powers of two. Needs a
// first line with a point. O(the points).
std::string svgOf(const Plot& plot, double width = kPlotWidth);

// The plot of the rows' curves: parent steps so far against operations so far. O(the points).
Plot curvesPlot(const std::vector<PairOutcome>& rows, const std::string& title);

// The plot that sizesTable tabulates: steps per find against N, N on a log scale. O(12 * 1.4
// million operations), as sizesTable.
Plot sizesPlot(unsigned seed);

}  // namespace unionfind::lab
