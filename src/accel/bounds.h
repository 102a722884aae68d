#pragma once

#include "geometry/ray.h"
#include "scene/records.h"

// Conservative bounds on what hitSphere can accept. hitSphere works in single
// precision, so it accepts rays that pass slightly outside the true sphere;
// every bound here is wide enough to contain all of them (see bounds.cpp).

// The unit roundoff of single precision, 2^-24.
constexpr double unitRoundoff = 1.0 / 16777216.0;

// The ranges the bounds below are derived for. Spheres outside the first two
// are tested on every ray; rays outside the last two, and lights beyond
// lightLimit, take the plain scan.
constexpr double indexedCentreLimit = 1e6;
constexpr double indexedRadiusLimit = 1e4;
constexpr double rayStartLimit = 1e7;
constexpr double lightLimit = 1e7;
// The largest | |dir|^2 - 1 | a padded ray may have.
constexpr double lengthSquaredSlack = 1e-3;

// True when the sphere's fields are finite and small enough for the bounds.
bool boundable(sphere const& s);

// For the view ray of pixel (x, y), dir exactly (0, 0, 1) from
// (x, y, cameraZ): hitSphere can find a discriminant >= 0 only when
// (cx - x)^2 + (cy - y)^2 <= the returned value. Needs boundable(s).
double viewDiskRadiusSquared(sphere const& s);

// How far a box around a sphere must be widened for one ray: a root r that
// hitSphere accepts for a sphere of radius at most R whose centre is at most V
// from the start puts start + r * dir within |radius| + pad of the centre,
// pad = perDistance * V + perRadius * R + constant.
struct rayPad {
    double length;  // |dir|
    double perDistance;
    double perRadius;
    double constant;
};

// The pad for rays whose |dir|^2 is within stretch of 1 (stretch <= 1e-3).
rayPad padForStretch(double stretch);

// |dir|^2 - 1 in double, or NaN.
double stretchOf(vecteur const& dir);

// False when the ray's components are not finite, its start is too far out
// or its |dir|^2 is too far from 1 for the bound; such rays are scanned.
bool boundableRay(ray const& r, rayPad& pad);

// The largest V a sphere of radius at most R can have and still have a root
// below t; needs a pad from boundableRay.
inline double reachLimit(rayPad const& pad, double t, double R) {
    // A root below t puts start + r dir within t |dir| of the start, and
    // within R + pad(V) of the centre: V <= t |dir| + R + pad(V), solved for V.
    return (t * pad.length + (1.0 + pad.perRadius) * R + pad.constant) / (1.0 - pad.perDistance);
}
