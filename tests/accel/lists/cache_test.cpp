// The list cache gives a sphere its row when a ray it can serve first asks
// one of its lists, and no sooner: memory follows the spheres rays reach.
#include <gtest/gtest.h>

#include <cmath>

#include "accel/index_build.h"
#include "equivalence.h"
#include "render/camera.h"
#include "render/tracer.h"

namespace {

// Three spheres and a bit-for-bit copy of the first, which the tree leaves
// out, over an image large enough to be worth indexing.
scene fourSpheres() {
    scene s;
    s.width = 32;
    s.height = 32;
    s.materials = {{0.9f, 0.4f, 0.3f, 0.5f}};
    s.spheres = {{{10.0f, 10.0f, 50.0f}, 4.0f, 0},
                 {{20.0f, 10.0f, 50.0f}, 4.0f, 0},
                 {{15.0f, 25.0f, 60.0f}, 3.0f, 0},
                 {{10.0f, 10.0f, 50.0f}, 4.0f, 0}};
    s.lights = {{{15.0f, 15.0f, -100.0f}, 1.0f, 1.0f, 1.0f}};
    return s;
}

vecteur unit(vecteur v) { return (1.0f / std::sqrt(v * v)) * v; }

// The shadow ray towards the light from the point at `offset` times the
// radius from sphere `from`'s centre, on the side facing the light; the
// index's answer must be the plain scan's.
void expectShadowAsTheScan(sphereIndex& index, unsigned from, float offset) {
    sphere const& own = index.world.spheres[from];
    point const& lamp = index.world.lights[0].pos;
    point const start = own.center + (offset * own.radius) * unit(lamp - own.center);
    vecteur const toLight = lamp - start;
    float const d = std::sqrt(toLight * toLight);
    ray const shadow{start, (1.0f / d) * toLight};
    listOrigin origin = leaving(index, start, from);
    EXPECT_EQ(blockedOf(index, shadow, d, origin, 0), scanShadow(index.world, shadow, d)) << "from " << from;
}

std::size_t rowsGiven(listCache const& cache) { return cache.reachSquared.size(); }

TEST(ListCache, RowsAreGivenOnlyToSpheresWhoseListsServeARay) {
    scene const s = fourSpheres();
    builtIndex built = buildIndex(s);
    sphereIndex& index = built.index;
    ASSERT_TRUE(holdsLists(index.lists));
    EXPECT_EQ(rowsGiven(index.lists), 0u);
    EXPECT_TRUE(index.lists.entries.empty());

    // From sphere 1's surface: its row, and its shadow list made at once.
    expectShadowAsTheScan(index, 1, 1.0f);
    ASSERT_EQ(rowsGiven(index.lists), 1u);
    // A reflected ray from the same sphere uses the same row.
    ray const reflected{{20.0f, 10.0f, 46.0f}, {0.0f, 0.0f, -1.0f}};
    float t = farLimit;
    float want = farLimit;
    listOrigin origin = leaving(index, reflected.start, 1);
    EXPECT_EQ(nearestOf(index, reflected, t, origin), scanNearest(s, reflected, want));
    EXPECT_EQ(t, want);
    EXPECT_EQ(rowsGiven(index.lists), 1u);
    EXPECT_EQ(listEntryOf(index, 1, 0)->state, listState::made);
    EXPECT_EQ(listEntryOf(index, 1, s.lights.size())->state, listState::made);

    // A ray far from sphere 2's centre takes the tree and gives no row.
    expectShadowAsTheScan(index, 2, 3.0f);
    EXPECT_EQ(rowsGiven(index.lists), 1u);
    EXPECT_EQ(index.lists.rowOf[2], rowDue);
    // Nor does a ray from the copy left out of the tree.
    expectShadowAsTheScan(index, 3, 1.0f);
    EXPECT_EQ(rowsGiven(index.lists), 1u);
    EXPECT_EQ(listEntryOf(index, 3, 0), nullptr);

    expectShadowAsTheScan(index, 2, 1.0f);
    EXPECT_EQ(rowsGiven(index.lists), 2u);
    EXPECT_EQ(index.lists.entries.size(), 2u * (s.lights.size() + 1));
    EXPECT_EQ(listEntryOf(index, 2, 0)->state, listState::made);
}

}  // namespace
