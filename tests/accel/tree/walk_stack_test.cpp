// How deep the walk's stack gets: a tree built so that every node on one
// path leaves width - 1 siblings waiting, at every level of both kinds of
// cut. A stack of one entry a level, enough for any tree found so far, runs
// out on it; the one the walk has does not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "accel/simd/lanes.h"
#include "accel/simd/lanes_pair.h"
#include "accel/tree/build/build.h"
#include "accel/tree/ray_query.h"
#include "accel/tree/sphere_tree.h"
#include "accel/tree/walk.h"
#include "geometry/intersect.h"

namespace {

// Thrown by the stack below in place of writing past its room.
struct overrun {};

// A walk's stack of `room` entries that notes the deepest entry the walk
// uses and stops the walk rather than let it write past the end.
template <int room>
struct watchedStack {
    static inline int deepest = 0;
    pendingNode entries[room];
    pendingNode& operator[](int at) {
        if (at >= room) {
            throw overrun{};
        }
        deepest = std::max(deepest, at + 1);
        return entries[at];
    }
};

// `count` spheres centred at x on the x axis, radii 0.6 to 1 times a
// twentieth of size. No plane parts them: only a halving does.
void addGroup(scene& s, double x, double size, unsigned count) {
    for (unsigned t = 0; t < count; ++t) {
        double const radius = 0.05 * size * (1.0 - 0.4 * t / count);
        s.spheres.push_back({{static_cast<float>(x), 0.0f, 0.0f}, static_cast<float>(radius), 0});
    }
}

// Groups spread from 1.2 / shrink to 0.95 of size: clear of everything
// below, which ends at 0.95 of size / shrink.
void addLevel(scene& s, unsigned groups, double size, double shrink, unsigned count) {
    double const first = 1.2 / shrink;
    for (unsigned k = 0; k < groups; ++k) {
        addGroup(s, size * (first + (0.95 - first) * k / (groups - 1)), size, count);
    }
}

// Levels of `width` groups, each level's spheres beyond all the levels'
// below it along x. Each node's cut parts its own level from those below,
// and the node gathers its level's groups as width - 1 children, all nodes
// (one of them two groups), since their boxes are wider than the box of the
// levels below, which stays closed. The ray along x enters that box first,
// or with them and ahead by its index, so the walk takes it next and leaves
// the width - 1 waiting.
//
// Above medianBelow the cut is the cheapest plane between 16 bins: with each
// level an eighth the size of the one above, the plane at 2/16 parts the two,
// and groups of 20 spheres make it cheaper than the plane at 1/16, which
// would part the levels below the next from everything above, as long as
// the spheres below are fewer than about 40 times a level's (here 16).
// Eighths keep the areas the cut compares, 24 levels down, within floats.
// Below, each node is halved: a level holds as many spheres as all below it,
// in groups half those of the level above, at a quarter of its size.
scene deepScene(unsigned width, int halvedLevels) {
    scene s;
    double size = 1e5;
    for (int level = 0; level < medianBelow; ++level) {
        addLevel(s, width, size, 8.0, 20);
        size /= 8.0;
    }
    for (int level = 0; level < halvedLevels; ++level) {
        addLevel(s, width, size, 4.0, 5u << (halvedLevels - 1 - level));
        size /= 4.0;
    }
    // The last level's other half.
    addGroup(s, 0.5 * size, size, 5 * width);
    return s;
}

// The nearest-first walk along the x axis, which meets every box, with a
// stack of `room` entries; the spheres of the leaves it visits.
template <typename L, int room>
std::size_t walkAll(sphereTree const& tree) {
    ray const along{{-1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
    float const high = 2e5f;
    rayPad pad{};
    boxQuery q{};
    EXPECT_TRUE(rayQuery(tree, along, selfHitMargin, high, pad, q));
    watchedStack<room>::deepest = 0;
    std::size_t spheres = 0;
    walkNodes<L, true, watchedStack<room>>(tree, q, high, [&](std::uint32_t, std::uint32_t count) {
        spheres += count;
        return false;
    });
    return spheres;
}

template <typename L>
void checkDeepWalk(sphereTree const& tree, int levels) {
    constexpr int width = L::width;
    constexpr int full = stackDepth<width>;
    constexpr int oneALevel = binaryLevels + 1;
    std::size_t visited = 0;
    EXPECT_NO_THROW(visited = (walkAll<L, full>(tree))) << "the walk ran out of its stack";
    EXPECT_EQ(visited, tree.leafSpheres.size());
    int const deepest = watchedStack<full>::deepest;
    EXPECT_GE(deepest, (width - 1) * levels + 1);
    EXPECT_LE(deepest, full);
    EXPECT_THROW((walkAll<L, oneALevel>(tree)), overrun);
}

// The stack takes width - 1 entries for each level of the build's binary
// tree, and one: with medianBelow levels of cuts and six of halvings, at
// least 91 entries at four wide and 211 at eight, of stackDepth's 169 and
// 393 (the other 26 levels of halvings would take 2^32 spheres). A stack of
// binaryLevels + 1 would do for every scene of the other tests.
TEST(TreeStack, EveryLevelCanLeaveWidthLessOneWaiting) {
    constexpr int halved = 6;
    constexpr int levels = medianBelow + halved;
    checkDeepWalk<lanes4>(buildTree(deepScene(4, halved), 4), levels);
    checkDeepWalk<lanesPair>(buildTree(deepScene(8, halved), 8), levels);
}

}  // namespace
