#pragma once

#include "accel/tree/box_query.h"
#include "accel/tree/node.h"

// The box test of one node, written once for lanes of any width L
// (lanes4, lanesPair, lanesAvx2): each lane does the same single-precision
// operations in the same order, so a box gets the same answer in a node of
// four or of eight. Only templates here: the AVX2 unit compiles this file for
// its own lanes alone.

// The scalars of a query that stay fixed through a walk, each repeated in
// every lane: made once a walk, read by each node's test as it reads the
// node, instead of spread over the lanes again at each node.
template <unsigned width>
struct spreadQuery {
    float start[3][width];
    float inverse[3][width];
    float perFar[width];
    float slack[width];
    float perRadius[width];
    float constant[width];
    float low[width];
};

template <typename L>
inline void spread(boxQuery const& q, spreadQuery<L::width>& out) {
    L const kind{};
    for (int a = 0; a < 3; ++a) {
        store(out.start[a], splat(kind, q.start[a]));
        store(out.inverse[a], splat(kind, q.inverse[a]));
    }
    store(out.perFar, splat(kind, q.perFar));
    store(out.slack, splat(kind, q.slack));
    store(out.perRadius, splat(kind, q.perRadius));
    store(out.constant, splat(kind, q.constant));
    store(out.low, splat(kind, q.low));
}

// meets below, for queries with a flat component or without one; sq is q
// spread, q.reach read afresh since a walk may lower it.
template <typename L, bool anyFlat>
inline unsigned meetsOf(wideNode<L::width> const& n, boxQuery const& q, spreadQuery<L::width> const& sq, float high,
                        float entry[L::width]) {
    L const kind{};
    L const toMid[3] = {load(kind, n.mid[0]) - load(kind, sq.start[0]), load(kind, n.mid[1]) - load(kind, sq.start[1]),
                        load(kind, n.mid[2]) - load(kind, sq.start[2])};
    L const far = load(kind, n.halfSum) + abs(toMid[0]) + abs(toMid[1]) + abs(toMid[2]);
    L const pad = load(kind, sq.perFar) * min(far, splat(kind, q.reach)) + load(kind, sq.slack) * far +
                  load(kind, sq.perRadius) * load(kind, n.radius) + load(kind, sq.constant);
    // Where the ray enters and leaves each box's slabs so far.
    L enters = load(kind, sq.low);
    L leaves = splat(kind, high);
    unsigned inside = n.present;
    for (int a = 0; a < 3; ++a) {
        L const extent = load(kind, n.half[a]) + pad;
        // A flat component never meets 0 * inf: the start is in the slab or not.
        if constexpr (anyFlat) {
            if (q.flat[a]) {
                inside &= bits(abs(toMid[a]) <= extent);
                continue;
            }
        }
        // extent >= 0, so the lower face is met first where dir > 0 and
        // the upper where dir < 0: no lane needs to order the two.
        L const inverse = load(kind, sq.inverse[a]);
        L const lower = (toMid[a] - extent) * inverse;
        L const upper = (toMid[a] + extent) * inverse;
        if (q.negative[a]) {
            enters = max(enters, upper);
            leaves = min(leaves, lower);
        } else {
            enters = max(enters, lower);
            leaves = min(leaves, upper);
        }
    }
    store(entry, enters);
    return inside & bits(enters <= leaves);
}

// The children of n that q meets below high, as bits 0 to width - 1, and for
// each its entry: no point of the box lies nearer than that along q. sq is
// q spread (spread above).
template <typename L>
inline unsigned meets(wideNode<L::width> const& n, boxQuery const& q, spreadQuery<L::width> const& sq, float high,
                      float entry[L::width]) {
    return q.anyFlat ? meetsOf<L, true>(n, q, sq, high, entry) : meetsOf<L, false>(n, q, sq, high, entry);
}

// The same for one node alone.
template <typename L>
inline unsigned meets(wideNode<L::width> const& n, boxQuery const& q, float high, float entry[L::width]) {
    spreadQuery<L::width> sq;
    spread<L>(q, sq);
    return meets<L>(n, q, sq, high, entry);
}
