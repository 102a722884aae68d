/*
 * Sends nearest and blocker queries to the walk that matches the tree's node layout, and turns
 * rays into padded box queries. Pads for queries up to farLimit are computed once, at the end of
 * the build, and rayQuery picks among them by the ray's pad class.
 */
#include "accel/sphere_tree.h"

#include "accel/bounds.h"
#include "accel/box_query.h"
#include "accel/candidates.h"
#include "accel/cpu_features.h"
#include "accel/lanes.h"
#include "accel/lanes_pair.h"
#include "accel/ray_query.h"
#include "accel/tree_avx2.h"
#include "accel/tree_queries.h"
#include "render/camera.h"

// Reads largestRadius, so buildTree calls this after setting it; a tree without bounded spheres
// returns earlier and keeps farPadsReady false.
void setFarPads(sphereTree& tree) {
    auto const largest = static_cast<double>(tree.largestRadius);
    for (int k = 0; k < padClasses; ++k) {
        rayPad const& pad = padOfClass(k);
        double const reach = reachLimit(pad, static_cast<double>(farLimit), largest);
        // min(far, reach) is at most reach, whatever the start.
        tree.farPads[k] = padOfQuery(pad, reach, reach, largest);
    }
    tree.farPadsReady = true;
}

bool rayQuery(sphereTree const& tree, ray const& r, float low, float high, rayPad& pad, boxQuery& q) {
    int padClass = 0;
    if (!boundableRay(r, pad, padClass)) {
        return false;
    }
    float const start[3] = {r.start.x, r.start.y, r.start.z};
    float const dir[3] = {r.dir.x, r.dir.y, r.dir.z};
    // The stored pads were derived from farLimit, so they serve that exact high alone; any other
    // high gets its own reach and farthest box below.
    if (high == farLimit && tree.farPadsReady) {
        prepareQuery(start, dir, low, tree.farPads[padClass], q);
        return true;
    }
    double const reach = reachLimit(pad, static_cast<double>(high), static_cast<double>(tree.largestRadius));
    prepareQuery(start, dir, low, pad, reach, farOf(start, tree.bounds), static_cast<double>(tree.largestRadius), q);
    return true;
}

kernel fastestKernel() {
    static kernel const fastest = cpuHasAvx2() ? kernel::eightAvx2 : kernel::four;
    return fastest;
}

int nearestHit(sphereTree const& tree, scene const& s, ray const& r, float& t, int nearest, float low) {
    // kind also tells which array buildTree filled, nodes4 for four and nodes8 for both eights, so
    // it must not change after the build.
    switch (tree.kind) {
        case kernel::four:
            return nearestIn<lanes4>(tree, s, r, t, nearest, low);
        case kernel::eight:
            return nearestIn<lanesPair>(tree, s, r, t, nearest, low);
        case kernel::eightAvx2:
            return nearestAvx2(tree, s, r, t, nearest, low);
    }
    return nearest;
}

int blockerOf(sphereTree const& tree, scene const& s, ray const& r, float distance) {
    switch (tree.kind) {
        case kernel::four:
            return blockerIn<lanes4>(tree, s, r, distance);
        case kernel::eight:
            return blockerIn<lanesPair>(tree, s, r, distance);
        case kernel::eightAvx2:
            return blockerAvx2(tree, s, r, distance);
    }
    // anyHit reads a negative result as unblocked.
    return -1;
}
