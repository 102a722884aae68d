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

kernel fastestKernel() {
    static kernel const fastest = cpuHasAvx2() ? kernel::eightAvx2 : kernel::four;
    return fastest;
}

int nearestHit(sphereTree const& tree, scene const& s, ray const& r, float& t, int nearest, float low) {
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
    return -1;
}
