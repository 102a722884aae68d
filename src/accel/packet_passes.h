#pragma once

#include <cstddef>

#include "accel/lanes.h"
#include "geometry/intersect.h"
#include "render/camera.h"
#include "render/query_count.h"
#include "scene/records.h"

// The pass loop of render/passes.h for W neighbouring pixels at once, one
// pixel a lane of the lane type L (splat, store, maskOf, the arithmetic, the
// comparisons, select and justStored of accel/lanes.h). Every function here
// is a template of the lane type or the width, so that a unit compiled for
// another instruction set instantiates its own and shares none. Each lane performs the float steps of
// tracePasses in the same order, each rounded as the scalar step, so every
// lane gives that pixel's bytes. Lanes end on their own (a miss, a centre
// hit, a weight that ends the pixel); a bit set for each lane still going
// says which. The queries are asked of an answers object:
//   blockedLanes(answers, shadow, lit, from, lightIndex): the bits of lit
//     whose shadow ray (a shadowLanes) toward light lightIndex is blocked,
//     the ray of lane k starting on sphere from[k];
//   nearestOf(answers, r, t, from): the nearest of one lane's reflected
//     ray, as tracePasses asks it.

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

// Rays of W lanes, each component's lanes side by side in memory too, so
// that one lane's ray can be read back as a scalar ray.
template <int W>
struct laneRayArrays {
    float start[3][W];
    float dir[3][W];
};

template <int W>
ray rayOfLane(laneRayArrays<W> const& r, int k) {
    return {{r.start[0][k], r.start[1][k], r.start[2][k]}, {r.dir[0][k], r.dir[1][k], r.dir[2][k]}};
}

template <typename L, int W>
void storeRays(laneRayArrays<W>& out, laneVec<L> const& start, laneVec<L> const& dir) {
    store(out.start[0], start.x);
    store(out.start[1], start.y);
    store(out.start[2], start.z);
    store(out.dir[0], dir.x);
    store(out.dir[1], dir.y);
    store(out.dir[2], dir.z);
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

// consider (accel/candidates.h) in every lane: keeps (t, id) where b's root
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

// The shadow rays of the lanes toward one light, in lanes and lane by lane.
template <typename L, int W>
struct shadowLanes {
    laneVec<L> start, dir;
    L distance;
    laneRayArrays<W> rays;
    float distances[W];
};

// What every lane's pass needs of its hit sphere and material.
template <int W>
struct laneSurfaces {
    float center[3][W];
    float colour[3][W];
    float reflection[W];
};

// The hit spheres and materials of the lanes in live; a lane whose material
// index is out of range ends, as in tracePasses.
template <int W>
unsigned gatherSurfaces(scene const& s, int const nearest[W], unsigned live, laneSurfaces<W>& out) {
    for (int k = 0; k < W; ++k) {
        sphere const* one = (live >> k & 1u) != 0 ? &s.spheres[static_cast<std::size_t>(nearest[k])] : nullptr;
        if (one != nullptr &&
            (one->materialIndex < 0 || static_cast<std::size_t>(one->materialIndex) >= s.materials.size())) {
            live &= ~(1u << k);
            one = nullptr;
        }
        material const none{0.0f, 0.0f, 0.0f, 0.0f};
        material const& mat = one != nullptr ? s.materials[static_cast<std::size_t>(one->materialIndex)] : none;
        point const c = one != nullptr ? one->center : point{0.0f, 0.0f, 0.0f};
        out.center[0][k] = c.x;
        out.center[1][k] = c.y;
        out.center[2][k] = c.z;
        out.colour[0][k] = mat.red;
        out.colour[1][k] = mat.green;
        out.colour[2][k] = mat.blue;
        out.reflection[k] = mat.reflection;
    }
    return live;
}

// The running state of the lanes.
template <typename L, int W>
struct packetState {
    laneVec<L> start, dir;
    L t;
    L coef;
    int nearest[W];
    unsigned live;
    L sum[3];
};

// One light's diffuse term in every live lane that faces it and is not
// shadowed, added to that lane's sums.
template <typename L, int W, typename Answers>
void lightLanes(scene const& s, unsigned j, packetState<L, W>& p, laneVec<L> const& hit, laneVec<L> const& n,
                laneSurfaces<W> const& surf, Answers& answers) {
    light const& lamp = s.lights[j];
    laneVec<L> const toLight = splat3<L>(lamp.pos.x, lamp.pos.y, lamp.pos.z) - hit;
    L const zero = splatLanes<L>(0.0f);
    // Written so that a NaN is not skipped.
    unsigned lit = p.live & ~bits(dot(n, toLight) <= zero);
    L const d = sqrt(dot(toLight, toLight));
    lit &= ~bits(d <= zero);
    if (lit == 0) {
        return;
    }
    shadowLanes<L, W> shadow{hit, (splatLanes<L>(1.0f) / d) * toLight, d, {}, {}};
    storeRays<L, W>(shadow.rays, shadow.start, shadow.dir);
    store(shadow.distances, d);
    for (unsigned left = lit; left != 0; left &= left - 1) {
        countQuery(query::shadowRay);
    }
    lit &= ~blockedLanes(answers, shadow, lit, p.nearest, j);
    if (lit == 0) {
        return;
    }
    L const f = dot(shadow.dir, n) * p.coef;
    auto const on = maskOf(L{}, lit);
    float const colour[3] = {lamp.red, lamp.green, lamp.blue};
    for (int c = 0; c < 3; ++c) {
        L const term = (splatLanes<L>(colour[c]) * f) * loadLanes<L>(surf.colour[c]);
        p.sum[c] = select(on, p.sum[c] + term, p.sum[c]);
    }
}

// The surface point of every live lane: its normal, its lights, the mirror
// bounce; false when no lane goes on to another pass.
template <typename L, int W, typename Answers>
bool passLanes(scene const& s, packetState<L, W>& p, int& level, Answers& answers) {
    laneSurfaces<W> surf;
    p.live = gatherSurfaces<W>(s, p.nearest, p.live, surf);
    laneVec<L> const hit = p.start + p.t * p.dir;
    laneVec<L> n =
        hit - laneVec<L>{loadLanes<L>(surf.center[0]), loadLanes<L>(surf.center[1]), loadLanes<L>(surf.center[2])};
    L const q = dot(n, n);
    // The hit point is the centre: no normal.
    p.live &= ~bits(q == splatLanes<L>(0.0f));
    // One square root, then a true division.
    n = (splatLanes<L>(1.0f) / sqrt(q)) * n;
    for (unsigned j = 0; j < s.lights.size() && p.live != 0; ++j) {
        lightLanes(s, j, p, hit, n, surf, answers);
    }
    p.coef = loadLanes<L>(surf.reflection) * p.coef;
    L const along = dot(p.dir, n);
    L const m = along + along;
    p.start = hit;
    p.dir = p.dir - m * n;
    ++level;
    // Written so that a NaN weight ends the pixel.
    p.live &= level < maxPasses ? bits(p.coef > splatLanes<L>(0.0f)) : 0u;
    return p.live != 0;
}

// The reflected ray of every live lane, one lane at a time.
template <typename L, int W, typename Answers>
void bounceLanes(packetState<L, W>& p, Answers& answers) {
    laneRayArrays<W> rays;
    storeRays<L, W>(rays, p.start, p.dir);
    float t[W];
    for (int k = 0; k < W; ++k) {
        t[k] = farLimit;
    }
    for (unsigned left = p.live; left != 0; left &= left - 1) {
        int const k = __builtin_ctz(left);
        countQuery(query::bounce);
        p.nearest[k] = nearestOf(answers, rayOfLane(rays, k), t[k], static_cast<unsigned>(p.nearest[k]));
        if (p.nearest[k] == -1) {
            p.live &= ~(1u << k);
        }
    }
    p.t = loadLanes<L>(t);
}

// tracePasses for the lanes of p whose nearest is not -1; the sums of every
// lane, the unused ones 0.
template <typename L, int W, typename Answers>
void tracePacketPasses(scene const& s, packetState<L, W>& p, Answers& answers) {
    p.coef = splatLanes<L>(1.0f);
    for (L& sum : p.sum) {
        sum = splatLanes<L>(0.0f);
    }
    for (int k = 0; k < W; ++k) {
        if (p.nearest[k] == -1) {
            p.live &= ~(1u << k);
        }
    }
    for (unsigned left = p.live; left != 0; left &= left - 1) {
        countQuery(query::firstHit);
    }
    int level = 0;
    while (p.live != 0 && passLanes(s, p, level, answers)) {
        bounceLanes(p, answers);
    }
}
