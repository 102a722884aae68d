#pragma once

#include <algorithm>
#include <vector>

#include "accel/candidates.h"
#include "accel/indexed_tracer.h"
#include "accel/packet_passes.h"
#include "accel/sphere_index.h"
#include "accel/view_rows.h"
#include "render/camera.h"
#include "render/tracer.h"

// The indexed tracer's pixels in W lanes of type L: the view candidates of
// the packet's columns against every lane, then the pass loop in lanes with
// the index answering each lane's queries. Written for any lane type and
// width; each is instantiated where its instruction set is compiled.

// The index as the lanes' pass loop asks it.
struct indexAnswers {
    sphereIndex& index;
};

// Each lane's shadow ray asks the index on its own: lanes that hit the
// same sphere rarely share a made list often enough to pay for testing it
// in lanes (measured on the bench scenes).
template <typename L, int W>
unsigned blockedLanes(indexAnswers& answers, shadowLanes<L, W> const& shadow, unsigned lit, int const from[W],
                      unsigned lightIndex) {
    unsigned blocked = 0;
    for (unsigned left = lit; left != 0; left &= left - 1) {
        int const k = __builtin_ctz(left);
        if (shadowed(answers.index, rayOfLane(shadow.rays, k), shadow.distances[k], static_cast<unsigned>(from[k]),
                     lightIndex)) {
            blocked |= 1u << k;
        }
    }
    return blocked;
}

inline int nearestLane(indexAnswers& answers, ray const& r, float& t, unsigned from) {
    return nearestFrom(answers.index, r, t, from);
}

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

// The first hit of every used lane: the spans open at column x, those that
// open at the packet's later columns, and the unbounded spheres; a sphere
// tested on a column its span does not hold is missed there by hitSphere.
template <typename L, int W>
void viewLanes(indexedTracer& tracer, packetState<L, W>& p, int x) {
    sphereIndex const& index = tracer.index;
    std::vector<sphere> const& spheres = index.world.spheres;
    unsigned const used = p.live;
    for (span const& c : tracer.open) {
        // Past the first span that cannot come nearer in any lane (V9).
        if ((bits(splatLanes<L>(c.rootFloor) > p.t) & used) == used) {
            break;
        }
        considerLanes<L, W>(spheres[c.sphere], c.sphere, p.start, p.dir, p.t, p.nearest);
    }
    std::vector<span> const& spans = tracer.rows.spans;
    for (std::size_t k = tracer.next; k < spans.size() && spans[k].first < x + W; ++k) {
        considerLanes<L, W>(spheres[spans[k].sphere], spans[k].sphere, p.start, p.dir, p.t, p.nearest);
    }
    for (unsigned i : index.tree.unbounded) {
        considerLanes<L, W>(spheres[i], i, p.start, p.dir, p.t, p.nearest);
    }
}

// The same from the tree, one lane at a time, when there are no view spans.
template <typename L, int W>
void viewByTree(indexedTracer& tracer, packetState<L, W>& p, int x, int y) {
    float t[W];
    for (int k = 0; k < W; ++k) {
        t[k] = farLimit;
        if ((p.live >> k & 1u) != 0) {
            p.nearest[k] = nearestHit(tracer.index.tree, tracer.index.world, viewRay(x + k, y), t[k], -1);
        }
    }
    p.t = loadLanes<L>(t);
}

template <typename L, int W>
int tracePacket(indexedTracer& tracer, int x, int y, int count, float* red, float* green, float* blue) {
    int const n = std::min(count, W);
    packetState<L, W> p;
    startView<L, W>(p, x, y, (1u << n) - 1u);
    if (tracer.viewSpans) {
        viewLanes<L, W>(tracer, p, x);
    } else {
        viewByTree<L, W>(tracer, p, x, y);
    }
    indexAnswers answers{tracer.index};
    tracePacketPasses<L, W>(tracer.index.world, p, answers);
    float sum[3][W];
    for (int c = 0; c < 3; ++c) {
        store(sum[c], p.sum[c]);
    }
    for (int k = 0; k < n; ++k) {
        red[k] = sum[0][k];
        green[k] = sum[1][k];
        blue[k] = sum[2][k];
    }
    return n;
}
