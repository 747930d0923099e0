/*
 * Turns the reports of a running operation into a Record that can be read back walk by walk.
 * Stepped nodes gather in one flat path, and the report that ends a walk adds its root and step
 * count, by which walkPath later cuts the path. A link takes its sizes from the stored comparison,
 * so compared must come before linked.
 */
#include "drawing/record.hpp"

namespace unionfind::drawing {

void Record::clear() {
  marks.walks.clear();
  marks.newLink.reset();
  marks.changed.clear();
  marks.oldLinks.clear();
  marks.note.clear();
  walks.clear();
  walksShown = false;
  path.clear();
  comparison.reset();
  entries.clear();
  newForest = false;
}

void Record::addWalk(int from, std::int64_t steps) {
  walks.push_back({from, steps});
  // Walks added before walksShown is set never reach the marks.
  if (walksShown) {
    marks.walks.push_back({from, steps});
  }
}

std::span<const int> Record::walkPath(std::size_t i) const {
  std::size_t first = 0;
  // Walks of 2 and 0 steps fill 3 and 1 places, so walk 1 starts at index 3.
  for (std::size_t j = 0; j < i; ++j) {
    first += static_cast<std::size_t>(walks[j].steps) + 1;
  }
  return std::span<const int>(path).subspan(first, static_cast<std::size_t>(walks[i].steps) + 1);
}

std::int64_t Record::steps() const {
  std::int64_t total = 0;
  for (const Walk& walk : walks) {
    total += walk.steps;
  }
  return total;
}

void Recorder::stepped(int node, int /*parent*/) {
  record_.path.push_back(node);
}

void Recorder::found(int a, int root, std::int64_t steps) {
  record_.path.push_back(root);
  record_.addWalk(a, steps);
}

void Recorder::compared(int rootA, int sizeA, int rootB, int sizeB) {
  record_.comparison = Comparison{rootA, sizeA, rootB, sizeB};
  if (ranked_ != nullptr && ranked_->groupRank != nullptr) {
    record_.comparison->rankA = ranked_->groupRank[rootA];
    record_.comparison->rankB = ranked_->groupRank[rootB];
  }
}

void Recorder::linked(int child, int parent) {
  changing(parent);
  changing(child);
  const Comparison& sizes = *record_.comparison;
  // Sizes are stored as a's and b's, but either root may become the child.
  const bool childIsA = child == sizes.rootA;
  // The child was a root until now, so its old parent is itself.
  record_.entries.push_back({child, child});
  record_.marks.newLink = NewLink{child, parent, childIsA ? sizes.sizeA : sizes.sizeB,
                                  childIsA ? sizes.sizeB : sizes.sizeA};
}

void Recorder::repointed(int node, int oldParent, int /*root*/) {
  changing(node);
  record_.entries.push_back({node, oldParent});
}

}  // namespace unionfind::drawing
