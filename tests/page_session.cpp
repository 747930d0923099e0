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

#include "common/random_links.hpp"
#include "page/session_page.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: page_session N SEED < commands > page.html\n";
    return 2;
  }
  std::srand(static_cast<unsigned>(std::atoi(argv[2])));
  std::ostream nowhere(nullptr);
  UnionFind forest(std::atoi(argv[1]), false, nowhere);
  unionfind::page::SessionPage page(forest);
  for (std::string line; std::getline(std::cin, line);) {
    std::istringstream words(line);
    std::string command;
    std::string what;
    int a = 0;
    int b = 0;
    words >> command;
    const UnionFind before = forest;
    if (command == "unify" && words >> a >> b) {
      forest.unify(a, b);
      page.unify(before, forest, a, b, line);
    } else if (command == "find" && words >> a) {
      page.find(forest, a, line);
      forest.getGroup(a);
    } else if (command == "connected" && words >> a >> b) {
      forest.isConnected(a, b);
      page.connected(before, forest, a, b, line);
    } else if (command == "compress" && words >> what && what == "all") {
      forest.compressAll();
      page.compressAll(before, forest, line);
    } else if (command == "compress" && (std::istringstream(what) >> a)) {
      forest.doCompress(a, forest.getGroup(a));
      page.compress(before, forest, a, line);
    } else if (command == "random") {
      unionfind::common::linkAtRandom(forest);
      page.tableChanged(before, forest, line, "linked at random");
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
