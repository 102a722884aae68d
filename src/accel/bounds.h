#pragma once

#include <cfloat>

#include "geometry/ray.h"
#include "scene/records.h"

// Conservative bounds on what hitSphere can accept, and every margin the
// index adds to them. hitSphere works in single precision, so it accepts
// rays that pass slightly outside the true sphere; every bound here is wide
// enough to contain all of them. Each constant names the step of
// docs/bounds.md that derives it.

// The unit roundoff of single precision, 2^-24.
constexpr double unitRoundoff = 1.0 / 16777216.0;

// U1: the ranges the bounds are derived for. Spheres outside the first two
// are tested on every ray; rays outside the last two, and lights beyond
// lightLimit, take the plain scan.
constexpr double indexedCentreLimit = 1e6;
constexpr double indexedRadiusLimit = 1e4;
constexpr double rayStartLimit = 1e7;
constexpr double lightLimit = 1e7;
// The largest | |dir|^2 - 1 | a padded ray may have.
constexpr double lengthSquaredSlack = 1e-3;

// V7, V8: the underflow term and the double slack of the view disk.
constexpr double viewUnderflow = 1e-40;
constexpr double viewDoubleSlack = 1e-12;

// D1: the slack of a bound formed in double, relative and absolute.
constexpr double doubleSlack = 1e-9;

// B1: direction components below this are taken as flat by the box test.
constexpr float flatBelow = 1e-20f;
// B2: the rounding of the box test's faces, per unit of far + pad.
constexpr double faceRounding = 6.0 * unitRoundoff;
// B3: the rounding of the box test's own pad, relative.
constexpr double padRounding = 1e-5;

// L1: the stretches of the rays a list serves.
constexpr double shadowStretch = 1e-6;
constexpr double nearbyStretch = 1e-5;
// L2: how far from a sphere's surface a ray of its lists may start.
constexpr double startOffset = 4.0;
constexpr double startPerRadius = 1e-3;
constexpr double startConstant = 0.01;
// L3: how far a shadow ray strays from its segment, per unit of its length.
constexpr double dirPerDistance = 1e-5;

// D1: v widened by doubleSlack.
inline double widened(double v) { return v * (1.0 + doubleSlack) + doubleSlack; }

// D2: a float no smaller than the size v >= 0; FLT_MAX for anything larger.
inline float roundUp(double v) {
    // v (1 + 2^-23) is a float's unit in the last place or more above v (2^-149
    // below the normal range), and rounding to the nearest float gives back at
    // most half of it.
    double const above = v * (1.0 + 0x1p-23) + 0x1p-149;
    return above < static_cast<double>(FLT_MAX) ? static_cast<float>(above) : FLT_MAX;
}

// True when the sphere's fields are finite and small enough for the bounds.
bool boundable(sphere const& one);

// V1 to V8: for the view ray of pixel (x, y), dir exactly (0, 0, 1) from
// (x, y, cameraZ), hitSphere can find a discriminant >= 0 only when
// (cx - x)^2 + (cy - y)^2 <= the returned value. Needs boundable(one).
double viewDiskRadiusSquared(sphere const& one);

// V9: no root hitSphere accepts on the view ray of any pixel lies below the
// returned float. Needs boundable(one).
float viewRootFloor(sphere const& one);

// R11 to R13: how far a box around a sphere must be widened for one ray: a
// root r that hitSphere accepts for a sphere of radius at most R whose centre
// is at most V from the start puts start + r * dir within |radius| + padAt(V,
// R) of the centre.
struct rayPad {
    double length;  // |dir|
    double perDistance;
    double perRadius;
    double constant;
};

inline double padAt(rayPad const& pad, double distance, double radius) {
    return pad.perDistance * distance + pad.perRadius * radius + pad.constant;
}

// The pad for rays whose |dir|^2 is within stretch of 1 (stretch <=
// lengthSquaredSlack).
rayPad padForStretch(double stretch);

// R15: the pad of the smallest tabled stretch that covers this one (at most
// lengthSquaredSlack), and that table: its classes, smallest stretch first.
rayPad const& padCovering(double stretch);
constexpr int padClasses = 4;
int padClassCovering(double stretch);
rayPad const& padOfClass(int k);

// |dir|^2 - 1 in double, or NaN.
double stretchOf(vecteur const& dir);

// False when the ray's components are not finite, its start is too far out
// or its |dir|^2 is too far from 1 for the bound (U1); such rays are scanned.
// Otherwise gives the pad and its class.
bool boundableRay(ray const& r, rayPad& pad, int& padClass);

// R14: the largest V a sphere of radius at most R can have and still have a
// root below t; needs a pad from boundableRay.
inline double reachLimit(rayPad const& pad, double t, double R) {
    // A root below t puts start + r dir within t |dir| of the start, and
    // within R + padAt(V, R) of the centre: V <= t |dir| + R + padAt(V, R),
    // solved for V.
    return (t * pad.length + (1.0 + pad.perRadius) * R + pad.constant) / (1.0 - pad.perDistance);
}

// L2: how far from a sphere's centre a ray of its lists may start (reachA).
double listReach(sphere const& own);

// L3: how far from the segment from own's centre to a light `length` away
// the points where hitSphere accepts a blocker on a shadow ray of the list
// can be.
double shadowListReach(sphere const& own, double length);

// L4: how far along its ray (r |dir|) a nearby list covers at most (spanA),
// and how far from own's centre the points where hitSphere accepts a sphere
// within a span (spanA or shorter, L9) can be (reachA + span).
double nearbySpan(sphere const& own);
double nearbyListReach(sphere const& own, double span);

// L9: on a ray of own's nearby list, hitSphere accepts B of radius `radius`,
// its centre `apart` from own's, only at a root r with r |dir| at or beyond
// the returned distance (negative when B is near enough to be met at once).
double nearbyNeed(rayPad const& pad, sphere const& own, double apart, double radius);

// L5: the distance within which a list's segment must come of B's centre
// for B to be met by a ray of the list: B of radius `radius`, its centre at
// most `apart` from own's, `reach` the segment's (L3, L4), pad the rays'.
double listNearLimit(rayPad const& pad, double apart, double reach, double radius);

// L5, L6: the pad of the float box walk that collects a list along the
// segment from own's centre by along (tau in [0, 1]): it holds every sphere
// listNearLimit accepts.
rayPad listWalkPad(rayPad const& pad, double reach, double const along[3]);

// L7: ballA, how far from own's centre a ray of its nearby list that
// hitSphere accepts own on can meet another sphere at or below own's root;
// and the distance within which B's centre must lie of own's for that.
double innerBall(sphere const& own, rayPad const& pad);
double innerLimit(rayPad const& pad, double ball, double apart, double reach, double radius);

// L8: where a nearby list's walk of the tree may start, on a ray whose
// |dir| is length, when no sphere has a root within span (r |dir| <= span)
// that the list did not test: the float nearest span / length.
float nearbyWalkStart(double span, double length);
