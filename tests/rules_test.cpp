// The find and union rules of UnionFind, against a model of the rules written here, and the
// observer's reports of every entry a find rule changes.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <unionfind/union_find.hpp>
#include <utility>
#include <vector>

#include "rule_model.hpp"

namespace {

using unionfind::model::Model;

using unionfind::FindRule;
using unionfind::UnionRule;

constexpr std::array kFindRules{FindRule::walk, FindRule::compress, FindRule::halve,
                                FindRule::split};
constexpr std::array kUnionRules{UnionRule::size, UnionRule::rank, UnionRule::none};

const char* nameOf(FindRule rule) {
  constexpr std::array<const char*, 4> names{"walk", "compress", "halve", "split"};
  return names[static_cast<std::size_t>(rule)];
}
const char* nameOf(UnionRule rule) {
  constexpr std::array<const char*, 3> names{"size", "rank", "none"};
  return names[static_cast<std::size_t>(rule)];
}

// An observer that keeps a table of its own from the reports alone, and checks that each report
// comes before its change and tells of the table as it is.
class Shadow : public unionfind::UnionFind::Observer {
 public:
  explicit Shadow(const unionfind::UnionFind& forest)
      : table(forest.parents.get(), forest.parents.get() + forest.N), forest_(forest) {}

  void stepped(int node, int parent) override {
    EXPECT_EQ(forest_.parents[node], parent) << "a step along a link that is not there";
    ++moves_;
  }
  void found(int /*a*/, int root, std::int64_t steps) override {
    EXPECT_EQ(forest_.parents[root], root);
    EXPECT_EQ(steps, moves_) << "found counts other steps than were reported";
    moves_ = 0;
  }
  void linked(int child, int parent) override {
    EXPECT_EQ(forest_.parents[child], child) << "reported after the link";
    table[child] = parent;
  }
  void repointed(int node, int oldParent, int newParent) override {
    EXPECT_EQ(forest_.parents[node], oldParent) << "reported after the change";
    EXPECT_EQ(table[node], oldParent);
    table[node] = newParent;
  }

  std::vector<int> table;

 private:
  const unionfind::UnionFind& forest_;
  std::int64_t moves_ = 0;
};

void expectSame(const unionfind::UnionFind& forest, const Model& model) {
  ASSERT_EQ(std::vector<int>(forest.parents.get(), forest.parents.get() + forest.N), model.parent);
  EXPECT_EQ(forest.getParentCount, model.steps);
  EXPECT_EQ(forest.groupCount, model.groups);
  for (int x = 0; x < forest.N; ++x) {
    if (model.parent[x] == x) {
      EXPECT_EQ(forest.groupSize[x], model.size[x]) << "size of root " << x;
      if (model.join == UnionRule::rank) {
        EXPECT_EQ(forest.groupRank[x], model.rank[x]) << "rank of root " << x;
      }
    }
  }
}

// A random script under one pair of rules, from a forest grown by union by size first, so
// that choosing the rules meets trees of some height. Compared with the model after every
// operation; with `watched`, through an observer whose table must follow the reports.
void runScript(FindRule find, UnionRule join, bool watched, unsigned seed) {
  constexpr int kNodes = 40;
  std::mt19937 random(seed);
  auto node = [&] { return static_cast<int>(random() % kNodes); };
  std::ostringstream out;
  unionfind::UnionFind forest(kNodes, unionfind::UnionFind::quiet, out);
  Model model(kNodes);
  for (int i = 0; i < 25; ++i) {
    const int a = node();
    const int b = node();
    forest.unify(a, b);
    model.unify(a, b);
  }
  forest.setRules(find, join);
  model.choose(find, join);
  EXPECT_EQ(forest.findRule(), find);
  EXPECT_EQ(forest.unionRule(), join);
  expectSame(forest, model);
  Shadow shadow(forest);
  if (watched) {
    forest.observer = &shadow;
  }
  for (int step = 0; step < 300; ++step) {
    const int a = node();
    const int b = node();
    switch (random() % 5) {
      case 0:
        EXPECT_EQ(forest.unify(a, b), model.unify(a, b).first);
        break;
      case 1:
        EXPECT_EQ(forest.merge(a, b), model.unify(a, b).second);
        break;
      case 2:
        EXPECT_EQ(forest.getGroup(a), model.getGroup(a));
        break;
      case 3: {
        const int rootA = model.getGroup(a);
        EXPECT_EQ(forest.isConnected(a, b), rootA == model.getGroup(b));
        break;
      }
      case 4:
        if (step % 50 == 4) {  // now and then, a flat forest to grow again
          forest.compressAll();
          for (int x = 0; x < kNodes; ++x) {
            model.parent[x] = model.rootOf(x);
          }
        }
        break;
    }
    ASSERT_NO_FATAL_FAILURE(expectSame(forest, model)) << "step " << step;
    if (watched) {
      ASSERT_EQ(shadow.table, model.parent) << "step " << step;
    }
  }
}

TEST(Rules, EveryPairFollowsTheModelAfterEveryOperation) {
  for (FindRule find : kFindRules) {
    for (UnionRule join : kUnionRules) {
      for (bool watched : {false, true}) {
        SCOPED_TRACE(std::string(nameOf(join)) + " " + nameOf(find) +
                     (watched ? ", observed" : ", unobserved"));
        for (unsigned seed = 1; seed <= 4; ++seed) {
          runScript(find, join, watched, seed);
        }
      }
    }
  }
}

// With debug set, every find writes its trace line under every pair of rules, the fast one
// (halve, size) included: getGroup one, isConnected and unify one for each of their two finds.
TEST(Rules, EveryPairWritesTheTraceLineOfEachFind) {
  struct Call {
    const char* name;
    int (*run)(unionfind::UnionFind&);
    const char* lines;
  } calls[] = {
      {"getGroup", [](unionfind::UnionFind& f) { return f.getGroup(2); },
       "Looking for group id (root) of node 2\n"},
      {"isConnected", [](unionfind::UnionFind& f) { return f.isConnected(0, 3) ? 1 : 0; },
       "Looking for group id (root) of node 0\nLooking for group id (root) of node 3\n"},
      {"unify", [](unionfind::UnionFind& f) { return f.unify(3, 1); },
       "Looking for group id (root) of node 3\nLooking for group id (root) of node 1\n"},
  };
  for (FindRule find : kFindRules) {
    for (UnionRule join : kUnionRules) {
      for (const Call& call : calls) {
        SCOPED_TRACE(std::string(nameOf(join)) + " " + nameOf(find) + ", " + call.name);
        std::ostringstream out;
        unionfind::UnionFind forest(4, true, out);
        forest.setRules(find, join);
        forest.unify(0, 1);  // traced before the call under test: taken away below
        out.str("");
        call.run(forest);
        EXPECT_EQ(out.str(), call.lines);
      }
    }
  }
}

TEST(Rules, TheDefaultsAreTheWalkAndUnionBySize) {
  unionfind::UnionFind forest(4, unionfind::UnionFind::quiet);
  EXPECT_EQ(forest.findRule(), FindRule::walk);
  EXPECT_EQ(forest.unionRule(), UnionRule::size);
  EXPECT_EQ(forest.groupRank, nullptr);  // no ranks kept unless asked for
}

// parents[i] = i + 1: one chain 0 -> 1 -> ... -> n-1.
std::vector<int> chain(int n) {
  std::vector<int> table(n);
  for (int i = 0; i < n; ++i) {
    table[i] = std::min(i + 1, n - 1);
  }
  return table;
}

// The reports of one find on the chain 0 -> 1 -> 2 -> 3, in order, under each rule.
TEST(Rules, EachFindRuleReportsItsMovesAndChangesInOrder) {
  class Heard : public unionfind::UnionFind::Observer {
   public:
    std::string text;
    void stepped(int node, int parent) override { add("step " + pair(node, parent)); }
    void found(int a, int root, std::int64_t steps) override {
      add("found " + pair(a, root) + " in " + std::to_string(steps));
    }
    void repointed(int node, int oldParent, int newParent) override {
      add("repoint " + pair(node, oldParent) + " to " + std::to_string(newParent));
    }

   private:
    static std::string pair(int a, int b) { return std::to_string(a) + ":" + std::to_string(b); }
    void add(const std::string& word) { text += (text.empty() ? "" : ", ") + word; }
  };
  const struct {
    FindRule rule;
    std::string heard;
    std::vector<int> after;
  } cases[] = {
      {FindRule::walk, "step 0:1, step 1:2, step 2:3, found 0:3 in 3", {1, 2, 3, 3}},
      {FindRule::compress,
       "step 0:1, step 1:2, step 2:3, found 0:3 in 3, repoint 0:1 to 3, repoint 1:2 to 3",
       {3, 3, 3, 3}},
      {FindRule::halve, "repoint 0:1 to 2, step 0:2, step 2:3, found 0:3 in 2", {2, 2, 3, 3}},
      {FindRule::split,
       "step 0:1, repoint 0:1 to 2, step 1:2, repoint 1:2 to 3, step 2:3, found 0:3 in 3",
       {2, 3, 3, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(nameOf(c.rule));
    unionfind::UnionFind forest(4, unionfind::UnionFind::quiet);
    const std::vector<int> table = chain(4);
    std::copy(table.begin(), table.end(), forest.parents.get());
    forest.setRules(c.rule, UnionRule::size);
    Heard heard;
    forest.observer = &heard;
    EXPECT_EQ(forest.getGroup(0), 3);
    EXPECT_EQ(heard.text, c.heard);
    EXPECT_EQ(std::vector<int>(forest.parents.get(), forest.parents.get() + 4), c.after);
  }
}

TEST(Rules, ChoosingRankGivesEachRootTheHeightOfItsTree) {
  // 0 <- 1 <- 2 and 3 <- 4: heights 2 and 1; 5 alone.
  unionfind::UnionFind forest(6, unionfind::UnionFind::quiet);
  const int table[] = {0, 0, 1, 3, 3, 5};
  std::copy(std::begin(table), std::end(table), forest.parents.get());
  forest.recountGroups();
  forest.setRules(FindRule::walk, UnionRule::rank);
  EXPECT_EQ(forest.groupRank[0], 2);
  EXPECT_EQ(forest.groupRank[3], 1);
  EXPECT_EQ(forest.groupRank[5], 0);
  // The lower rank goes under whichever argument it is: 0's tree (3 nodes, rank 2) takes 3's.
  EXPECT_EQ(forest.unify(3, 0), 0);
  EXPECT_EQ(forest.groupRank[0], 2);
  // Leaving rank drops the ranks; sizes were kept all along.
  forest.setRules(FindRule::walk, UnionRule::none);
  EXPECT_EQ(forest.groupRank, nullptr);
  EXPECT_EQ(forest.sizeOf(4), 5);
  EXPECT_EQ(forest.unify(5, 4), 5);  // b's root under a's, whatever the sizes
}

TEST(Rules, CopiesAndMovesKeepTheRules) {
  unionfind::UnionFind forest(3, unionfind::UnionFind::quiet);
  forest.setRules(FindRule::split, UnionRule::rank);
  forest.unify(0, 1);
  const unionfind::UnionFind copy = forest;
  EXPECT_EQ(copy.findRule(), FindRule::split);
  EXPECT_EQ(copy.unionRule(), UnionRule::rank);
  EXPECT_EQ(copy.groupRank[0], 1);
  EXPECT_NE(copy.groupRank.get(), forest.groupRank.get());
  const unionfind::UnionFind moved = std::move(forest);
  EXPECT_EQ(moved.unionRule(), UnionRule::rank);
  EXPECT_EQ(moved.groupRank[0], 1);
}

}  // namespace
