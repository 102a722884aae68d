/*
 * Turns a ray and its distance range into the padded box query that the tree walks use, or refuses
 * the ray so that its caller scans instead. Pads for the farthest range are worked out once per
 * class and shared; other ranges get theirs per ray.
 */
#include "accel/tree/ray_query.h"

#include "accel/bounds.h"
#include "accel/tree/box_query.h"
#include "render/camera.h"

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
    // The pad set here outlives this call: nearestIn shortens q.reach with it after a hit.
    if (!boundableRay(r, pad, padClass)) {
        return false;
    }
    float const start[3] = {r.start.x, r.start.y, r.start.z};
    float const dir[3] = {r.dir.x, r.dir.y, r.dir.z};
    // The stored pads were computed for exactly this limit; until they are ready, such rays take
    // the general path below.
    if (high == farLimit && tree.farPadsReady) {
        prepareQuery(start, dir, low, tree.farPads[padClass], q);
        return true;
    }
    double const reach = reachLimit(pad, static_cast<double>(high), static_cast<double>(tree.largestRadius));
    prepareQuery(start, dir, low, pad, reach, farOf(start, tree.bounds), static_cast<double>(tree.largestRadius), q);
    return true;
}
