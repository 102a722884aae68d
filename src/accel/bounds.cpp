/*
 * Works out in double how far hitSphere's single-precision results can stray from exact geometry,
 * and turns that into limits that err on the wide side. View rays have their own pair of bounds.
 * For other rays, boundableRay measures how far |dir|^2 is from 1 and picks a pad from a small
 * constant table; that pad then feeds the list functions at the end, whose distances rest on
 * listReach.
 */
#include "accel/bounds.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "geometry/intersect.h"
#include "render/camera.h"

namespace {

constexpr double sqrtUnitRoundoff = 1.0 / 4096.0;
// R12, R13.
constexpr double headroom = 1.25;
constexpr double padConstant = 1e-4;

bool finite(float v) { return std::isfinite(v); }

double magnitude(float v) { return std::fabs(static_cast<double>(v)); }

}  // namespace

// The limits are inclusive and judge the radius by size, so a negative one passes; the functions
// below square it or take its fabs.
bool boundable(sphere const& one) {
    point const& c = one.center;
    if (!finite(c.x) || !finite(c.y) || !finite(c.z) || !finite(one.radius)) {
        return false;
    }
    return magnitude(c.x) <= indexedCentreLimit && magnitude(c.y) <= indexedCentreLimit &&
           magnitude(c.z) <= indexedCentreLimit && magnitude(one.radius) <= indexedRadiusLimit;
}

double viewDiskRadiusSquared(sphere const& one) {
    // The very floats hitSphere forms for a view ray; none depends on the pixel.
    float const dz = one.center.z - cameraZ;
    // The error grows with depth: at dz = 1000, bb is 1e6 and u * bb about 0.06, so a sphere of
    // radius 1 gets a squared disk radius near 1.06.
    float const bb = dz * dz;
    float const rr = one.radius * one.radius;
    // V6: (1 - u)^6.
    double const oneMinusU = 1.0 - unitRoundoff;
    double const shrink = oneMinusU * oneMinusU * oneMinusU * oneMinusU * oneMinusU * oneMinusU;
    double const bound = (static_cast<double>(rr) + unitRoundoff * static_cast<double>(bb)) / shrink + viewUnderflow;
    return bound * (1.0 + viewDoubleSlack);
}

float viewRootFloor(sphere const& one) {
    double const dz = static_cast<double>(one.center.z) - static_cast<double>(cameraZ);
    double const radius = std::fabs(static_cast<double>(one.radius));
    double const distance = widened(std::fabs(dz) + std::sqrt(viewDiskRadiusSquared(one)));
    // The view direction is exactly unit, so stretch 0 and its first, tightest pad class apply.
    double const floor = dz - widened(radius + padAt(padCovering(0.0), distance, radius) + doubleSlack * std::fabs(dz));
    auto f = static_cast<float>(floor);
    // The cast rounds to nearest and may land above the bound; one float down restores a true
    // floor.
    if (static_cast<double>(f) > floor) {
        f = std::nextafter(f, -FLT_MAX);
    }
    return f;
}

double stretchOf(vecteur const& dir) {
    auto const x = static_cast<double>(dir.x);
    auto const y = static_cast<double>(dir.y);
    auto const z = static_cast<double>(dir.z);
    return x * x + y * y + z * z - 1.0;
}

// Takes a stretch of at least 0, being under a square root. For 1e-4, skew is 0.01 and perRadius
// comes to about 0.0137.
rayPad padForStretch(double stretch) {
    double const skew = std::sqrt(stretch);
    rayPad pad;
    pad.length = std::sqrt(1.0 + stretch);
    // R10, R11.
    pad.perDistance = headroom * (sqrtUnitRoundoff * (5.68 * 1.0005 + 2.84) + skew * (1.002 * 1.0005 + 0.033));
    pad.perRadius = headroom * (sqrtUnitRoundoff * 3.9 + skew * 1.002);
    pad.constant = padConstant;
    return pad;
}

namespace {

struct padClass {
    double stretch;
    rayPad pad;
};

padClass classOf(double stretch) { return {stretch, padForStretch(stretch)}; }

// R15: smallest stretch first.
padClass const padTable[padClasses] = {classOf(shadowStretch), classOf(nearbyStretch), classOf(1e-4),
                                       classOf(lengthSquaredSlack)};

}  // namespace

// Only the last entry stops this loop, so stretch must not exceed lengthSquaredSlack. A stretch of
// 3e-5 passes 1e-6 and 1e-5 and gives class 2.
int padClassCovering(double stretch) {
    int k = 0;
    while (stretch > padTable[k].stretch) {
        ++k;
    }
    return k;
}

rayPad const& padOfClass(int k) { return padTable[k].pad; }

rayPad const& padCovering(double stretch) { return padOfClass(padClassCovering(stretch)); }

bool boundableRay(ray const& r, rayPad& pad, int& padClass) {
    point const& start = r.start;
    vecteur const& w = r.dir;
    for (float v : {start.x, start.y, start.z, w.x, w.y, w.z}) {
        if (!finite(v)) {
            return false;
        }
    }
    if (magnitude(start.x) > rayStartLimit || magnitude(start.y) > rayStartLimit ||
        magnitude(start.z) > rayStartLimit) {
        return false;
    }
    // Shorter and longer directions count alike. The check below also keeps the table search in
    // range; on false, pad and padClass are left untouched.
    double const stretch = std::fabs(stretchOf(w));
    if (!(stretch <= lengthSquaredSlack)) {
        return false;
    }
    padClass = padClassCovering(stretch);
    pad = padOfClass(padClass);
    return true;
}

// For radius 3 this is 5 + 0.003 + 0.01 = 5.013, which makes nearbySpan 11.026.
double listReach(sphere const& own) {
    double const r = std::fabs(static_cast<double>(own.radius));
    return std::sqrt(r * r + startOffset * startOffset) + startPerRadius * r + startConstant;
}

double shadowListReach(sphere const& own, double length) { return listReach(own) + dirPerDistance * length; }

double nearbySpan(sphere const& own) { return 2.0 * listReach(own) + 1.0; }

double nearbyListReach(sphere const& own, double span) { return listReach(own) + span; }

double nearbyNeed(rayPad const& pad, sphere const& own, double apart, double radius) {
    double const allowance = widened(radius + padAt(pad, apart + listReach(own), radius) + listReach(own));
    // D1: lowered by the slack of the few double roundings.
    return apart - allowance - doubleSlack * (apart + allowance + 1.0);
}

double listNearLimit(rayPad const& pad, double apart, double reach, double radius) {
    return radius + widened(padAt(pad, apart + reach, radius) + reach);
}

// The reach goes into the constant term, and the radius is passed as 0 because the walk adds
// perRadius itself for each box.
rayPad listWalkPad(rayPad const& pad, double reach, double const along[3]) {
    // L6: the float direction's rounding moves the far end by up to u
    // |along| an axis; twice that for the rounding of the walk itself.
    double moved = 0.0;
    for (int a = 0; a < 3; ++a) {
        moved += 2.0 * unitRoundoff * std::fabs(along[a]);
    }
    // L5 with apart left to the walk's per-distance term.
    return {pad.length, widened(pad.perDistance), widened(pad.perRadius),
            widened(padAt(pad, reach, 0.0) + reach) + moved};
}

// The ray starts within reach of the centre and meets own within ownReach. A ball of the larger
// radius holds both points, and so the whole stretch between them.
double innerBall(sphere const& own, rayPad const& pad) {
    double const radius = std::fabs(static_cast<double>(own.radius));
    double const reach = listReach(own);
    double const ownReach = radius + padAt(pad, reach, radius);
    return widened(std::max(reach, ownReach));
}

double innerLimit(rayPad const& pad, double ball, double apart, double reach, double radius) {
    return widened(ball + radius + padAt(pad, apart + reach, radius));
}

// However short the span, the walk starts no nearer than selfHitMargin.
float nearbyWalkStart(double span, double length) { return std::max(selfHitMargin, static_cast<float>(span / length)); }
