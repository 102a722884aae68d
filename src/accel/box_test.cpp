#include "accel/box_test.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "accel/bounds.h"

namespace {

// Covers the rounding of the pad's own few float operations.
constexpr double padRounding = 1.0 + 1e-5;
// Components smaller than this move a ray less than 1e-12 within any
// distance the tree is asked about (at most about 1e8), and are taken as flat.
constexpr float flatBelow = 1e-20f;

// Rounded to a float no smaller: a conversion is off by at most u relative.
float up(double v) {
    double const above = v * (1.0 + 1.0 / 8388608.0);
    return above < static_cast<double>(FLT_MAX) ? static_cast<float>(above) : FLT_MAX;
}

}  // namespace

double farOf(float const start[3], double const lo[3], double const hi[3]) {
    double far = 0.0;
    for (int a = 0; a < 3; ++a) {
        auto const s = static_cast<double>(start[a]);
        far += std::max(std::fabs(lo[a] - s), std::fabs(hi[a] - s));
    }
    return far;
}

void prepareQuery(float const start[3], float const dir[3], float low, double perFar, double perRadius, double constant,
                  double reach, double farMax, double largestRadius, boxQuery& q) {
    for (int a = 0; a < 3; ++a) {
        q.start[a] = start[a];
        q.flat[a] = std::fabs(dir[a]) < flatBelow;
        q.inverse[a] = q.flat[a] ? 0.0f : 1.0f / dir[a];
    }
    q.low = low;
    // Each face the test computes is off by at most about 5.1 u (far + pad)
    // along its axis: the rounding of mid - start, of half + pad, and of the
    // difference times the reciprocal. Widening every box by 6 u (far + pad)
    // keeps the test from missing a point of the exactly padded box.
    double const padMax = perFar * std::min(farMax, reach) + perRadius * largestRadius + constant;
    q.perFar = up(perFar * padRounding);
    q.slack = up(6.0 * unitRoundoff * padRounding);
    q.perRadius = up(perRadius * padRounding);
    q.constant = up((constant + 6.0 * unitRoundoff * padMax) * padRounding + 1e-12);
    q.reach = up(reach);
}
