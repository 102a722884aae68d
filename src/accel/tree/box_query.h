#pragma once

#include "accel/bounds.h"
#include "accel/tree/extent.h"

// A ray or segment made ready for the box test of box_test.h: the points
// start + tau * dir, low <= tau <= high. A box is met when one of them lies within the box widened by
//   pad = perFar * min(far, reach) + slack * far + perRadius * R + constant,
// far being the sum of the box's half sizes and the distances from start to
// its centre along each axis (at least the distance to its farthest corner),
// and R the largest |radius| in the box. The slack term covers the rounding
// of the test itself, done in single precision.
struct boxQuery {
    float start[3];
    float inverse[3];  // 1 / dir, where the component is not flat
    bool flat[3];      // a component too small to move the ray: the start is in the slab or not
    bool negative[3];  // dir < 0: the ray enters each slab at its upper face
    bool anyFlat;
    float low;
    float perFar, slack, perRadius, constant;
    float reach;
};

// The part of a query that depends on neither its start nor its direction.
struct queryPad {
    float perFar, slack, perRadius, constant;
    float reach;
};

// The pad of prepareQuery below.
queryPad padOfQuery(rayPad const& pad, double reach, double farMax, double largestRadius);

// The query of a ray with that pad.
void prepareQuery(float const start[3], float const dir[3], float low, queryPad const& padded, boxQuery& q);

// The query for start + tau * dir, tau from low up, padded in exact terms by
//   padAt(pad, min(far, reach), R)
// (pad.length is not used). farMax bounds far for every box of the tree (the
// root's far will do) and largestRadius every R. The coefficients are rounded
// up and widened for the single-precision test.
void prepareQuery(float const start[3], float const dir[3], float low, rayPad const& pad, double reach, double farMax,
                  double largestRadius, boxQuery& q);

// far (see boxQuery) of the box from start, in double.
double farOf(float const start[3], extent const& box);
