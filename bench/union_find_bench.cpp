// Function benchmarks: the table line, the random linking and getGroup on a randomly linked
// forest, each over a range of node counts.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ostream>
#include <streambuf>

#include "common/random_links.hpp"

namespace {

// A stream buffer that takes everything and keeps nothing.
class Discard : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

Discard discard;
std::ostream nowhere(&discard);

void BM_PrintParents(benchmark::State& state) {
  UnionFind forest(static_cast<int>(state.range(0)), false, nowhere);
  std::srand(1);
  unionfind::common::linkAtRandom(forest);
  for (auto _ : state) {
    forest.printParents();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PrintParents)->Range(1 << 10, 1 << 22);

void BM_LinkAtRandom(benchmark::State& state) {
  UnionFind forest(static_cast<int>(state.range(0)), false, nowhere);
  std::srand(1);
  for (auto _ : state) {
    unionfind::common::linkAtRandom(forest);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LinkAtRandom)->Range(1 << 10, 1 << 22);

// One look-up per iteration, for nodes spread over the whole table.
void BM_GetGroup(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  UnionFind forest(n, false, nowhere);
  std::srand(1);
  unionfind::common::linkAtRandom(forest);
  unsigned node = 0;
  for (auto _ : state) {
    node = (node + 2654435761U) % static_cast<unsigned>(n);
    benchmark::DoNotOptimize(forest.getGroup(static_cast<int>(node)));
  }
  state.counters["steps per find"] = benchmark::Counter(static_cast<double>(forest.getParentCount) /
                                                        static_cast<double>(state.iterations()));
}
BENCHMARK(BM_GetGroup)->Range(1 << 10, 1 << 24);

}  // namespace
