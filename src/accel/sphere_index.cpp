#include "accel/sphere_index.h"

#include <algorithm>
#include <cmath>

#include "accel/bounds.h"
#include "accel/lists/cache.h"
#include "accel/tree/decide.h"
#include "accel/tree/walk.h"
#include "render/query_count.h"

bool blockedOf(sphereIndex& index, ray const& shadow, float distance, listOrigin& origin, unsigned lightIndex) {
    rayList const list = shadowList(index.lists, sourceOf(index), shadow, origin, lightIndex);
    std::vector<sphere> const& spheres = index.world.spheres;
    if (list.members == nullptr) {
        if (list.lastBlocker == nullptr) {
            return index.kernels.blocker(index.tree, index.world, shadow, distance) >= 0;
        }
        unsigned& last = *list.lastBlocker;
        if (last != noBlocker && blocks(spheres[last], shadow, distance)) {
            countWork(work::keptBlocker);
            return true;
        }
        int const found = index.kernels.blocker(index.tree, index.world, shadow, distance);
        if (found >= 0) {
            last = static_cast<unsigned>(found);
        }
        return found >= 0;
    }
    auto const test = [&](sphere const& b, unsigned) { return blocks(b, shadow, distance); };
    std::vector<unsigned> const& unbounded = index.tree.unbounded;
    return testPositions(index.tree, list.members, list.count, test) ||
           testEach(spheres, unbounded.data(), unbounded.size(), test);
}

namespace {

// The nearest among the spheres of a nearby list from k up to end, and the
// unbounded ones.
void considerList(sphereIndex const& index, rayList const& list, std::size_t k, std::size_t end, ray const& r, float& t,
                  int& nearest) {
    auto const test = [&](sphere const& b, unsigned id) {
        consider(b, id, r, t, nearest);
        return false;
    };
    testPositions(index.tree, list.members + k, end - k, test);
    testEach(index.world.spheres, index.tree.unbounded.data(), index.tree.unbounded.size(), test);
}

}  // namespace

int nearestOf(sphereIndex& index, ray const& r, float& t, listOrigin& origin) {
    rayList const list = nearbyList(index.lists, sourceOf(index), r, origin);
    unsigned const from = origin.from;
    if (list.members == nullptr) {
        return index.kernels.nearest(index.tree, index.world, r, t, -1, selfHitMargin);
    }
    int nearest = -1;
    if (list.inner > 0) {
        // The list starts with its own sphere: a ray that meets it needs only
        // the prefix.
        consider(index.world.spheres[from], from, r, t, nearest);
        if (nearest != -1) {
            considerList(index, list, 1, list.inner, r, t, nearest);
            return nearest;
        }
    }
    considerList(index, list, list.inner > 0 ? 1 : 0, list.count, r, t, nearest);
    // A hit within the list's span is the nearest of all: any sphere with a
    // root at or below it would be in the list. A ray from inside its sphere
    // finds one where it leaves the sphere, unless the list is cut short
    // (L9). A list that holds every sphere of the tree has tested every
    // root.
    if (list.count == index.tree.leafIds.size()) {
        return nearest;
    }
    double const length = std::sqrt(1.0 + stretchOf(r.dir));
    double const span = nearbySpanOf(index.lists, origin);
    if (nearest != -1 && static_cast<double>(t) * length <= span) {
        return nearest;
    }
    // So no sphere has a root within the span: the walk starts past it.
    return index.kernels.nearest(index.tree, index.world, r, t, nearest, nearbyWalkStart(span, length));
}
