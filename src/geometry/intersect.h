#pragma once

#include <cmath>

#include "geometry/ray.h"
#include "scene/records.h"

// Distances at or below this never count, so a ray leaving a surface does not
// meet that surface again where it starts.
constexpr float selfHitMargin = 0.1f;

// True when the ray meets the sphere at a distance strictly between
// selfHitMargin and t; t is then lowered to that distance. Otherwise t is
// left as it was. dir is taken to be of unit length. Inline: every scan
// calls it once per sphere.
inline bool hitSphere(ray const& r, sphere const& s, float& t) {
    vecteur const dist = s.center - r.start;
    float const b = r.dir * dist;
    // The squared radius is added last, after the two large terms cancel.
    float const bb = b * b;
    float const dd = dist * dist;
    float const rr = s.radius * s.radius;
    float const discriminant = (bb - dd) + rr;
    if (discriminant < 0.0f) {
        return false;
    }
    float const q = std::sqrt(discriminant);
    float const t0 = b - q;
    float const t1 = b + q;
    bool hit = false;
    // Near root first; both tests are false on NaN.
    if (t0 > selfHitMargin && t0 < t) {
        t = t0;
        hit = true;
    }
    if (t1 > selfHitMargin && t1 < t) {
        t = t1;
        hit = true;
    }
    return hit;
}
