#pragma once

#include <cstddef>
#include <vector>

#include "geometry/intersect.h"
#include "geometry/ray.h"
#include "render/camera.h"
#include "render/query_count.h"
#include "scene/records.h"

// How the index decides one candidate sphere: by hitSphere itself, so that
// visiting fewer spheres, in any order, gives the scans' answers.

// Keeps (t, id) when hitSphere accepts a root of b that is nearer than t, or
// as near with a lower index than nearest: the nearest scan's answer in any
// order.
inline void consider(sphere const& b, unsigned id, ray const& r, float& t, int& nearest) {
    countWork(work::sphereTest);
    // Its root is found against the far limit, so that a root equal to t is
    // still seen.
    float root = farLimit;
    if (hitSphere(r, b, root) && (root < t || (root == t && static_cast<int>(id) < nearest))) {
        t = root;
        nearest = static_cast<int>(id);
    }
}

// Whether b has a root strictly between selfHitMargin and distance on the
// shadow ray.
inline bool blocks(sphere const& b, ray const& shadow, float distance) {
    countWork(work::sphereTest);
    float limit = distance;
    return hitSphere(shadow, b, limit);
}

// Calls test(sphere, index) on every sphere, in index order, until it returns
// true; true when one did.
template <typename Test>
bool testEvery(std::vector<sphere> const& spheres, Test const& test) {
    for (unsigned i = 0; i < spheres.size(); ++i) {
        if (test(spheres[i], i)) {
            return true;
        }
    }
    return false;
}

// The same for the spheres of the scene with the given indices.
template <typename Test>
bool testEach(std::vector<sphere> const& spheres, unsigned const* ids, std::size_t count, Test const& test) {
    for (std::size_t k = 0; k < count; ++k) {
        if (test(spheres[ids[k]], ids[k])) {
            return true;
        }
    }
    return false;
}
