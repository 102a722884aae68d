#include "accel/bounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>
#include <string>

#include "accel/box_test.h"
#include "equivalence.h"
#include "geometry/intersect.h"
#include "render/camera.h"

// Each bound of bounds.h against hitSphere itself, on random cases made to
// sit where the rounding is worst: near-tangent rays, radii at and near
// zero, far centres, coordinates at the limits, |dir|^2 off 1 by as much as
// the bound allows. Every root hitSphere accepts must lie within the bound;
// each test prints how much of its allowance the worst case used.

namespace {

using wide = long double;

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr double unitRoundoff = 1.0 / 16777216.0;  // 2^-24

wide wideOf(float f) { return static_cast<wide>(f); }

struct dice {
    std::mt19937_64 gen;
    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(gen); }
    double logUniform(double lo, double hi) { return std::exp(uniform(std::log(lo), std::log(hi))); }
    double normal() { return std::normal_distribution<double>(0.0, 1.0)(gen); }
    unsigned below(unsigned n) { return static_cast<unsigned>(gen() % n); }
    bool oneIn(unsigned n) { return below(n) == 0; }
    double sign() { return oneIn(2) ? -1.0 : 1.0; }
};

// The worst share of its allowance a case used, and the first case beyond it.
struct record {
    double worst = -HUGE_VAL;
    long long cases = 0;
    long long failures = 0;
    std::string first;

    void add(double ratio, bool within, std::string const& what) {
        ++cases;
        worst = std::max(worst, ratio);
        if (!within && failures++ == 0) {
            first = what;
        }
    }
};

std::string describe(sphere const& s, ray const& r, float root) {
    std::ostringstream out;
    out.precision(9);
    out << "start (" << r.start.x << ", " << r.start.y << ", " << r.start.z << ") dir (" << r.dir.x << ", " << r.dir.y
        << ", " << r.dir.z << ") centre (" << s.center.x << ", " << s.center.y << ", " << s.center.z << ") radius "
        << s.radius << " root " << root;
    return out.str();
}

// ---------------------------------------------------------------------------
// View rays.

// Whether hitSphere accepts a root of the view ray of pixel (x, y). A sphere
// behind the camera is tried along the reversed ray: B is then -dz, and B*B,
// d.d and the discriminant are the very same floats.
bool viewAccepts(sphere const& s, float x, float y) {
    float const along = s.center.z >= cameraZ ? 1.0f : -1.0f;
    ray const r{{x, y, cameraZ}, {0.0f, 0.0f, along}};
    float t = inf;
    return hitSphere(r, s, t);
}

void checkPixel(sphere const& s, double bound, double x, double y, record& out) {
    auto const fx = static_cast<float>(x);
    auto const fy = static_cast<float>(y);
    if (!viewAccepts(s, fx, fy)) {
        return;
    }
    wide const dx = wideOf(s.center.x) - wideOf(fx);
    wide const dy = wideOf(s.center.y) - wideOf(fy);
    wide const distance2 = dx * dx + dy * dy;
    auto const rr = static_cast<double>(s.radius * s.radius);
    double const ratio = static_cast<double>((distance2 - static_cast<wide>(rr)) / static_cast<wide>(bound - rr));
    std::ostringstream what;
    what.precision(17);
    what << "pixel (" << x << ", " << y << ") distance^2 " << static_cast<double>(distance2) << " bound " << bound
         << " centre (" << s.center.x << ", " << s.center.y << ", " << s.center.z << ") radius " << s.radius;
    out.add(ratio, distance2 <= static_cast<wide>(bound), what.str());
}

// Every pixel near the edge of the sphere's disk, on a sample of its rows
// when it is large, and every pixel of a small disk.
void searchDiskEdge(sphere const& s, dice& d, record& out) {
    double const bound = viewDiskRadiusSquared(s);
    double const reach = std::sqrt(bound);
    auto const cx = static_cast<double>(s.center.x);
    auto const cy = static_cast<double>(s.center.y);
    double const bottom = std::floor(cy - reach) - 1.0;
    double const top = std::ceil(cy + reach) + 1.0;
    if (reach < 6.0) {
        for (double y = bottom; y <= top; ++y) {
            for (double x = std::floor(cx - reach) - 1.0; x <= std::ceil(cx + reach) + 1.0; ++x) {
                checkPixel(s, bound, x, y, out);
            }
        }
        return;
    }
    auto row = [&](double y) {
        double const room = bound - (cy - y) * (cy - y);
        double const half = room > 0.0 ? std::sqrt(room) : 0.0;
        for (double edge : {std::round(cx - half), std::round(cx + half)}) {
            for (double x = edge - 2.0; x <= edge + 2.0; ++x) {
                checkPixel(s, bound, x, y, out);
            }
        }
    };
    for (int k = 0; k < 3; ++k) {
        row(bottom + k);
        row(top - k);
    }
    for (int k = 0; k < 40; ++k) {
        row(std::round(d.uniform(bottom, top)));
    }
}

float randomViewDepth(dice& d) {
    switch (d.below(4)) {
        case 0: {
            // dz just above a power of two: d.d rounds away the most there.
            double const dz =
                d.sign() * std::ldexp(1.0, static_cast<int>(d.below(20))) * (1.0 + d.logUniform(1e-9, 1e-3));
            return static_cast<float>(dz + static_cast<double>(cameraZ));
        }
        case 1:
            return static_cast<float>(d.sign() * indexedCentreLimit * (1.0 - d.logUniform(1e-8, 1e-2)));
        case 2:
            return static_cast<float>(static_cast<double>(cameraZ) + d.sign() * d.logUniform(0.2, 100.0));
        default:
            return static_cast<float>(d.uniform(-indexedCentreLimit, indexedCentreLimit));
    }
}

float randomViewAcross(dice& d) {
    switch (d.below(3)) {
        case 0:
            return static_cast<float>(d.sign() * indexedCentreLimit * (1.0 - d.logUniform(1e-8, 1e-3)));
        case 1:
            return static_cast<float>(std::round(d.uniform(-50.0, 1000.0)) + d.sign() * d.logUniform(1e-7, 0.5));
        default:
            return static_cast<float>(d.uniform(-50.0, 1000.0));
    }
}

float randomRadius(dice& d, double scale) {
    switch (d.below(6)) {
        case 0:
            return 0.0f;
        case 1:
            return static_cast<float>(d.sign() * d.logUniform(1e-30, 1e-15));
        case 2:
            return static_cast<float>(d.sign() * indexedRadiusLimit * (1.0 - d.logUniform(1e-7, 1e-2)));
        case 3:
            return static_cast<float>(d.sign() * d.logUniform(1e-4, indexedRadiusLimit));
        default:
            return static_cast<float>(d.sign() * d.logUniform(1e-4, std::min(scale, indexedRadiusLimit)));
    }
}

TEST(BoundsViewDisk, EveryPixelWithADiscriminantAtOrAboveZeroIsInTheDisk) {
    dice d{std::mt19937_64(20240901)};
    record out;
    int const spheres = 2000 * testScale();
    for (int i = 0; i < spheres; ++i) {
        sphere s{{randomViewAcross(d), randomViewAcross(d), randomViewDepth(d)}, 0.0f, 0};
        double const dz = static_cast<double>(s.center.z) - static_cast<double>(cameraZ);
        s.radius = randomRadius(d, 3.0 * std::sqrt(unitRoundoff) * std::fabs(dz));
        ASSERT_TRUE(boundable(s));
        searchDiskEdge(s, d, out);
    }
    std::printf("viewDisk: worst (distance^2 - rr) / allowance %.9f over %lld accepted pixels\n", out.worst, out.cases);
    EXPECT_EQ(out.failures, 0) << out.first;
}

// For dz = 2^m and radius 0, d.d = 2^2m when the pixel's squared distance
// rounds to at most half an ulp of 2^2m, which is u BB; and the subtraction
// cx - x can round the distance down by another half ulp. Such pixels use all
// but about 4u of the allowance, so every rounding the bound counts matters.
TEST(BoundsViewDisk, PixelsAtTheRoundingLimit) {
    record out;
    for (int m = 12; m <= 19; ++m) {
        double const dz = std::ldexp(1.0, m);
        double const dx = std::ldexp(1.0, m - 12);
        for (double along : {1.0, -1.0}) {
            float const cz = static_cast<float>(static_cast<double>(cameraZ) + along * dz);
            for (double x = 0.0; x <= dx + 2.0; ++x) {
                auto cx = static_cast<float>(x - dx * (1.0 + unitRoundoff));
                for (int k = 0; k < 4; ++k) {
                    cx = std::nextafter(cx, -inf);
                }
                for (int k = 0; k < 9; ++k, cx = std::nextafter(cx, inf)) {
                    sphere const across{{cx, 7.0f, cz}, 0.0f, 0};
                    checkPixel(across, viewDiskRadiusSquared(across), x, 7.0, out);
                    sphere const up{{7.0f, cx, cz}, 0.0f, 0};
                    checkPixel(up, viewDiskRadiusSquared(up), 7.0, x, out);
                }
            }
        }
    }
    std::printf("viewDisk at the rounding limit: worst (distance^2 - rr) / allowance %.9f over %lld accepted pixels\n",
                out.worst, out.cases);
    EXPECT_EQ(out.failures, 0) << out.first;
    // The search must reach the limit, or it proves nothing about the factors.
    EXPECT_GT(out.worst, 1.0 - 8.0 * unitRoundoff);
}

// ---------------------------------------------------------------------------
// Other rays.

// |dir|^2 - 1 of the kinds the tracer makes and the lists and the tree allow.
double randomStretch(dice& d) {
    switch (d.below(6)) {
        case 0:
            return 0.0;
        case 1:
            return d.sign() * d.below(64) * unitRoundoff;  // reflections drift by up to about 50u
        case 2:
            return d.sign() * 1e-6 * (1.0 - d.uniform(0.0, 0.05));
        case 3:
            return d.sign() * 1e-5 * (1.0 - d.uniform(0.0, 0.05));
        case 4:
            return d.sign() * lengthSquaredSlack * (1.0 - d.uniform(1e-4, 1e-3));
        default:
            return d.sign() * d.logUniform(1e-9, lengthSquaredSlack);
    }
}

void randomUnit(dice& d, wide out[3]) {
    double c[3] = {d.normal(), d.normal(), d.normal()};
    switch (d.below(5)) {
        case 0:
            c[d.below(3)] = 0.0;  // in a coordinate plane
            break;
        case 1:
            c[(d.below(3))] = 0.0;
            c[(d.below(3))] = 0.0;  // often along an axis
            break;
        case 2:
            c[d.below(3)] = d.sign() * d.logUniform(1e-30, 1e-6);
            break;
        default:
            break;
    }
    wide norm = 0.0L;
    for (double v : c) {
        norm += static_cast<wide>(v) * static_cast<wide>(v);
    }
    if (norm == 0.0L) {
        c[2] = 1.0;
        norm = 1.0L;
    }
    norm = std::sqrt(norm);
    for (int a = 0; a < 3; ++a) {
        out[a] = static_cast<wide>(c[a]) / norm;
    }
}

float randomCentreCoordinate(dice& d) {
    switch (d.below(3)) {
        case 0:
            return static_cast<float>(d.sign() * indexedCentreLimit * (1.0 - d.logUniform(1e-9, 1e-3)));
        case 1:
            return static_cast<float>(d.uniform(-100.0, 100.0));
        default:
            return static_cast<float>(d.uniform(-indexedCentreLimit, indexedCentreLimit));
    }
}

float axisOf(point const& p, int a) { return a == 0 ? p.x : a == 1 ? p.y : p.z; }
float axisOf(vecteur const& v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; }

bool accepted(ray const& r, sphere const& s, float& root) {
    root = inf;
    return hitSphere(r, s, root);
}

// The smallest radius hitSphere accepts on this line, by bisection on the
// bits of positive floats (acceptance grows with |radius| when the point
// nearest the centre lies ahead); the case where rounding widens the sphere
// the most relative to its size.
float edgeRadius(ray const& r, point const& c, float above) {
    sphere s{c, 0.0f, 0};
    float root = 0.0f;
    if (accepted(r, s, root)) {
        return 0.0f;
    }
    s.radius = above;
    if (!accepted(r, s, root)) {
        return above;
    }
    std::uint32_t lo = 0;
    std::uint32_t hi = 0;
    std::memcpy(&hi, &above, sizeof hi);
    while (hi - lo > 1) {
        std::uint32_t const mid = lo + (hi - lo) / 2;
        std::memcpy(&s.radius, &mid, sizeof mid);
        (accepted(r, s, root) ? hi : lo) = mid;
    }
    std::memcpy(&s.radius, &hi, sizeof hi);
    return s.radius;
}

struct rayCase {
    ray r;
    sphere s;
    rayPad pad;
};

// A ray near the limits that passes at a chosen distance from a sphere: at
// the distance where hitSphere starts to accept, just inside or outside the
// surface, through the centre, or from inside.
bool randomRayCase(dice& d, rayCase& out) {
    point const c{randomCentreCoordinate(d), randomCentreCoordinate(d), randomCentreCoordinate(d)};
    wide unit[3];
    randomUnit(d, unit);
    double const stretch = randomStretch(d);
    vecteur const w{static_cast<float>(unit[0] * std::sqrt(1.0L + stretch)),
                    static_cast<float>(unit[1] * std::sqrt(1.0L + stretch)),
                    static_cast<float>(unit[2] * std::sqrt(1.0L + stretch))};
    wide length = 0.0L;
    for (int a = 0; a < 3; ++a) {
        length += wideOf(axisOf(w, a)) * wideOf(axisOf(w, a));
    }
    length = std::sqrt(length);
    if (length == 0.0L) {
        return false;
    }
    wide along[3];
    for (int a = 0; a < 3; ++a) {
        along[a] = wideOf(axisOf(w, a)) / length;
    }
    // A unit vector across the ray.
    wide across[3];
    randomUnit(d, across);
    wide dot = 0.0L;
    for (int a = 0; a < 3; ++a) {
        dot += across[a] * along[a];
    }
    wide norm = 0.0L;
    for (int a = 0; a < 3; ++a) {
        across[a] -= dot * along[a];
        norm += across[a] * across[a];
    }
    if (norm < 1e-12L) {
        return false;
    }
    for (int a = 0; a < 3; ++a) {
        across[a] /= std::sqrt(norm);
    }
    double const distance = d.oneIn(8) ? d.uniform(1.0, 1e4) : d.logUniform(1e-2, 2e7);
    double const spread = std::sqrt(unitRoundoff) * distance;
    float radius = 0.0f;
    double off = 0.0;  // how far the line passes from the centre
    double ahead = 1.0;
    bool edge = false;
    switch (d.below(6)) {
        case 0:
        case 1:
            off = d.uniform(0.0, 6.0) * spread;
            edge = true;
            break;
        case 2:
            radius = randomRadius(d, distance);
            off = std::fabs(static_cast<double>(radius)) * (1.0 + d.sign() * d.logUniform(1e-9, 1e-3));
            break;
        case 3:
            radius = randomRadius(d, distance);
            off = std::sqrt(std::max(0.0, static_cast<double>(radius) * static_cast<double>(radius) +
                                              d.uniform(-4.0, 16.0) * spread * spread));
            break;
        case 4:
            radius = randomRadius(d, distance);
            off = d.oneIn(2) ? 0.0 : d.uniform(0.0, 1.0) * std::fabs(static_cast<double>(radius));
            break;
        default:
            // From inside, or just inside the surface: the far root.
            radius = static_cast<float>(
                d.sign() * std::min(distance * (1.0 + d.logUniform(1e-9, 1.0)), indexedRadiusLimit * (1.0 - 1e-6)));
            off = d.uniform(0.0, 1.0) * distance;
            ahead = d.sign();
            break;
    }
    off = std::min(off, distance);
    wide const toward = ahead * std::sqrt(static_cast<wide>(distance) * distance - static_cast<wide>(off) * off);
    float start[3];
    for (int a = 0; a < 3; ++a) {
        start[a] = static_cast<float>(wideOf(axisOf(c, a)) - toward * along[a] + static_cast<wide>(off) * across[a]);
        if (!(std::fabs(start[a]) <= static_cast<float>(rayStartLimit))) {
            return false;
        }
    }
    out.r = {{start[0], start[1], start[2]}, w};
    if (edge) {
        radius = edgeRadius(out.r, c, static_cast<float>(std::min(indexedRadiusLimit, 2.0 * off + 1.0)));
        radius = d.oneIn(2) ? -radius : radius;
    }
    out.s = {c, radius, 0};
    if (!boundable(out.s)) {
        return false;
    }
    EXPECT_TRUE(boundableRay(out.r, out.pad)) << describe(out.s, out.r, 0.0f);
    return true;
}

wide distanceBetween(point const& a, point const& b) {
    wide sum = 0.0L;
    for (int k = 0; k < 3; ++k) {
        wide const v = wideOf(axisOf(a, k)) - wideOf(axisOf(b, k));
        sum += v * v;
    }
    return std::sqrt(sum);
}

TEST(BoundsRayPad, EveryAcceptedRootLiesWithinTheRadiusAndThePad) {
    dice d{std::mt19937_64(77031)};
    record all;
    record nearUnit;  // |dir|^2 within u of 1: the rounding terms alone
    int const rays = 30000 * testScale();
    for (int i = 0; i < rays; ++i) {
        rayCase k;
        float root = 0.0f;
        if (!randomRayCase(d, k) || !accepted(k.r, k.s, root)) {
            continue;
        }
        wide hit[3];
        wide gap = 0.0L;
        for (int a = 0; a < 3; ++a) {
            hit[a] = wideOf(axisOf(k.r.start, a)) + wideOf(root) * wideOf(axisOf(k.r.dir, a));
            wide const v = hit[a] - wideOf(axisOf(k.s.center, a));
            gap += v * v;
        }
        wide const error = std::sqrt(gap) - std::fabs(wideOf(k.s.radius));
        wide const allowance = static_cast<wide>(k.pad.perDistance) * distanceBetween(k.s.center, k.r.start) +
                               static_cast<wide>(k.pad.perRadius) * std::fabs(wideOf(k.s.radius)) +
                               static_cast<wide>(k.pad.constant);
        auto const ratio = static_cast<double>(error / allowance);
        all.add(ratio, error <= allowance, describe(k.s, k.r, root));
        if (std::fabs(stretchOf(k.r.dir)) <= unitRoundoff) {
            nearUnit.add(ratio, true, "");
        }
    }
    std::printf(
        "rayPad: worst (|X - c| - |radius|) / pad %.4f over %lld accepted roots; %.4f over the %lld with "
        "|dir|^2 within u of 1\n",
        all.worst, all.cases, nearUnit.worst, nearUnit.cases);
    EXPECT_EQ(all.failures, 0) << all.first;
    EXPECT_GT(all.cases, rays / 4);
}

TEST(BoundsReachLimit, ASphereWithARootBelowTIsWithinReach) {
    dice d{std::mt19937_64(99173)};
    record out;
    int const rays = 30000 * testScale();
    for (int i = 0; i < rays; ++i) {
        rayCase k;
        float root = 0.0f;
        if (!randomRayCase(d, k) || !accepted(k.r, k.s, root)) {
            continue;
        }
        // The least t with the root below it, and the sphere's own radius.
        float const t = std::nextafter(root, inf);
        auto const radius = static_cast<double>(std::fabs(k.s.radius));
        wide const naive = static_cast<wide>(t) * static_cast<wide>(k.pad.length) + static_cast<wide>(radius);
        wide const reach = reachLimit(k.pad, static_cast<double>(t), radius);
        wide const distance = distanceBetween(k.s.center, k.r.start);
        out.add(static_cast<double>((distance - naive) / (reach - naive)), distance <= reach, describe(k.s, k.r, root));
    }
    std::printf("reachLimit: worst (|c - start| - t |dir| - R) / (reach - t |dir| - R) %.4f over %lld accepted roots\n",
                out.worst, out.cases);
    EXPECT_EQ(out.failures, 0) << out.first;
}

}  // namespace
