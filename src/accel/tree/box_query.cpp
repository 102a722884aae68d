/*
 * Turns a ray and its error pad into the query the node box test reads: pad coefficients are
 * worked out in double and rounded up to float, then joined with the ray's start, inverse
 * direction and per-axis flags.
 */
#include "accel/tree/box_query.h"

#include <algorithm>
#include <cmath>

#include "accel/bounds.h"

namespace {

// B2, B3: the same for every query.
float const faceSlack = roundUp(faceRounding * (1.0 + padRounding));

}  // namespace

double farOf(float const start[3], extent const& box) {
    double far = 0.0;
    for (int a = 0; a < 3; ++a) {
        auto const from = static_cast<double>(start[a]);
        // The farther face lies at the centre's distance plus the half size: from 1 to a box of 2
        // to 6, 5 = 3 + 2.
        far += std::max(std::fabs(box.lo[a] - from), std::fabs(box.hi[a] - from));
    }
    return far;
}

queryPad padOfQuery(rayPad const& pad, double reach, double farMax, double largestRadius) {
    // B2: every box widened by faceRounding (far + pad), the pad taken at its
    // largest; B3: each coefficient by padRounding.
    double const padMax = padAt(pad, std::min(farMax, reach), largestRadius);
    double const rounded = 1.0 + padRounding;
    queryPad padded;
    padded.perFar = roundUp(pad.perDistance * rounded);
    padded.slack = faceSlack;
    padded.perRadius = roundUp(pad.perRadius * rounded);
    // slack scales with far alone, so the rounding share of the pad itself goes in here, at its
    // largest.
    padded.constant = roundUp(widened((pad.constant + faceRounding * padMax) * rounded));
    padded.reach = roundUp(reach);
    return padded;
}

void prepareQuery(float const start[3], float const dir[3], float low, queryPad const& padded, boxQuery& q) {
    for (int a = 0; a < 3; ++a) {
        q.start[a] = start[a];
        q.flat[a] = std::fabs(dir[a]) < flatBelow;
        q.inverse[a] = q.flat[a] ? 0.0f : 1.0f / dir[a];
        q.negative[a] = dir[a] < 0.0f;
    }
    // Must cover all three axes: meetsOf without its flat test would use the 0 inverse and clip
    // the ray to tau = 0.
    q.anyFlat = q.flat[0] || q.flat[1] || q.flat[2];
    q.low = low;
    q.perFar = padded.perFar;
    q.slack = padded.slack;
    q.perRadius = padded.perRadius;
    q.constant = padded.constant;
    q.reach = padded.reach;
}

void prepareQuery(float const start[3], float const dir[3], float low, rayPad const& pad, double reach, double farMax,
                  double largestRadius, boxQuery& q) {
    prepareQuery(start, dir, low, padOfQuery(pad, reach, farMax, largestRadius), q);
}
