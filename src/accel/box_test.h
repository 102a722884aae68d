#pragma once

#include "accel/bounds.h"
#include "accel/extent.h"
#include "accel/lanes.h"
#include "accel/sphere_tree.h"

// The points start + tau * dir, low <= tau <= high, of a ray or segment. A
// box is met when one of them lies within the box widened by
//   pad = perFar * min(far, reach) + slack * far + perRadius * R + constant,
// far being the sum of the box's half sizes and the distances from start to
// its centre along each axis (at least the distance to its farthest corner),
// and R the largest |radius| in the box. The slack term covers the rounding
// of the test itself, done in single precision.
struct boxQuery {
    float start[3];
    float inverse[3];  // 1 / dir, where the component is not flat
    bool flat[3];      // a component too small to move the ray: the start is in the slab or not
    float low;
    float perFar, slack, perRadius, constant;
    float reach;
};

// The children of n that q meets below high, as bits 0 to 3, and for each
// its entry: no point of the box lies nearer than that along q.
inline unsigned meets(wideNode const& n, boxQuery const& q, float high, float entry[4]) {
    lanes const s0 = splat(q.start[0]);
    lanes const s1 = splat(q.start[1]);
    lanes const s2 = splat(q.start[2]);
    lanes const toMid[3] = {load(n.mid[0]) - s0, load(n.mid[1]) - s1, load(n.mid[2]) - s2};
    lanes const far = load(n.halfSum) + abs(toMid[0]) + abs(toMid[1]) + abs(toMid[2]);
    lanes const pad = splat(q.perFar) * min(far, splat(q.reach)) + splat(q.slack) * far +
                      splat(q.perRadius) * load(n.radius) + splat(q.constant);
    // Where the ray enters and leaves each box's slabs so far.
    lanes enters = splat(q.low);
    lanes leaves = splat(high);
    unsigned inside = (1u << n.used) - 1u;
    for (int a = 0; a < 3; ++a) {
        lanes const extent = load(n.half[a]) + pad;
        // A flat component never meets 0 * inf: the start is in the slab or not.
        if (q.flat[a]) {
            inside &= bits(abs(toMid[a]) <= extent);
            continue;
        }
        lanes const inverse = splat(q.inverse[a]);
        lanes const one = (toMid[a] - extent) * inverse;
        lanes const other = (toMid[a] + extent) * inverse;
        enters = max(enters, min(one, other));
        leaves = min(leaves, max(one, other));
    }
    store(entry, enters);
    return inside & bits(enters <= leaves);
}

// The query for start + tau * dir, tau from low up, padded in exact terms by
//   padAt(pad, min(far, reach), R)
// (pad.length is not used). farMax bounds far for every box of the tree (the
// root's far will do) and largestRadius every R. The coefficients are rounded
// up and widened for the single-precision test.
void prepareQuery(float const start[3], float const dir[3], float low, rayPad const& pad, double reach, double farMax,
                  double largestRadius, boxQuery& q);

// far (see boxQuery) of the box from start, in double.
double farOf(float const start[3], extent const& box);
