/*
 * Replays a run's questions on a copy of its forest and turns each recorded walk into a chapter of
 * one story, written out as a page at the end. All walks are drawn over the one state taken before
 * the first, and each walk's closing counters start the next.
 */
#include "page/run_page.hpp"

#include <string>

#include "common/counted.hpp"
#include "drawing/record.hpp"
#include "page/frames.hpp"
#include "page/page.hpp"

namespace unionfind::page {

using common::counted;

void writeRunPage(std::ostream& out, const UnionFind& forest,
                  std::span<const run::Answer> answers) {
  // The walks go through a copy, whose counters start where the run's table stands; the
  // copy's reports give each walk's nodes.
  UnionFind walker = forest;
  walker.debug = false;
  drawing::Record record;
  drawing::Recorder recorder(record);
  walker.observer = &recorder;
  std::size_t questions = 0;
  for (const run::Answer& answer : answers) {
    // Same range test as the loop below, so the total matches the chapters: with N = 5, nodes 3,
    // 7, -1 and 0 count as 2.
    questions += answer.node >= 0 && answer.node < forest.N ? 1 : 0;
  }
  const std::string overview = counted(forest.N, "node", "nodes") + " in " +
                               counted(forest.countGroups(), "tree", "trees") + "; " +
                               counted(static_cast<long long>(questions), "question", "questions");

  Story story("question");
  story.addFrame(walker, "the forest of the run", overview);
  const int state = story.stateOf(walker);
  Counters counters = countersOf(walker);
  for (const run::Answer& answer : answers) {
    if (answer.node < 0 || answer.node >= forest.N) {
      continue;
    }
    const int node = static_cast<int>(answer.node);
    story.beginChapter();
    // Emptied before each find, so that walk 0 is this question's and not the first one's.
    record.clear();
    walker.getGroup(node);
    counters =
        story.addWalk(record.walkPath(0), state, counters, "find(" + std::to_string(node) + ")");
  }
  writePage(out, "unionfind run: " + overview, story);
}

}  // namespace unionfind::page
