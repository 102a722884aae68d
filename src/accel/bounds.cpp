#include "accel/bounds.h"

#include <cmath>

#include "render/camera.h"

// Error analysis of hitSphere, u = 2^-24 the unit roundoff. Exact values are
// v = centre - start, L = |dir|, beta = dir . v, A = L V, with V >= |v| and
// R >= |radius|; the floats are d, B, BB = B*B, dd = d.d, rr, D, q and the
// root r. Each rounding is x(1 + e), |e| <= u (plus underflow, absorbed by
// the constant terms).
//
// View rays. dir = (0, 0, 1) makes B exactly dz and BB = fl(dz*dz) the last
// product of d.d. D = fl(fl(BB - dd) + rr) >= 0 only if fl(dd - BB) <= rr,
// and since
// dd - BB >= S - u(S + BB) with S = fl(fl(dx^2) + fl(dy^2)) and
// S >= (1 - u)^4 ((cx - x)^2 + (cy - y)^2):
//   (cx - x)^2 + (cy - y)^2 <= (rr + u BB) / (1 - u)^6 (+ underflow).
//
// Other rays. |B - beta| <= 4.01 u A (the subtraction, then the dot product).
// With X = start + r dir, |X - c|^2 - radius^2 = f, where
//   f = (|dir|^2 - 1) r^2 + [(r - B)^2 - B^2 + |v|^2 - radius^2] + 2 r (B - beta).
// r - B = -+q + e with |e| <= u|r|, q^2 <= D(1 + 2.01u), and
// D - (B^2 - dd + rr) is at most u(3.01 B^2 + 2.01 dd + rr); dd is within
// 5u |v|^2 of |v|^2. Using |r| <= 1.0002(2A + R) and D <= 1.0001(A^2 + R^2)
// in the terms of order u:
//   bracket        <= u (12.15 A^2 + 8.02 V^2 + 11.12 R^2)
//   2 r (B - beta) <= u (20.1 A^2 + 4.02 R^2)
// and, with D <= R^2 + |L^2 - 1| V^2 + u(11.1 A^2 + 8.1 V^2 + 4.1 R^2) and
// |L^2 - 1| <= 1e-3, |r| <= 1.002(A + R) + (0.0008 + 1.0003 sqrt|L^2 - 1|) V.
// So |X - c| <= |radius| + sqrt(f) with
//   sqrt(f) <= sqrt(u)(5.68 A + 2.84 V + 3.9 R) + sqrt|L^2 - 1| (1.002 A + 0.033 V + 1.002 R)
// and A <= 1.0005 V. A box around the sphere widened by that much contains X
// for every root hitSphere accepts, so a box test of start + tau dir over
// 0.1 <= tau <= t cannot miss a root below t. The factor 1.25 below is
// headroom; the constant term (1e-4) covers underflow and the double
// rounding of the box tests, for coordinates up to 1e7.

namespace {

constexpr double sqrtUnitRoundoff = 1.0 / 4096.0;
constexpr double headroom = 1.25;

bool finite(float v) { return std::isfinite(v); }

double magnitude(float v) { return std::fabs(static_cast<double>(v)); }

}  // namespace

bool boundable(sphere const& s) {
    point const& c = s.center;
    if (!finite(c.x) || !finite(c.y) || !finite(c.z) || !finite(s.radius)) {
        return false;
    }
    return magnitude(c.x) <= indexedCentreLimit && magnitude(c.y) <= indexedCentreLimit &&
           magnitude(c.z) <= indexedCentreLimit && magnitude(s.radius) <= indexedRadiusLimit;
}

double viewDiskRadiusSquared(sphere const& s) {
    // The very floats hitSphere forms for a view ray; none depends on the pixel.
    float const dz = s.center.z - cameraZ;
    float const bb = dz * dz;
    float const rr = s.radius * s.radius;
    double const oneMinusU = 1.0 - unitRoundoff;
    double const shrink = oneMinusU * oneMinusU * oneMinusU * oneMinusU * oneMinusU * oneMinusU;
    double const bound = (static_cast<double>(rr) + unitRoundoff * static_cast<double>(bb)) / shrink + 1e-40;
    // Covers the double rounding of this bound and of the caller's distance.
    return bound * (1.0 + 1e-12);
}

double stretchOf(vecteur const& dir) {
    auto const x = static_cast<double>(dir.x);
    auto const y = static_cast<double>(dir.y);
    auto const z = static_cast<double>(dir.z);
    return x * x + y * y + z * z - 1.0;
}

rayPad padForStretch(double stretch) {
    double const skew = std::sqrt(stretch);
    rayPad pad;
    pad.length = std::sqrt(1.0 + stretch);
    pad.perDistance = headroom * (sqrtUnitRoundoff * (5.68 * 1.0005 + 2.84) + skew * (1.002 * 1.0005 + 0.033));
    pad.perRadius = headroom * (sqrtUnitRoundoff * 3.9 + skew * 1.002);
    pad.constant = 1e-4;
    return pad;
}

namespace {

// Pads for a few stretches, so that a ray's pad needs no square root: each
// ray takes the smallest that covers its own stretch.
rayPad const padClasses[] = {padForStretch(1e-6), padForStretch(1e-5), padForStretch(1e-4),
                             padForStretch(lengthSquaredSlack)};
double const classStretches[] = {1e-6, 1e-5, 1e-4, lengthSquaredSlack};

}  // namespace

bool boundableRay(ray const& r, rayPad& pad) {
    point const& s = r.start;
    vecteur const& w = r.dir;
    for (float v : {s.x, s.y, s.z, w.x, w.y, w.z}) {
        if (!finite(v)) {
            return false;
        }
    }
    if (magnitude(s.x) > rayStartLimit || magnitude(s.y) > rayStartLimit || magnitude(s.z) > rayStartLimit) {
        return false;
    }
    double const stretch = std::fabs(stretchOf(w));
    if (!(stretch <= lengthSquaredSlack)) {
        return false;
    }
    int k = 0;
    while (stretch > classStretches[k]) {
        ++k;
    }
    pad = padClasses[k];
    return true;
}
