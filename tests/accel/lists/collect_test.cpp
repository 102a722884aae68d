// A nearby list around a crowded sphere keeps the spheres its rays can meet
// first and says how far along them it covers: every sphere left out is
// needed only beyond that span, and rays that go past it find through the
// tree what the plain scan finds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "accel/bounds.h"
#include "accel/index_build.h"
#include "accel/lists/collect.h"
#include "render/camera.h"
#include "render/tracer.h"

namespace {

// Sphere 0, of radius 3 at (50, 50, 100), in a shell of 300 spheres 6 to 30
// from its centre, radii 0.5 to 2: more than 64 near enough for its list,
// so that even a list out of a crowd keeps only some of them.
scene shell() {
    std::mt19937 rng(31);
    auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    scene s;
    s.width = 100;
    s.height = 100;
    s.materials = {{0.5f, 0.5f, 0.5f, 0.5f}};
    s.lights = {{{50.0f, 50.0f, -500.0f}, 1.0f, 1.0f, 1.0f}};
    point const centre{50.0f, 50.0f, 100.0f};
    s.spheres.push_back({centre, 3.0f, 0});
    while (s.spheres.size() < 301) {
        vecteur const v{uniform(-1.0f, 1.0f), uniform(-1.0f, 1.0f), uniform(-1.0f, 1.0f)};
        float const length = std::sqrt(v * v);
        if (length < 0.1f || length > 1.0f) {
            continue;
        }
        s.spheres.push_back({centre + (uniform(6.0f, 30.0f) / length) * v, uniform(0.5f, 2.0f), 0});
    }
    return s;
}

double needOf(sphere const& a, sphere const& b) {
    double squared = 0.0;
    for (int k = 0; k < 3; ++k) {
        double const v = static_cast<double>(axisOf(b.center, k)) - static_cast<double>(axisOf(a.center, k));
        squared += v * v;
    }
    return nearbyNeed(padCovering(nearbyStretch), a, std::sqrt(squared), std::fabs(static_cast<double>(b.radius)));
}

TEST(NearbyList, KeepsTheSpheresMetFirstAndCoversTheSpanNoneLeftOutCanReach) {
    scene const s = shell();
    builtIndex built = buildIndex(s);
    sphereIndex const& index = built.index;
    sphereTree const& tree = index.tree;
    sphere const& a = s.spheres[0];
    listSource const source = sourceOf(index);

    std::vector<unsigned> all;
    nearbyShape whole;
    ASSERT_EQ(collectNearby(source, 0, 255, 255, all, whole), collection::kept);
    EXPECT_EQ(whole.near, all.size());
    EXPECT_EQ(whole.span, nearbySpan(a));
    ASSERT_GT(all.size(), 64u) << "the fixture must crowd the list";
    ASSERT_LE(all.size(), 255u);

    for (std::size_t keep : {16u, 32u, 64u}) {
        std::vector<unsigned> found;
        nearbyShape cut;
        ASSERT_EQ(collectNearby(source, 0, 255, keep, found, cut), collection::kept) << keep;
        EXPECT_EQ(cut.near, all.size());
        ASSERT_EQ(found.size(), keep);
        EXPECT_EQ(tree.leafIds[found.front()], 0u) << "A's own sphere comes first";
        // The rest in leaf order, the inner prefix first.
        auto const split = found.begin() + static_cast<std::ptrdiff_t>(std::max<std::size_t>(cut.inner, 1));
        EXPECT_TRUE(std::is_sorted(found.begin() + 1, split));
        EXPECT_TRUE(std::is_sorted(split, found.end()));
        EXPECT_GT(cut.span, 0.0);
        EXPECT_LT(cut.span, nearbySpan(a));
        // Every sphere of the tree left out is needed only beyond the span,
        // and every one kept is needed no later than any left out.
        double lastKept = -HUGE_VAL;
        for (std::size_t p = 1; p < found.size(); ++p) {
            lastKept = std::max(lastKept, needOf(a, tree.leafSpheres[found[p]]));
        }
        for (unsigned p = 0; p < tree.leafSpheres.size(); ++p) {
            if (std::find(found.begin(), found.end(), p) == found.end()) {
                double const need = needOf(a, tree.leafSpheres[p]);
                EXPECT_GE(need, cut.span) << "sphere " << tree.leafIds[p] << " left out, keep " << keep;
                EXPECT_GE(need, lastKept) << "sphere " << tree.leafIds[p] << " left out, keep " << keep;
            }
        }
    }
    // Fewer near than the limit collects: too long, as before.
    std::vector<unsigned> few;
    nearbyShape none;
    EXPECT_EQ(collectNearby(source, 0, 8, 8, few, none), collection::tooLong);
}

// Reflected rays from all over sphere 0's surface, as the pass loop makes
// them: each meets what the plain scan meets, within the list's span or
// past it.
TEST(NearbyList, RaysPastTheShortenedSpanFindTheScansHit) {
    scene const s = shell();
    builtIndex built = buildIndex(s);
    sphereIndex& index = built.index;
    sphere const& a = s.spheres[0];
    std::mt19937 rng(32);
    std::normal_distribution<float> normal;
    int within = 0;
    int past = 0;
    for (int i = 0; i < 4000; ++i) {
        vecteur v{normal(rng), normal(rng), normal(rng)};
        vecteur const n = (1.0f / std::sqrt(v * v)) * v;
        vecteur w{normal(rng), normal(rng), normal(rng)};
        w = (1.0f / std::sqrt(w * w)) * w;
        // Outwards from the surface, as a reflection leaves it.
        if (w * n < 0.0f) {
            w = -1.0f * w;
        }
        ray const r{a.center + a.radius * n, w};
        listOrigin origin = leaving(index, r.start, 0);
        float t = farLimit;
        float want = farLimit;
        int const got = nearestOf(index, r, t, origin);
        int const expected = scanNearest(s, r, want);
        ASSERT_EQ(got, expected) << "ray " << i;
        ASSERT_EQ(t, want) << "ray " << i;
        rayList const list = nearbyList(index.lists, sourceOf(index), r, origin);
        ASSERT_NE(list.members, nullptr);
        ASSERT_LT(nearbySpanOf(index.lists, origin), nearbySpan(a)) << "the list is cut short";
        (expected != -1 && static_cast<double>(want) <= nearbySpanOf(index.lists, origin) ? within : past)++;
    }
    // Both ends of the span are used.
    EXPECT_GT(within, 100);
    EXPECT_GT(past, 100);
}

}  // namespace
