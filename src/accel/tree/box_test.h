#pragma once

#include "accel/tree/box_query.h"
#include "accel/tree/node.h"

// The box test of one node, written once for lanes of any width L
// (lanes4, lanesPair, lanesAvx2): each lane does the same single-precision
// operations in the same order, so a box gets the same answer in a node of
// four or of eight. Only templates here: the AVX2 unit compiles this file for
// its own lanes alone.

// meets below, for queries with a flat component or without one.
template <typename L, bool anyFlat>
inline unsigned meetsOf(wideNode<L::width> const& n, boxQuery const& q, float high, float entry[L::width]) {
    L const kind{};
    L const s0 = splat(kind, q.start[0]);
    L const s1 = splat(kind, q.start[1]);
    L const s2 = splat(kind, q.start[2]);
    L const toMid[3] = {load(kind, n.mid[0]) - s0, load(kind, n.mid[1]) - s1, load(kind, n.mid[2]) - s2};
    L const far = load(kind, n.halfSum) + abs(toMid[0]) + abs(toMid[1]) + abs(toMid[2]);
    L const pad = splat(kind, q.perFar) * min(far, splat(kind, q.reach)) + splat(kind, q.slack) * far +
                  splat(kind, q.perRadius) * load(kind, n.radius) + splat(kind, q.constant);
    // Where the ray enters and leaves each box's slabs so far.
    L enters = splat(kind, q.low);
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
        L const inverse = splat(kind, q.inverse[a]);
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
// each its entry: no point of the box lies nearer than that along q.
template <typename L>
inline unsigned meets(wideNode<L::width> const& n, boxQuery const& q, float high, float entry[L::width]) {
    return q.anyFlat ? meetsOf<L, true>(n, q, high, entry) : meetsOf<L, false>(n, q, high, entry);
}
