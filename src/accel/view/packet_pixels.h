#pragma once

#include <algorithm>
#include <vector>

#include "accel/tree/queries.h"
#include "accel/tree/sphere_tree.h"
#include "accel/view/packet_hits.h"
#include "accel/view/sweep.h"
#include "render/camera.h"
#include "render/passes.h"
#include "render/query_count.h"
#include "render/tracer.h"

// The indexed tracer's pixels in W lanes of type L: the view candidates of
// the packet's columns against every lane, then each lane's passes by the
// scalar pass loop with the given answers. Written for any lane type and
// width; each kernel unit instantiates its own.

// The view rays of columns x to x + W - 1 of row y, lanes set in used.
template <typename L, int W>
void startView(packetState<L, W>& p, int x, int y, unsigned used) {
    float columns[W];
    for (int k = 0; k < W; ++k) {
        columns[k] = static_cast<float>(x + k);
        p.nearest[k] = -1;
    }
    p.start = {loadLanes<L>(columns), splatLanes<L>(static_cast<float>(y)), splatLanes<L>(cameraZ)};
    p.dir = splat3<L>(0.0f, 0.0f, 1.0f);
    p.t = splatLanes<L>(farLimit);
    p.live = used;
}

// Each used lane decides one sphere by hitSphere, as a pixel on its own
// would: the counting programs' sphere tests.
template <int W>
void countTests(unsigned used) {
    for (unsigned left = used; left != 0; left &= left - 1) {
        countWork(work::sphereTest);
    }
}

// The first hit of every used lane: the candidates of column x, the spans
// that open at the packet's later columns, and the unbounded spheres; a
// sphere tested on a column its span does not hold is missed there by
// hitSphere.
template <typename L, int W>
void sweptLanes(scene const& world, sphereTree const& tree, viewSweep const& sweep, packetState<L, W>& p, int x) {
    std::vector<sphere> const& spheres = world.spheres;
    unsigned const used = p.live;
    for (span const& c : candidates(sweep)) {
        // Past the first span that cannot come nearer in any lane (V9).
        if ((bits(splatLanes<L>(c.rootFloor) > p.t) & used) == used) {
            break;
        }
        considerLanes<L, W>(spheres[c.sphere], c.sphere, p.start, p.dir, p.t, p.nearest);
        countTests<W>(used);
    }
    std::vector<span> const& spans = sweep.spans;
    for (std::size_t k = sweep.nextSpan; k < spans.size() && spans[k].first < x + W; ++k) {
        if ((bits(splatLanes<L>(spans[k].rootFloor) > p.t) & used) == used) {
            continue;
        }
        considerLanes<L, W>(spheres[spans[k].sphere], spans[k].sphere, p.start, p.dir, p.t, p.nearest);
        countTests<W>(used);
    }
    for (unsigned i : tree.unbounded) {
        considerLanes<L, W>(spheres[i], i, p.start, p.dir, p.t, p.nearest);
        countTests<W>(used);
    }
}

// The same from the tree walked in lanes TreeL, one lane at a time, without
// a sweep.
template <typename L, int W, typename TreeL>
void walkedLanes(scene const& world, sphereTree const& tree, packetState<L, W>& p, int x, int y) {
    float t[W];
    for (int k = 0; k < W; ++k) {
        t[k] = farLimit;
        if ((p.live >> k & 1u) != 0) {
            p.nearest[k] = nearestIn<TreeL>(tree, world, viewRay(x + k, y), t[k], -1, selfHitMargin);
        }
    }
    p.t = loadLanes<L>(t);
}

// Each used lane's pixel finished by the scalar pass loop from its first
// hit, the index (or the plain scan) answering its queries one ray at a
// time: shadow and reflected rays of neighbouring lanes diverge too often
// to share a query.
template <typename L, int W, typename Answers>
void finishLanes(scene const& world, Answers& answers, packetState<L, W> const& p, int x, int y, int n, float* red,
                 float* green, float* blue) {
    float t[W];
    store(t, p.t);
    for (int k = 0; k < n; ++k) {
        tracePasses(world, viewRay(x + k, y), p.nearest[k], t[k], answers, red[k], green[k], blue[k]);
    }
}

// Up to W pixels of row y from column x, count of them left in the row,
// their view rays from the sweep (its column's candidates asked for x last)
// or, without one, from the tree; gives how many it traced.
template <typename L, int W, typename TreeL, typename Answers>
int tracePacket(scene const& world, sphereTree const& tree, viewSweep const* sweep, Answers& answers, int x, int y,
                int count, float* red, float* green, float* blue) {
    int const n = std::min(count, W);
    packetState<L, W> p;
    startView<L, W>(p, x, y, (1u << n) - 1u);
    if (sweep != nullptr) {
        sweptLanes<L, W>(world, tree, *sweep, p, x);
    } else {
        walkedLanes<L, W, TreeL>(world, tree, p, x, y);
    }
    finishLanes<L, W>(world, answers, p, x, y, n, red, green, blue);
    return n;
}
