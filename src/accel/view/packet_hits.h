#pragma once

#include <cstddef>

#include "accel/simd/lanes.h"
#include "geometry/intersect.h"
#include "render/camera.h"
#include "render/query_count.h"
#include "scene/records.h"

// The first hit of W neighbouring view rays at once, one pixel a lane of
// the lane type L (splat, store, maskOf, the arithmetic, the comparisons,
// select and justStored of accel/simd/lanes.h). Every function here is a
// template of the lane type or the width, so that a unit compiled for
// another instruction set instantiates its own and shares none. Each lane
// performs the float steps of hitSphere and consider in the same order,
// each rounded as the scalar step, so every lane finds that pixel's sphere
// and distance. A bit set for each lane in use says which.

template <typename L>
struct laneVec {
    L x, y, z;
};

template <typename L>
laneVec<L> operator+(laneVec<L> const& a, laneVec<L> const& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

template <typename L>
laneVec<L> operator-(laneVec<L> const& a, laneVec<L> const& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

template <typename L>
laneVec<L> operator*(L s, laneVec<L> const& v) {
    return {s * v.x, s * v.y, s * v.z};
}

// Grouped as the scalar product: (a.x*b.x + a.y*b.y) + a.z*b.z.
template <typename L>
L dot(laneVec<L> const& a, laneVec<L> const& b) {
    L const xy = a.x * b.x + a.y * b.y;
    return xy + a.z * b.z;
}

template <typename L>
L splatLanes(float a) {
    return splat(L{}, a);
}

// Lanes from floats just stored one at a time (justStored of each lane type,
// built in registers where it can be: a wide load of narrow stores waits for
// them to reach the cache).
template <typename L>
L loadLanes(float const* p) {
    return justStored(L{}, p);
}

template <typename L>
laneVec<L> splat3(float x, float y, float z) {
    return {splatLanes<L>(x), splatLanes<L>(y), splatLanes<L>(z)};
}

// hitSphere in every lane: the lanes whose ray meets b strictly between
// selfHitMargin and t, t lowered there. A negative discriminant gives a NaN
// root, which no test accepts, as the scalar early return.
template <typename L>
auto hitLanes(laneVec<L> const& start, laneVec<L> const& dir, sphere const& b, L& t) {
    laneVec<L> const dist = splat3<L>(b.center.x, b.center.y, b.center.z) - start;
    L const along = dot(dir, dist);
    L const bb = along * along;
    L const dd = dot(dist, dist);
    L const discriminant = (bb - dd) + splatLanes<L>(b.radius * b.radius);
    L const q = sqrt(discriminant);
    L const t0 = along - q;
    L const t1 = along + q;
    L const margin = splatLanes<L>(selfHitMargin);
    auto const nearRoot = (t0 > margin) & (t0 < t);
    t = select(nearRoot, t0, t);
    auto const farRoot = (t1 > margin) & (t1 < t);
    t = select(farRoot, t1, t);
    return nearRoot | farRoot;
}

// consider (accel/tree/decide.h) in every lane: keeps (t, id) where b's root
// is nearer, or as near with a lower index than nearest.
template <typename L, int W>
void considerLanes(sphere const& b, unsigned id, laneVec<L> const& start, laneVec<L> const& dir, L& t, int nearest[W]) {
    L root = splatLanes<L>(farLimit);
    auto const hit = hitLanes(start, dir, b, root);
    if (bits(hit) == 0) {
        return;
    }
    auto const nearer = hit & (root < t);
    unsigned const tie = bits(hit & (root == t));
    t = select(nearer, root, t);
    // A tie leaves t as it is; only the index can change.
    auto const better = static_cast<int>(id);
    for (unsigned left = bits(nearer) | tie; left != 0; left &= left - 1) {
        int const k = __builtin_ctz(left);
        if ((tie >> k & 1u) == 0 || better < nearest[k]) {
            nearest[k] = better;
        }
    }
}

// The running state of the lanes.
template <typename L, int W>
struct packetState {
    laneVec<L> start, dir;
    L t;
    int nearest[W];
    unsigned live;
};
