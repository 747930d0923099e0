#include "lab/compare.hpp"

#include <cstdio>
#include <random>
#include <sstream>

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
      for (const Operation& operation : script) {
        switch (operation.kind) {
          case Operation::Kind::unify:
            forest.unify(operation.a, operation.b);
            finds += 2;
            break;
          case Operation::Kind::find:
            forest.getGroup(operation.a);
            finds += 1;
            break;
          case Operation::Kind::connected:
            forest.isConnected(operation.a, operation.b);
            finds += 2;
            break;
        }
      }
      const run::DepthSummary summary =
          run::summarize(run::checkForest(forest.parents.get(), forest.N).depth);
      rows.push_back(
          {join, find, summary.tallest, summary.meanDepth, forest.getParentCount, finds});
    }
  }
  return rows;
}

std::vector<Operation> randomScript(int n, std::int64_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> node(0, n - 1);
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

std::string sizesTable(unsigned seed) {
  std::vector<std::vector<PairOutcome>> columns;
  std::string table = "steps per find at N =\nrules        ";
  for (int n = 1 << 8; n <= 1 << 20; n *= 4) {
    const UnionFind fresh(n, UnionFind::quiet, nowhere());
    columns.push_back(compareRules(fresh, randomScript(n, n, seed)));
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
