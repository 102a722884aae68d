#pragma once

#include <cmath>
#include <cstddef>

#include "accel/bounds.h"
#include "accel/sphere_lists.h"
#include "accel/sphere_tree.h"
#include "geometry/ray.h"
#include "scene/records.h"

// The index of one scene: its sphere tree and the sphere lists made as rays
// ask, beside the scene they index. The tracer holds one, and asks it about
// each ray together with the sphere the ray starts from.
struct sphereIndex {
    scene const& world;
    sphereTree tree;
    sphereLists lists;
};

// One list as a ray sees it: members is null when the list does not cover
// the ray or is not kept.
struct sphereList {
    unsigned const* members = nullptr;
    std::size_t count = 0;
    // The inner prefix of the sphere's nearby list, 0 when it has none; only
    // a nearby list's rays use it.
    std::size_t inner = 0;
    // For a list that covers the ray but is not made yet: where it keeps its
    // last blocker (listEntry::first).
    unsigned* lastBlocker = nullptr;
};

// List `which` (a light's index for its shadow list, the number of lights
// for the nearby list) of sphere `from`, for a ray that starts at a hit
// point on that sphere, made if need be. It covers the ray when the ray
// starts within listReach of the centre and its direction within the
// list's stretch of unit length (L1, L2); until listDue says so, the list
// is not made and the ray gets only its last blocker. Inline: every shadow
// and reflected ray asks.
inline sphereList listOf(sphereIndex& index, ray const& r, unsigned from, unsigned which) {
    sphereLists& lists = index.lists;
    if (lists.perSphere == 0) {
        return {};
    }
    unsigned const row = lists.rowOf[from];
    if (row == noRow) {
        return {};
    }
    double const stretch = which + 1 < lists.perSphere ? shadowStretch : nearbyStretch;
    if (!(std::fabs(stretchOf(r.dir)) <= stretch)) {
        return {};  // also refuses NaN and infinite directions
    }
    point const& c = index.world.spheres[from].center;
    double const dx = static_cast<double>(r.start.x) - static_cast<double>(c.x);
    double const dy = static_cast<double>(r.start.y) - static_cast<double>(c.y);
    double const dz = static_cast<double>(r.start.z) - static_cast<double>(c.z);
    if (!(dx * dx + dy * dy + dz * dz <= lists.reachSquared[row])) {
        return {};
    }
    std::size_t const entry = row * lists.perSphere + which;
    if (lists.entries[entry].count == notMade) {
        if (!listDue(lists, entry, which)) {
            return {nullptr, 0, 0, &lists.entries[entry].first};
        }
        makeList(lists, index.tree, index.world, from, entry, which);
    }
    listEntry const made = lists.entries[entry];
    if (made.count == notKept) {
        return {};
    }
    return {lists.members.data() + made.first, made.count, lists.inner[row]};
}

// What the nearest scan answers for a ray that starts at a hit point on
// sphere `from`, t entering as the far limit.
int nearestFrom(sphereIndex& index, ray const& r, float& t, unsigned from);

// What the shadow scan answers for the shadow ray from a hit point on sphere
// `from` towards light `lightIndex`: whether some sphere has a root strictly
// between selfHitMargin and distance.
bool shadowed(sphereIndex& index, ray const& shadow, float distance, unsigned from, unsigned lightIndex);
