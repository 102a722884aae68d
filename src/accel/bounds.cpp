#include "accel/bounds.h"

#include <cmath>

#include "render/camera.h"

// Error analysis of hitSphere.
//
// Legend (symbol: name in the code):
//   u = 2^-24, the unit roundoff: unitRoundoff; sqrt(u) = 2^-12: sqrtUnitRoundoff
//   s, w: the ray's start and dir (floats); c, rho: the sphere's centre and
//     radius (floats)
//   v = c - s, exact; V >= |v| and R >= |rho|: the V and R of bounds.h
//   L = |w|: at most rayPad::length = sqrt(1 + |sigma|)
//   sigma = L^2 - 1: stretchOf(dir); k = sqrt|sigma|: skew
//   beta = w . v, exact; A = L V, so |beta| <= A
//   d, B, BB, dd, rr, D, q: hitSphere's dist, b, bb, dd, rr, discriminant, q
//   r: the root it accepts (t0 or t1); X = s + r w, exact; f = |X - c|^2 - rho^2
//   dz, BB, rr of a view ray: dz, bb, rr below; (1 - u)^6: shrink
// Each rounding gives x(1 + e) with |e| <= u; underflow is treated where it
// matters.
//
// View rays: w = (0, 0, 1) from (x, y, cameraZ); P = (cx - x)^2 + (cy - y)^2.
//  V1. 0*dx and 0*dy are zeros, so B = dz exactly, BB = fl(dz^2) is also the
//      last product of d.d, and dd = fl(S + BB) with S = fl(fl(dx^2) + fl(dy^2)).
//  V2. A sum of two floats rounds to a negative float exactly when it is
//      negative, so D = fl(fl(BB - dd) + rr) >= 0 iff fl(dd - BB) <= rr.
//  V3. dd >= BB, and fl(dd - BB) >= (1 - u)(dd - BB): dd - BB <= rr / (1 - u).
//  V4. dd = (S + BB)(1 + e) gives dd - BB >= S - u(S + BB), so with V3
//      (1 - u) S <= rr / (1 - u) + u BB.
//  V5. dx = fl(cx - x), its square and the sum each lose at most a factor
//      (1 - u), the subtraction twice through the square: S >= (1 - u)^4 P.
//  V6. From V4 and V5, P <= (rr / (1 - u)^2 + u BB / (1 - u)) / (1 - u)^4
//      <= (rr + u BB) / (1 - u)^6: four factors from V5, one from V4, one
//      from V3. For dz = 2^m and rho = 0 a pixel can reach P = u BB (1 + 2u)
//      (dd rounds a tie to BB, cx - x rounds down by half an ulp), so u BB
//      is tight and the bound has about 4u to spare.
//  V7. 1e-40: below 2^-126 each of V5's three operations may also lose up to
//      2^-150 outright, which the factors do not cover. The bound is smaller
//      than 1e-38 only when rr and u BB are, |dz| < 1e-15; such a sphere has
//      no root above 0.1 on either view ray, so the term keeps "D >= 0" true
//      but never changes what hitSphere accepts.
//  V8. (1 + 1e-12): the bound is formed in double with a few roundings of
//      2^-53, and the caller forms the pixel's squared distance and
//      R^2 - (cy - y)^2 in double; 1e-12 R^2 is far above all of them.
//
// Other rays, for |sigma| <= 1e-3 (lengthSquaredSlack), exact arithmetic on
// the floats:
//  R1. |d_i - v_i| <= u |v_i|.
//  R2. B = fl(fl(w_x d_x + w_y d_y) + w_z d_z): the x and y terms go through
//      three roundings, the z term two, so with R1
//      |B - beta| <= (u + 3u(1 + u) / (1 - 3u)) sum |w_i| |v_i| <= 4.01 u A.
//  R3. dd = |d|^2 up to three roundings and R1 twice: |dd - |v|^2| <= 5.01 u |v|^2.
//  R4. D = ((B^2 (1 + e1) - dd)(1 + e2) + rr)(1 + e3), so
//      D - (B^2 - dd + rr) <= u (3.01 B^2 + 2.01 dd + rr).
//  R5. Coarse sizes for terms of order u: B^2 <= 1.0001 A^2 and
//      D <= B^2 (1 + 3.01u) + rr (1 + u) <= 1.0001 (A^2 + R^2) (the 1.0001),
//      q <= 1.0001 (A + R), |r| <= (|B| + q)(1 + u) <= 1.0002 (2A + R) (the 1.0002).
//  R6. With X - c = r w - v:
//        f = sigma r^2 + [(r - B)^2 - B^2 + |v|^2 - rho^2] + 2 r (B - beta).
//  R7. The bracket. r = fl(B -+ q) gives r - B = -+q + e with |e| <= u |r|,
//      and q^2 <= D (1 + 2.01u), so (r - B)^2 <= D (1 + 2.01u) + 2u q |r| + u^2 r^2.
//      With R4 the B^2 cancels, |v|^2 - dd <= 5.01 u V^2 (R3), rr - rho^2 <= u R^2,
//      and with R5 (2 q |r| <= 2.0006 (A + R)(2A + R) <= 7.003 A^2 + 5.002 R^2;
//      u^2 r^2 is below 1e-6 u (A^2 + R^2)):
//        A^2: 3.011 (B^2) + 2.011 (2.01 D) + 7.003 (2 q |r|) = 12.03 <= 12.15
//        V^2: 5.01 (R3) + 2.01 (2.01 dd) = 7.02 <= 8.02
//        R^2: 1 + 1 (rr) + 2.011 (D) + 5.002 (2 q |r|) = 9.02 <= 11.12
//      bracket <= u (12.15 A^2 + 8.02 V^2 + 11.12 R^2).
//  R8. 2 r (B - beta) <= 2 * 1.0002 (2A + R) * 4.01 u A <= u (16.05 A^2 + 8.03 A R)
//      <= u (20.1 A^2 + 4.02 R^2), using A R <= (A^2 + R^2) / 2.
//  R9. Finer |r| for sigma r^2. As in R4 and R5 but keeping beta^2 - |v|^2 <=
//      sigma V^2: D <= R^2 + |sigma| V^2 + u (11.1 A^2 + 8.1 V^2 + 4.1 R^2), whose
//      root is at most R + k V + sqrt(u)(3.34 A + 2.85 V + 2.03 R); so
//      |r| <= 1.002 (A + R) + (0.0008 + 1.0003 k) V, and with k <= sqrt(1e-3)
//      k |r| <= k (1.002 A + 0.033 V + 1.002 R): 0.033 >= 0.0008 + 1.0003 * 0.03163.
//  R10. f <= u (32.25 A^2 + 8.02 V^2 + 15.14 R^2) + (k |r|)^2 (R7 to R9; 32.25 =
//      12.15 + 20.1, 15.14 = 11.12 + 4.02), and sqrt(a^2 + b^2) <= a + b gives
//        sqrt(f) <= sqrt(u) (5.68 A + 2.84 V + 3.9 R) + k (1.002 A + 0.033 V + 1.002 R)
//      with 5.68 >= sqrt(32.25), 2.84 >= sqrt(8.02), 3.9 >= sqrt(15.14).
//  R11. |X - c| = sqrt(rho^2 + f) <= |rho| + sqrt(f), and A = L V <= 1.0005 V
//      (sqrt(1.001) = 1.00049988): perDistance and perRadius below, before
//      the headroom.
//  R12. headroom 1.25 on both: for the slack of the bounds above and for
//      sigma computed in double (off by about 1e-16, which can hide a k of
//      1e-8). The bound is not tight where it is largest: rays along a
//      stretched direction reach about 0.92 of it through the k terms,
//      rays with |sigma| <= u about 0.23 of it through the sqrt(u) terms.
//  R13. constant 1e-4: an accepted root exceeds 0.1, so by R5 2A + R > 0.0999
//      and the terms above are at least 4e-5, far above any underflow in
//      hitSphere: no accepted root needs the constant. It is margin for the
//      callers, whose double arithmetic on coordinates up to 1e7
//      (rayStartLimit) is exact to about 1e-9 a step.
//
// A box around the sphere widened by the pad therefore contains X for every
// root hitSphere accepts, so a box test of start + tau dir over
// 0.1 <= tau <= t cannot miss a root below t; reachLimit (bounds.h) solves
// |v| <= t L + R + pad(|v|) for the farthest centre such a root allows.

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
