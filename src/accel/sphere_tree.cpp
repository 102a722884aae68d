#include "accel/sphere_tree.h"

#include "accel/bounds.h"
#include "accel/box_query.h"
#include "accel/candidates.h"
#include "accel/cpu_features.h"
#include "accel/tree_walk.h"

namespace {

// The query for the ray's points from low up to high, padded by the bounds
// of hitSphere (pad); false for rays the bounds do not cover.
bool rayQuery(sphereTree const& tree, ray const& r, float low, float high, rayPad& pad, boxQuery& q) {
    if (!boundableRay(r, pad)) {
        return false;
    }
    float const start[3] = {r.start.x, r.start.y, r.start.z};
    float const dir[3] = {r.dir.x, r.dir.y, r.dir.z};
    double const reach = reachLimit(pad, static_cast<double>(high), static_cast<double>(tree.largestRadius));
    prepareQuery(start, dir, low, pad, reach, farOf(start, tree.bounds), static_cast<double>(tree.largestRadius), q);
    return true;
}

}  // namespace

kernel fastestKernel() {
    static kernel const fastest = cpuHasAvx2() ? kernel::eightAvx2 : kernel::four;
    return fastest;
}

int nearestHit(sphereTree const& tree, scene const& s, ray const& r, float& t, int nearest, float low) {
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
    walkLeaves<true>(tree, q, t, [&](std::uint32_t first, std::uint32_t count) {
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

int blockerOf(sphereTree const& tree, scene const& s, ray const& r, float distance) {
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
        walkLeaves<false>(tree, q, distance,
                          [&](std::uint32_t first, std::uint32_t count) { return testLeaf(tree, first, count, test); });
    }
    return found;
}
