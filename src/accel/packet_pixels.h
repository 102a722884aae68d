#pragma once

#include <algorithm>
#include <vector>

#include "accel/candidates.h"
#include "accel/indexed_tracer.h"
#include "accel/packet_hits.h"
#include "accel/sphere_index.h"
#include "accel/view_sweep.h"
#include "render/camera.h"
#include "render/passes.h"
#include "render/query_count.h"
#include "render/tracer.h"

// The indexed tracer's pixels in W lanes of type L: the view candidates of
// the packet's columns against every lane, then each lane's passes by the
// scalar pass loop with the index answering its queries. Written for any lane type and
// width; each is instantiated where its instruction set is compiled.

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
void viewLanes(sweepTracer& tracer, packetState<L, W>& p, int x, int /*y*/) {
    std::vector<sphere> const& spheres = tracer.index.world.spheres;
    unsigned const used = p.live;
    for (span const& c : candidates(tracer.sweep)) {
        // Past the first span that cannot come nearer in any lane (V9).
        if ((bits(splatLanes<L>(c.rootFloor) > p.t) & used) == used) {
            break;
        }
        considerLanes<L, W>(spheres[c.sphere], c.sphere, p.start, p.dir, p.t, p.nearest);
        countTests<W>(used);
    }
    std::vector<span> const& spans = tracer.sweep.spans;
    for (std::size_t k = tracer.sweep.nextSpan; k < spans.size() && spans[k].first < x + W; ++k) {
        if ((bits(splatLanes<L>(spans[k].rootFloor) > p.t) & used) == used) {
            continue;
        }
        considerLanes<L, W>(spheres[spans[k].sphere], spans[k].sphere, p.start, p.dir, p.t, p.nearest);
        countTests<W>(used);
    }
    for (unsigned i : tracer.index.tree.unbounded) {
        considerLanes<L, W>(spheres[i], i, p.start, p.dir, p.t, p.nearest);
        countTests<W>(used);
    }
}

// The same from the tree, one lane at a time, without a sweep.
template <typename L, int W>
void viewLanes(treeTracer& tracer, packetState<L, W>& p, int x, int y) {
    float t[W];
    for (int k = 0; k < W; ++k) {
        t[k] = farLimit;
        if ((p.live >> k & 1u) != 0) {
            p.nearest[k] = nearestHit(tracer.index.tree, tracer.index.world, viewRay(x + k, y), t[k], -1);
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
// for either indexed tracer (its column's candidates asked for x last);
// gives how many it traced.
template <typename L, int W, typename Tracer>
int tracePacket(Tracer& tracer, int x, int y, int count, float* red, float* green, float* blue) {
    int const n = std::min(count, W);
    packetState<L, W> p;
    startView<L, W>(p, x, y, (1u << n) - 1u);
    viewLanes<L, W>(tracer, p, x, y);
    scene const& world = tracer.index.world;
    if (tracer.scansPasses) {
        scanAnswers plain{world};
        finishLanes<L, W>(world, plain, p, x, y, n, red, green, blue);
    } else {
        finishLanes<L, W>(world, tracer.index, p, x, y, n, red, green, blue);
    }
    return n;
}
