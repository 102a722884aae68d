#pragma once

#include <cstdint>

#include "accel/bounds.h"
#include "accel/box_query.h"
#include "accel/candidates.h"
#include "accel/ray_query.h"
#include "accel/sphere_tree.h"
#include "accel/tree_walk.h"

// nearestHit and blockerOf (sphere_tree.h) on a tree walked in lanes L: the
// four- and eight-lane forms for every CPU, and the AVX2 unit's own.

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
    if (nodesOf<L>(tree).empty()) {
        return nearest;
    }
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
    if (!testEach(s.spheres, tree.unbounded.data(), tree.unbounded.size(), test) && !nodesOf<L>(tree).empty()) {
        walkNodes<L, false>(tree, q, distance, [&](std::uint32_t first, std::uint32_t count) {
            return testLeaf(tree, first, count, test);
        });
    }
    return found;
}
