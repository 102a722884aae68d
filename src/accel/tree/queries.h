#pragma once

#include <cstdint>

#include "accel/bounds.h"
#include "accel/tree/box_query.h"
#include "accel/tree/decide.h"
#include "accel/tree/ray_query.h"
#include "accel/tree/sphere_tree.h"
#include "accel/tree/walk.h"
#include "geometry/ray.h"
#include "scene/records.h"

// The tree's two questions as walks in lanes L, instantiated by each kernel
// unit for its own lanes.

// The nearest sphere of the scene along r with a root below t, or nearest as
// given, with t its distance: what the scan finds from that t and nearest.
// Rays the bounds do not cover are scanned. A caller that knows no sphere
// has a root at or below some distance gives it as low: boxes the ray
// leaves before it are skipped.
template <typename L>
int nearestIn(sphereTree const& tree, scene const& s, ray const& r, float& t, int nearest, float low) {
    auto const test = [&](sphere const& b, unsigned id) {
        consider(b, id, r, t, nearest);
        return false;
    };
    boxQuery q;
    rayPad pad;
    if (!rayQuery(tree, r, low, t, pad, q)) {
        testEvery(s.spheres, test);
        return nearest;
    }
    testEach(s.spheres, tree.unbounded.data(), tree.unbounded.size(), test);
    // A box entered beyond the best root so far cannot hold a nearer one, but
    // one entered exactly there can hold a tie.
    float reachAt = t;
    walkNodes<L, true>(tree, q, t, [&](std::uint32_t first, std::uint32_t count) {
        testLeaf(tree, first, count, test);
        if (t < reachAt) {
            // Only spheres with a root below t matter now.
            reachAt = t;
            q.reach = roundUp(reachLimit(pad, static_cast<double>(t), static_cast<double>(tree.largestRadius)));
        }
        return false;
    });
    return nearest;
}

// A sphere of the scene with a root strictly between selfHitMargin and
// distance on r, or -1 when none has; rays the bounds do not cover are
// scanned.
template <typename L>
int blockerIn(sphereTree const& tree, scene const& s, ray const& r, float distance) {
    int found = -1;
    auto const test = [&](sphere const& b, unsigned id) {
        if (!blocks(b, r, distance)) {
            return false;
        }
        found = static_cast<int>(id);
        return true;
    };
    boxQuery q;
    rayPad pad;
    if (!rayQuery(tree, r, selfHitMargin, distance, pad, q)) {
        testEvery(s.spheres, test);
        return found;
    }
    if (!testEach(s.spheres, tree.unbounded.data(), tree.unbounded.size(), test)) {
        walkNodes<L, false>(tree, q, distance, [&](std::uint32_t first, std::uint32_t count) {
            return testLeaf(tree, first, count, test);
        });
    }
    return found;
}
