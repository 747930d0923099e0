// The focus scene where its item numbers widen: the narrowest numbering keeps two values as
// marks, so the walked nodes it can number end just below them.

#include <gtest/gtest.h>

#include <vector>

#include "drawing/marks.hpp"
#include "drawing/scene.hpp"

namespace unionfind::drawing {
namespace {

// Around the limit of the one-byte items, where 254 and 255 are marks: a chain of `walked`
// nodes asked at its foot, each with one leaf off the walk, and one tree of three nodes
// without a question. Every walked node keeps a stub of one node, and the three nodes of the
// other tree are the only ones not drawn.
TEST(FocusItems, KeepEveryStubAndCountWhereTheirWidthChanges) {
  for (const int walked : {253, 254, 255, 256}) {
    const int n = 2 * walked + 3;
    std::vector<int> parent(static_cast<std::size_t>(n));
    for (int x = 0; x < walked; ++x) {
      parent[static_cast<std::size_t>(x)] = x + 1 < walked ? x + 1 : x;
      parent[static_cast<std::size_t>(walked + x)] = x;
    }
    Marks marks;
    marks.walks = {{0, walked - 1}};  // asked at 0, up the chain to its root
    const int other = 2 * walked;     // the root of the tree without a question
    parent[static_cast<std::size_t>(other)] = other;
    parent[static_cast<std::size_t>(other + 1)] = other;
    parent[static_cast<std::size_t>(other + 2)] = other + 1;

    const Scene scene = focusScene(parent.data(), n, marks);
    EXPECT_EQ(scene.size(), 2 * walked) << walked << " walked nodes";
    std::vector<int> stubsOf(static_cast<std::size_t>(walked), 0);
    for (int v = 0; v < scene.size(); ++v) {
      if (v < walked) {
        EXPECT_EQ(scene.node[static_cast<std::size_t>(v)], v) << walked << " walked nodes";
        EXPECT_EQ(scene.parent[static_cast<std::size_t>(v)], v + 1 < walked ? v + 1 : v)
            << walked << " walked nodes, item " << v;
        continue;
      }
      ASSERT_TRUE(scene.isStub(v)) << walked << " walked nodes, item " << v;
      EXPECT_EQ(scene.hidden[static_cast<std::size_t>(v)], 1) << walked << " walked nodes";
      const int under = scene.parent[static_cast<std::size_t>(v)];
      ASSERT_TRUE(under >= 0 && under < walked) << walked << " walked nodes, item " << v;
      ++stubsOf[static_cast<std::size_t>(under)];
    }
    EXPECT_EQ(stubsOf, std::vector<int>(static_cast<std::size_t>(walked), 1))
        << walked << " walked nodes: one stub under each";
    EXPECT_EQ(scene.undrawnNodes, 3) << walked << " walked nodes";
    EXPECT_EQ(scene.undrawnTrees, 1) << walked << " walked nodes";
  }
}

}  // namespace
}  // namespace unionfind::drawing
