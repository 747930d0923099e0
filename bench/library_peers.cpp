// UnionFind with its fast rules (path halving, union by size) against two peers: a plain
// path-halving union-by-size struct, the shortest fast code we know, and Boost's
// disjoint_sets (union by rank, full path compression). Two workloads:
//   random: 10^7 nodes, 2x10^7 operations, each a unify or a connected query of two random
//           nodes with even odds;
//   deep:   2^23 nodes joined by unions of equal sizes, root to root, into one tree of height
//           23 for every contender (the height is checked), then 2x10^7 finds of random nodes.
// Each workload is run in interleaved rounds, the contenders in a rotating order; the median
// time of each is printed with the ratios of UnionFind to each peer, and those of UnionFind
// with its rules set out of the compiler's sight, which has no target. The operations are
// drawn before the clock starts, and every contender must give the same answers.
// Usage: library_peers [rounds]   (11 by default)
//        library_peers once random|deep 0|1|2|3
// The second form runs one workload once for one contender (0 UnionFind, 1 the hand-written
// struct, 2 Boost, 3 UnionFind with its rules out of sight) and prints its answer, for
// counting its instructions, which a shared machine does not disturb. valgrind
// --tool=callgrind counts the run alone with the options
//   --collect-atstart=no --toggle-collect='*runRandom*'   (or '*runDeep*')

#include <algorithm>
#include <boost/pending/disjoint_sets.hpp>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <unionfind/union_find.hpp>
#include <vector>

namespace {

// The peer written by hand: path halving and union by size, nothing else.
struct Halving {
  std::vector<int> parent, size;
  explicit Halving(int n) : parent(n), size(n, 1) {
    for (int x = 0; x < n; ++x)
      parent[x] = x;
  }
  int find(int x) {
    while (parent[x] != x) {
      parent[x] = parent[parent[x]];
      x = parent[x];
    }
    return x;
  }
  void unite(int a, int b) {
    a = find(a);
    b = find(b);
    if (a == b)
      return;
    if (size[a] < size[b])
      std::swap(a, b);
    parent[b] = a;
    size[a] += size[b];
  }
  bool connected(int a, int b) { return find(a) == find(b); }
  const int* parentTable() const { return parent.data(); }
};

// Boost's disjoint_sets over plain arrays of ranks and parents.
struct Boost {
  std::vector<int> rank, parent;
  boost::disjoint_sets<int*, int*> sets;
  explicit Boost(int n) : rank(n), parent(n), sets(rank.data(), parent.data()) {
    for (int x = 0; x < n; ++x)
      sets.make_set(x);
  }
  int find(int x) { return sets.find_set(x); }
  void unite(int a, int b) { sets.union_set(a, b); }
  bool connected(int a, int b) { return sets.find_set(a) == sets.find_set(b); }
  const int* parentTable() const { return parent.data(); }
};

// UnionFind as a user who wants speed sets it up: the rules chosen where the structure is
// made and used, so the compiler sees which are in force.
struct Ours {
  unionfind::UnionFind forest;
  explicit Ours(int n) : forest(n, unionfind::UnionFind::quiet) {
    forest.setRules(unionfind::FindRule::halve, unionfind::UnionRule::size);
  }
  int find(int x) { return forest.getGroup(x); }
  void unite(int a, int b) { forest.unify(a, b); }
  bool connected(int a, int b) { return forest.isConnected(a, b); }
  const int* parentTable() const { return forest.parents.get(); }
};

// The same rules read from a function the compiler does not look into, as when the structure
// is set up in one place and used in another: each call then tests the rules and the observer.
[[gnu::noipa]] unionfind::FindRule fastFindRule() {
  return unionfind::FindRule::halve;
}

struct OursOutOfSight : Ours {
  explicit OursOutOfSight(int n) : Ours(n) {
    forest.setRules(fastFindRule(), unionfind::UnionRule::size);
  }
};

// One operation of the random workload: a unify when `join`, else a connected query.
struct Operation {
  int a;
  int b;
  bool join;
};

constexpr int kRandomNodes = 10'000'000;
constexpr int kDeepNodes = 1 << 23;
constexpr int kQueries = 20'000'000;

std::vector<Operation> randomOperations() {
  std::mt19937 random(29);
  std::uniform_int_distribution<int> node(0, kRandomNodes - 1);
  std::vector<Operation> operations(kQueries);
  for (Operation& op : operations) {
    op = {node(random), node(random), (random() & 1U) != 0};
  }
  return operations;
}

std::vector<int> randomNodes() {
  std::mt19937 random(23);
  std::uniform_int_distribution<int> node(0, kDeepNodes - 1);
  std::vector<int> nodes(kQueries);
  for (int& x : nodes)
    x = node(random);
  return nodes;
}

// The time of one run, and its answer: the number of connected pairs, or 100 times the number
// of finds that gave the tree's one root plus the tree's height (23 for every contender).
struct Run {
  double seconds;
  std::int64_t answer;
};

template <typename Sets>
[[gnu::noinline]] Run runRandom(const std::vector<Operation>& operations) {
  const auto start = std::chrono::steady_clock::now();
  Sets sets(kRandomNodes);
  std::int64_t connected = 0;
  for (const Operation& op : operations) {
    if (op.join) {
      sets.unite(op.a, op.b);
    } else {
      connected += sets.connected(op.a, op.b) ? 1 : 0;
    }
  }
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return {took.count(), connected};
}

// The number of parent steps from the deepest node to its root, read from the parents without
// changing them: each node's depth is found once, from its parent's. O(n).
int heightOf(const int* parent, int n) {
  std::vector<int> depth(static_cast<std::size_t>(n), -1);
  std::vector<int> path;
  int height = 0;
  for (int x = 0; x < n; ++x) {
    int y = x;
    while (depth[y] < 0 && parent[y] != y) {
      path.push_back(y);
      y = parent[y];
    }
    int d = depth[y] < 0 ? 0 : depth[y];
    depth[y] = d;
    while (!path.empty()) {
      depth[path.back()] = ++d;
      path.pop_back();
    }
    height = std::max(height, depth[x]);
  }
  return height;
}

// The deep tree: each round joins pairs of neighbouring blocks of equal size through their
// roots, so no contender's find walks or repoints anything while the tree is built, whichever
// root its tie rule keeps (UnionFind and the hand-written struct keep a's, Boost b's). The
// tree's height is read with the clock stopped and is part of the answer.
template <typename Sets>
[[gnu::noinline]] Run runDeep(const std::vector<int>& nodes) {
  const auto start = std::chrono::steady_clock::now();
  Sets sets(kDeepNodes);
  std::vector<int> rootOfBlock(kDeepNodes);  // at x, the root of the block that starts at x
  for (int x = 0; x < kDeepNodes; ++x)
    rootOfBlock[x] = x;
  for (int width = 1; width < kDeepNodes; width *= 2) {
    for (int x = 0; x < kDeepNodes; x += 2 * width) {
      sets.unite(rootOfBlock[x], rootOfBlock[x + width]);
      rootOfBlock[x] = sets.find(rootOfBlock[x]);  // one step at most: the old root or its parent
    }
  }
  const auto built = std::chrono::steady_clock::now();
  const int height = heightOf(sets.parentTable(), kDeepNodes);
  const auto resumed = std::chrono::steady_clock::now();
  const int root = sets.find(0);
  std::int64_t atRoot = 0;
  for (int x : nodes) {
    atRoot += sets.find(x) == root ? 1 : 0;
  }
  const std::chrono::duration<double> took =
      (built - start) + (std::chrono::steady_clock::now() - resumed);
  return {took.count(), atRoot * 100 + height};
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

constexpr int kContenders = 4;  // 0 UnionFind, 1 hand-written, 2 Boost, 3 out of sight

// run.template operator()<Sets>() for the contender numbered `who`.
template <typename Workload>
Run runOne(int who, const Workload& run) {
  switch (who) {
    case 0:
      return run.template operator()<Ours>();
    case 1:
      return run.template operator()<Halving>();
    case 2:
      return run.template operator()<Boost>();
    default:
      return run.template operator()<OursOutOfSight>();
  }
}

// Runs the contenders `rounds` times, in a rotating order, and prints the medians and the
// ratios. Returns false when their answers differ.
bool compare(const char* name, int rounds, const std::function<Run(int)>& run) {
  const char* names[kContenders] = {"UnionFind", "hand-written", "Boost", "out of sight"};
  std::vector<double> seconds[kContenders];
  std::int64_t answers[kContenders] = {-1, -1, -1, -1};
  for (int round = 0; round < rounds; ++round) {
    for (int i = 0; i < kContenders; ++i) {
      const int who = (round + i) % kContenders;
      const Run result = run(who);
      seconds[who].push_back(result.seconds);
      answers[who] = result.answer;
    }
  }
  double medians[kContenders];
  std::printf("%-7s", name);
  for (int who = 0; who < kContenders; ++who) {
    medians[who] = median(seconds[who]);
    std::printf("  %s %.0f ms", names[who], medians[who] * 1000);
  }
  std::printf(
      "\n%-7s  UnionFind / hand-written %.3f (target <= 1.05)   UnionFind / Boost %.3f "
      "(target <= 1.00)\n%-7s  rules out of sight: / hand-written %.3f   / Boost %.3f\n",
      name, medians[0] / medians[1], medians[0] / medians[2], name, medians[3] / medians[1],
      medians[3] / medians[2]);
  for (int who = 1; who < kContenders; ++who) {
    if (answers[who] != answers[0]) {
      std::printf("%-7s  the answers differ: %s %lld, %s %lld\n", name, names[0],
                  static_cast<long long>(answers[0]), names[who],
                  static_cast<long long>(answers[who]));
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "once") {
    const bool deep = std::string(argv[2]) == "deep";
    const int who = std::atoi(argv[3]);
    const std::vector<Operation> operations = deep ? std::vector<Operation>() : randomOperations();
    const std::vector<int> nodes = deep ? randomNodes() : std::vector<int>();
    const Run result =
        deep ? runOne(who, [&]<typename Sets>() { return runDeep<Sets>(nodes); })
             : runOne(who, [&]<typename Sets>() { return runRandom<Sets>(operations); });
    std::printf("%s %d: answer %lld, %.0f ms\n", argv[2], who,
                static_cast<long long>(result.answer), result.seconds * 1000);
    return 0;
  }
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
  std::printf("medians of %d interleaved rounds\n", rounds);
  const std::vector<Operation> operations = randomOperations();
  const bool randomAgrees = compare("random", rounds, [&](int who) {
    return runOne(who, [&]<typename Sets>() { return runRandom<Sets>(operations); });
  });
  const std::vector<int> nodes = randomNodes();
  const bool deepAgrees = compare("deep", rounds, [&](int who) {
    return runOne(who, [&]<typename Sets>() { return runDeep<Sets>(nodes); });
  });
  return randomAgrees && deepAgrees ? 0 : 1;
}
