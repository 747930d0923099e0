// Writes the step-through page of a session read from standard input, one command a line,
// through SessionPage: the browser test's and the size measurement's pages.
//
//   page_session N SEED < commands > page.html
//
// Commands: unify a b, find a, connected a b, compress a, compress all, random, size a.
// Nodes are taken as given; the commands are this driver's own, written by the tests.

#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "common/random_links.hpp"
#include "drawing/record.hpp"
#include "page/session_page.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: page_session N SEED < commands > page.html\n";
    return 2;
  }
  std::srand(static_cast<unsigned>(std::atoi(argv[2])));
  std::ostream nowhere(nullptr);
  UnionFind forest(std::atoi(argv[1]), false, nowhere);
  unionfind::drawing::Record record;
  unionfind::drawing::Recorder recorder(record);
  forest.observer = &recorder;
  unionfind::page::SessionPage page(forest);
  for (std::string line; std::getline(std::cin, line);) {
    std::istringstream words(line);
    std::string command;
    std::string what;
    int a = 0;
    int b = 0;
    words >> command;
    record.clear();
    if (command == "unify" && words >> a >> b) {
      forest.unify(a, b);
      page.unify(record, forest, a, b, line);
    } else if (command == "find" && words >> a) {
      forest.getGroup(a);
      page.find(record, forest, line);
    } else if (command == "connected" && words >> a >> b) {
      forest.isConnected(a, b);
      page.connected(record, forest, line);
    } else if (command == "compress" && words >> what && what == "all") {
      forest.compressAll();
      page.compressAll(record, forest, line);
    } else if (command == "compress" && (std::istringstream(what) >> a)) {
      forest.doCompress(a, forest.getGroup(a));
      page.compress(record, forest, line);
    } else if (command == "random") {
      const std::vector<int> before(forest.parents.get(), forest.parents.get() + forest.N);
      unionfind::common::linkAtRandom(forest);
      for (int x = 0; x < forest.N; ++x) {
        if (before[static_cast<std::size_t>(x)] != forest.parents[x]) {
          record.entries.push_back({x, before[static_cast<std::size_t>(x)]});
        }
      }
      page.tableChanged(record, forest, unionfind::page::SessionPage::TableChange::kRandom, line,
                        "linked at random");
    } else if (command == "size" && words >> a) {
      const int root = forest.getGroup(a);
      page.query(forest, line, "size " + std::to_string(forest.groupSize[root]));
    } else {
      std::cerr << "page_session: cannot read the command \"" << line << "\"\n";
      return 2;
    }
  }
  page.write(std::cout, "unionfind session <script>alert(1)</script> & more");
  std::cout.flush();
  return std::cout ? 0 : 1;
}
