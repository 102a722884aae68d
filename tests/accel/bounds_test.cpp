#include "accel/bounds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "accel/kernel_set.h"
#include "accel/simd/lanes.h"
#include "accel/simd/lanes_pair.h"
#include "accel/tree/box_query.h"
#include "accel/tree/box_test.h"
#include "accel/tree/extent.h"
#include "equivalence.h"
#include "geometry/intersect.h"
#include "render/camera.h"
#include "scenes/random.h"
#include "tree/avx2_meets.h"

// Each bound of bounds.h against hitSphere itself, on random cases made to
// sit where the rounding is worst: near-tangent rays, radii at and near
// zero, far centres, coordinates at the limits, |dir|^2 off 1 by as much as
// the bound allows. Every root hitSphere accepts must lie within the bound;
// each test prints how much of its allowance the worst case used. The
// bounds checked on random cases are the table at the end, run by one frame.

namespace {

using wide = long double;

constexpr float inf = std::numeric_limits<float>::infinity();

wide wideOf(float f) { return static_cast<wide>(f); }
wide wideOf(double d) { return static_cast<wide>(d); }

// v or -v, the sign drawn after v.
double eitherSign(splitmix& d, double v) { return oneIn(d, 2) ? -v : v; }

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

// A claim of a bound as it is printed and checked: what its share of the
// allowance measures, over which cases; when least is not 0, that it saw
// more than one in `least` of the cases drawn, so that a search that finds
// too few cases fails too; and, for a search made to sit at the limit of
// the bound, the share its worst case must pass, or the search proves
// nothing.
struct claim {
    char const* measures;
    char const* over;
    int least;
    double reaches = -HUGE_VAL;
};

// Prints the worst share of its allowance a case of the claim used, and
// expects no case beyond the bound, enough cases, and a worst case at the
// limit where the claim asks for one.
void expectWithin(char const* bound, claim const& c, record const& r, long long drawn) {
    std::printf("%s: worst %s %.9f over %lld %s\n", bound, c.measures, r.worst, r.cases, c.over);
    EXPECT_EQ(r.failures, 0) << c.measures << ", first beyond the bound: " << r.first;
    if (c.least > 0) {
        EXPECT_GT(r.cases, drawn / c.least) << "too few " << c.over;
    }
    if (c.reaches > -HUGE_VAL) {
        EXPECT_GT(r.worst, c.reaches) << "no case reached the limit";
    }
}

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
void searchDiskEdge(sphere const& s, splitmix& d, record& out) {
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
        row(std::round(uniform(d, bottom, top)));
    }
}

float randomViewDepth(splitmix& d) {
    switch (below(d, 4)) {
        case 0: {
            // dz just above a power of two: d.d rounds away the most there.
            double const power = std::ldexp(1.0, below(d, 20));
            double const dz = eitherSign(d, power * (1.0 + logUniform(d, 1e-9, 1e-3)));
            return static_cast<float>(dz + static_cast<double>(cameraZ));
        }
        case 1:
            return static_cast<float>(eitherSign(d, indexedCentreLimit * (1.0 - logUniform(d, 1e-8, 1e-2))));
        case 2:
            return static_cast<float>(static_cast<double>(cameraZ) + eitherSign(d, logUniform(d, 0.2, 100.0)));
        default:
            return static_cast<float>(uniform(d, -indexedCentreLimit, indexedCentreLimit));
    }
}

float randomViewAcross(splitmix& d) {
    switch (below(d, 3)) {
        case 0:
            return static_cast<float>(eitherSign(d, indexedCentreLimit * (1.0 - logUniform(d, 1e-8, 1e-3))));
        case 1: {
            double const pixel = std::round(uniform(d, -50.0, 1000.0));
            return static_cast<float>(pixel + eitherSign(d, logUniform(d, 1e-7, 0.5)));
        }
        default:
            return static_cast<float>(uniform(d, -50.0, 1000.0));
    }
}

float randomRadius(splitmix& d, double scale) {
    switch (below(d, 6)) {
        case 0:
            return 0.0f;
        case 1:
            return static_cast<float>(eitherSign(d, logUniform(d, 1e-30, 1e-15)));
        case 2:
            return static_cast<float>(eitherSign(d, indexedRadiusLimit * (1.0 - logUniform(d, 1e-7, 1e-2))));
        case 3:
            return static_cast<float>(eitherSign(d, logUniform(d, 1e-4, indexedRadiusLimit)));
        default:
            return static_cast<float>(eitherSign(d, logUniform(d, 1e-4, std::min(scale, indexedRadiusLimit))));
    }
}

// A sphere in view, its radius up to a few times the rounding of its depth.
sphere randomViewSphere(splitmix& d) {
    sphere s{{randomViewAcross(d), randomViewAcross(d), randomViewDepth(d)}, 0.0f, 0};
    double const dz = static_cast<double>(s.center.z) - static_cast<double>(cameraZ);
    s.radius = randomRadius(d, 3.0 * std::sqrt(unitRoundoff) * std::fabs(dz));
    return s;
}

// V1 to V8: every pixel near the edge of a random sphere's disk.
void viewDiskCase(splitmix& d, std::vector<record>& out) {
    sphere const s = randomViewSphere(d);
    ASSERT_TRUE(boundable(s));
    searchDiskEdge(s, d, out[0]);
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
    // The search must reach the limit, or it proves nothing about the factors.
    expectWithin("viewDisk at the rounding limit",
                 {"(distance^2 - rr) / allowance", "accepted pixels", 0, 1.0 - 8.0 * unitRoundoff}, out, 0);
}

// Every root hitSphere accepts on a view ray, at the middle of the disk and
// along its edge, against the sphere's floor; the share of the floor's
// allowance beyond |radius| that the root used.
void checkRootFloor(sphere const& s, double x, double y, record& out) {
    ray const view{{static_cast<float>(x), static_cast<float>(y), cameraZ}, {0.0f, 0.0f, 1.0f}};
    float root = inf;
    if (!hitSphere(view, s, root)) {
        return;
    }
    float const floor = viewRootFloor(s);
    double const dz = static_cast<double>(s.center.z) - static_cast<double>(cameraZ);
    double const radius = std::fabs(static_cast<double>(s.radius));
    double const ratio = (dz - static_cast<double>(root) - radius) / (dz - static_cast<double>(floor) - radius);
    out.add(ratio, root >= floor, describe(s, view, root) + " floor " + std::to_string(floor));
}

// V9: the roots at the middle of a random sphere's disk, which holds the
// nearest ones, and at its edge, where the roundings widen the disk.
void viewRootFloorCase(splitmix& d, std::vector<record>& out) {
    sphere const s = randomViewSphere(d);
    ASSERT_TRUE(boundable(s));
    double const reach = std::sqrt(viewDiskRadiusSquared(s));
    auto const cx = std::round(static_cast<double>(s.center.x));
    auto const cy = std::round(static_cast<double>(s.center.y));
    for (double dy = -2.0; dy <= 2.0; ++dy) {
        for (double dx = -2.0; dx <= 2.0; ++dx) {
            checkRootFloor(s, cx + dx, cy + dy, out[0]);
        }
    }
    for (int k = 0; k < 16; ++k) {
        double const angle = uniform(d, 0.0, 6.283185307179586);
        double const edge = reach * (1.0 - logUniform(d, 1e-9, 0.1));
        checkRootFloor(s, std::round(static_cast<double>(s.center.x) + edge * std::cos(angle)),
                       std::round(static_cast<double>(s.center.y) + edge * std::sin(angle)), out[0]);
    }
}

// ---------------------------------------------------------------------------
// Other rays.

// |dir|^2 - 1 of the kinds the tracer makes and the lists and the tree allow.
double randomStretch(splitmix& d) {
    switch (below(d, 6)) {
        case 0:
            return 0.0;
        case 1:
            return eitherSign(d, below(d, 64) * unitRoundoff);  // reflections drift by up to about 50u
        case 2:
            return eitherSign(d, 1e-6 * (1.0 - uniform(d, 0.0, 0.05)));
        case 3:
            return eitherSign(d, 1e-5 * (1.0 - uniform(d, 0.0, 0.05)));
        case 4:
            return eitherSign(d, lengthSquaredSlack * (1.0 - uniform(d, 1e-4, 1e-3)));
        default:
            return eitherSign(d, logUniform(d, 1e-9, lengthSquaredSlack));
    }
}

void randomUnit(splitmix& d, wide out[3]) {
    double c[3];
    inBall(d, c);
    switch (below(d, 5)) {
        case 0:
            c[below(d, 3)] = 0.0;  // in a coordinate plane
            break;
        case 1:
            c[(below(d, 3))] = 0.0;
            c[(below(d, 3))] = 0.0;  // often along an axis
            break;
        case 2:
            c[below(d, 3)] = eitherSign(d, logUniform(d, 1e-30, 1e-6));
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

float randomCentreCoordinate(splitmix& d) {
    switch (below(d, 3)) {
        case 0:
            return static_cast<float>(eitherSign(d, indexedCentreLimit * (1.0 - logUniform(d, 1e-9, 1e-3))));
        case 1:
            return static_cast<float>(uniform(d, -100.0, 100.0));
        default:
            return static_cast<float>(uniform(d, -indexedCentreLimit, indexedCentreLimit));
    }
}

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
bool randomRayCase(splitmix& d, rayCase& out) {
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
    double const distance = oneIn(d, 8) ? uniform(d, 1.0, 1e4) : logUniform(d, 1e-2, 2e7);
    double const spread = std::sqrt(unitRoundoff) * distance;
    float radius = 0.0f;
    double off = 0.0;  // how far the line passes from the centre
    double ahead = 1.0;
    bool edge = false;
    switch (below(d, 6)) {
        case 0:
        case 1:
            off = uniform(d, 0.0, 6.0) * spread;
            edge = true;
            break;
        case 2:
            radius = randomRadius(d, distance);
            off = std::fabs(static_cast<double>(radius)) * (1.0 + eitherSign(d, logUniform(d, 1e-9, 1e-3)));
            break;
        case 3:
            radius = randomRadius(d, distance);
            off = std::sqrt(std::max(0.0, static_cast<double>(radius) * static_cast<double>(radius) +
                                              uniform(d, -4.0, 16.0) * spread * spread));
            break;
        case 4:
            radius = randomRadius(d, distance);
            off = oneIn(d, 2) ? 0.0 : uniform(d, 0.0, 1.0) * std::fabs(static_cast<double>(radius));
            break;
        default:
            // From inside, or just inside the surface: the far root.
            radius = static_cast<float>(eitherSign(
                d, std::min(distance * (1.0 + logUniform(d, 1e-9, 1.0)), indexedRadiusLimit * (1.0 - 1e-6))));
            off = uniform(d, 0.0, 1.0) * distance;
            ahead = eitherSign(d, 1.0);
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
        radius = oneIn(d, 2) ? -radius : radius;
    }
    out.s = {c, radius, 0};
    if (!boundable(out.s)) {
        return false;
    }
    // Rounding can take |dir|^2 just past the slack; such rays are scanned.
    int padClass = 0;
    return boundableRay(out.r, out.pad, padClass);
}

wide distanceBetween(point const& a, point const& b) {
    wide sum = 0.0L;
    for (int k = 0; k < 3; ++k) {
        wide const v = wideOf(axisOf(a, k)) - wideOf(axisOf(b, k));
        sum += v * v;
    }
    return std::sqrt(sum);
}

// A random ray case whose ray hitSphere accepts a root on, or false.
bool acceptedCase(splitmix& d, rayCase& k, float& root) { return randomRayCase(d, k) && accepted(k.r, k.s, root); }

// R11 to R13: every accepted root, and those of the rays with |dir|^2
// within u of 1, where the rounding terms act alone.
void rayPadCase(splitmix& d, std::vector<record>& out) {
    rayCase k;
    float root = 0.0f;
    if (!acceptedCase(d, k, root)) {
        return;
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
    out[0].add(ratio, error <= allowance, describe(k.s, k.r, root));
    if (std::fabs(stretchOf(k.r.dir)) <= unitRoundoff) {
        out[1].add(ratio, error <= allowance, describe(k.s, k.r, root));
    }
}

// R14: the least t with the root below it, and the sphere's own radius.
void reachLimitCase(splitmix& d, std::vector<record>& out) {
    rayCase k;
    float root = 0.0f;
    if (!acceptedCase(d, k, root)) {
        return;
    }
    float const t = std::nextafter(root, inf);
    auto const radius = static_cast<double>(std::fabs(k.s.radius));
    wide const naive = static_cast<wide>(t) * static_cast<wide>(k.pad.length) + static_cast<wide>(radius);
    wide const reach = reachLimit(k.pad, static_cast<double>(t), radius);
    wide const distance = distanceBetween(k.s.center, k.r.start);
    out[0].add(static_cast<double>((distance - naive) / (reach - naive)), distance <= reach, describe(k.s, k.r, root));
}

// ---------------------------------------------------------------------------
// The box test, four and eight wide.

// The unwidened pad of box_query.h, perFar * min(far, reach) + perRadius * R + constant.
struct exactPad {
    double perFar, perRadius, constant, reach;
};

// far of child k, with the box's own half sizes: the sum of the half sizes
// and of the distances from the start to its centre along each axis.
template <unsigned width>
wide farOf(wideNode<width> const& n, int k, float const start[3]) {
    wide far = 0.0L;
    for (int a = 0; a < 3; ++a) {
        far += wideOf(n.half[a][k]) + std::fabs(wideOf(n.mid[a][k]) - wideOf(start[a]));
    }
    return far;
}

struct meeting {
    bool met;
    wide entry;
};

// Where start + tau * dir, low <= tau <= high, first enters child k widened
// by pad on every side, in exact terms.
template <unsigned width>
meeting meetExactly(wideNode<width> const& n, int k, float const start[3], float const dir[3], float low, float high,
                    wide pad) {
    wide lo = wideOf(low);
    wide hi = wideOf(high);
    for (int a = 0; a < 3; ++a) {
        wide const extent = wideOf(n.half[a][k]) + pad;
        wide const toMid = wideOf(n.mid[a][k]) - wideOf(start[a]);
        if (dir[a] == 0.0f) {
            if (std::fabs(toMid) > extent) {
                return {false, 0.0L};
            }
            continue;
        }
        wide const one = (toMid - extent) / wideOf(dir[a]);
        wide const other = (toMid + extent) / wideOf(dir[a]);
        lo = std::max(lo, std::min(one, other));
        hi = std::min(hi, std::max(one, other));
    }
    return {lo <= hi, lo};
}

wide padOf(exactPad const& p, wide far, float radius) {
    return static_cast<wide>(p.perFar) * std::min(far, static_cast<wide>(p.reach)) +
           static_cast<wide>(p.perRadius) * wideOf(radius) + static_cast<wide>(p.constant);
}

// The pad the query is documented to apply, with its widened coefficients.
wide widenedPadOf(boxQuery const& q, wide far, float radius) {
    return wideOf(q.perFar) * std::min(far, wideOf(q.reach)) + wideOf(q.slack) * far +
           wideOf(q.perRadius) * wideOf(radius) + wideOf(q.constant);
}

float randomMid(splitmix& d) {
    switch (below(d, 3)) {
        case 0:
            return static_cast<float>(
                eitherSign(d, (indexedCentreLimit + indexedRadiusLimit) * (1.0 - logUniform(d, 1e-9, 1e-2))));
        case 1:
            return static_cast<float>(uniform(d, -100.0, 100.0));
        default:
            return static_cast<float>(uniform(d, -indexedCentreLimit, indexedCentreLimit));
    }
}

float randomHalf(splitmix& d) {
    switch (below(d, 4)) {
        case 0:
            return oneIn(d, 2) ? 0.0f : static_cast<float>(logUniform(d, 1e-30, 1e-3));
        case 1:
            return static_cast<float>(logUniform(d, 1e4, 2e6));
        default:
            return static_cast<float>(logUniform(d, 1e-3, 1e4));
    }
}

// Components at and around the size below which the test takes a
// direction as flat, and zero.
float tinyComponent(splitmix& d) {
    float const sizes[] = {0.0f, 1e-40f, 1e-30f, 1e-21f, 9.99e-21f, 1e-20f, 1.0001e-20f, 1e-19f, 1e-10f};
    return static_cast<float>(eitherSign(d, static_cast<double>(sizes[below(d, 9)])));
}

template <unsigned width>
struct boxCase {
    wideNode<width> n;
    float start[3];
    float dir[3];
    float low;
    float high;
    exactPad pad;
};

// A point on the boundary of child k padded by pad: a corner, the middle of
// an edge or of a face, or a little inside or outside it.
template <unsigned width>
void boundaryPoint(splitmix& d, wideNode<width> const& n, int k, wide pad, wide out[3]) {
    wide const scale = 1.0L + static_cast<wide>(oneIn(d, 3) ? eitherSign(d, logUniform(d, 1e-9, 1e-5)) : 0.0);
    int const along = below(d, 4);  // an axis left free, or none for a corner
    for (int a = 0; a < 3; ++a) {
        wide const extent = (wideOf(n.half[a][k]) + pad) * scale;
        wide const side = static_cast<wide>(eitherSign(d, 1.0));
        wide const at = a == along ? static_cast<wide>(uniform(d, -1.0, 1.0)) : side;
        out[a] = wideOf(n.mid[a][k]) + at * extent;
    }
}

template <unsigned width>
boxCase<width> randomBoxCase(splitmix& d) {
    boxCase<width> c{};
    c.n.used = 1 + static_cast<unsigned>(below(d, static_cast<int>(width)));
    c.n.present = (1u << c.n.used) - 1u;
    for (unsigned k = 0; k < width; ++k) {
        double sum = 0.0;
        for (int a = 0; a < 3; ++a) {
            c.n.mid[a][k] = randomMid(d);
            c.n.half[a][k] = randomHalf(d);
            sum += static_cast<double>(c.n.half[a][k]);
        }
        // Nearby boxes as often as scattered ones.
        if (k > 0 && oneIn(d, 2)) {
            for (int a = 0; a < 3; ++a) {
                c.n.mid[a][k] = static_cast<float>(static_cast<double>(c.n.mid[a][0]) +
                                                   uniform(d, -2.0, 2.0) * static_cast<double>(c.n.half[a][0]));
            }
        }
        c.n.halfSum[k] = roundUp(sum);
        c.n.radius[k] = oneIn(d, 4) ? 0.0f : static_cast<float>(logUniform(d, 1e-3, indexedRadiusLimit));
    }
    double const stretches[] = {0.0, 1e-6, 1e-5, lengthSquaredSlack};
    rayPad const ray = padForStretch(stretches[below(d, 4)]);
    c.pad = {ray.perDistance, ray.perRadius, ray.constant, HUGE_VAL};
    if (oneIn(d, 3)) {
        c.pad.constant += logUniform(d, 1e-3, 100.0);  // a list's reach
    }
    c.low = oneIn(d, 3) ? 0.0f : selfHitMargin;
    float const highs[] = {1.0f, farLimit, 1e8f, static_cast<float>(logUniform(d, 0.1, 2e4))};
    c.high = highs[below(d, 4)];
    int const k = below(d, static_cast<int>(c.n.used));
    switch (below(d, 4)) {
        case 0:
            for (float& s : c.start) {
                s = static_cast<float>(eitherSign(d, logUniform(d, 1.0, rayStartLimit)));
            }
            break;
        case 1: {
            // On the box or on its padded box.
            wide on[3];
            wide const pad = oneIn(d, 2) ? 0.0L : padOf(c.pad, farOf(c.n, k, c.start), c.n.radius[k]);
            boundaryPoint(d, c.n, k, pad, on);
            for (int a = 0; a < 3; ++a) {
                c.start[a] = static_cast<float>(on[a]);
            }
            break;
        }
        default:
            for (int a = 0; a < 3; ++a) {
                c.start[a] = static_cast<float>(static_cast<double>(c.n.mid[a][k]) +
                                                uniform(d, -4.0, 4.0) * static_cast<double>(c.n.half[a][k]));
            }
            break;
    }
    if (!oneIn(d, 3)) {
        c.pad.reach = uniform(d, 0.0, 2.0) * static_cast<double>(farOf(c.n, k, c.start));
    }
    if (oneIn(d, 2)) {
        // Aimed at a point of the padded box, reached at tau between low and high.
        wide to[3];
        boundaryPoint(d, c.n, k, padOf(c.pad, farOf(c.n, k, c.start), c.n.radius[k]), to);
        wide const tau = oneIn(d, 3) ? wideOf(c.high)
                                     : wideOf(c.low) + static_cast<wide>(uniform(d, 0.0, 1.0)) * wideOf(c.high - c.low);
        for (int a = 0; a < 3; ++a) {
            c.dir[a] = static_cast<float>((to[a] - wideOf(c.start[a])) / tau);
        }
    } else {
        wide unit[3];
        randomUnit(d, unit);
        // Unit directions, and the long ones of a segment walked from 0 to 1.
        wide const length = c.high == 1.0f ? static_cast<wide>(logUniform(d, 1e-3, 2e7)) : 1.0L;
        for (int a = 0; a < 3; ++a) {
            c.dir[a] = static_cast<float>(unit[a] * length);
        }
    }
    if (oneIn(d, 3)) {
        c.dir[below(d, 3)] = tinyComponent(d);
    }
    return c;
}

// B1 to B3: every child whose exactly padded box the ray meets is reported,
// entered no later than its exact entry, by meetsOf (bits, entries) on a
// random node of the width; the share is how much of the widening the
// entry's rounding used.
template <unsigned width, typename Meets>
void meetingsReported(splitmix& d, record& out, Meets const& meetsOf) {
    boxCase<width> const c = randomBoxCase<width>(d);
    wide farMax = 0.0L;
    float largest = 0.0f;
    for (unsigned k = 0; k < c.n.used; ++k) {
        farMax = std::max(farMax, farOf(c.n, static_cast<int>(k), c.start));
        largest = std::max(largest, c.n.radius[k]);
    }
    boxQuery q;
    rayPad const pad{1.0, c.pad.perFar, c.pad.perRadius, c.pad.constant};
    prepareQuery(c.start, c.dir, c.low, pad, c.pad.reach, static_cast<double>(farMax), static_cast<double>(largest), q);
    float entry[width];
    unsigned const bits = meetsOf(c.n, q, c.high, entry);
    ASSERT_EQ(bits >> c.n.used, 0u) << "a child beyond the node's " << c.n.used;
    for (int k = 0; k < static_cast<int>(c.n.used); ++k) {
        wide const far = farOf(c.n, k, c.start);
        meeting const exact = meetExactly(c.n, k, c.start, c.dir, c.low, c.high, padOf(c.pad, far, c.n.radius[k]));
        if (!exact.met) {
            continue;
        }
        bool const reported = (bits >> k & 1u) != 0;
        bool const within = reported && wideOf(entry[k]) <= exact.entry;
        std::ostringstream what;
        what.precision(9);
        what << "child " << k << (reported ? " entered at " : " missed, exact entry ") << entry[k] << " exact "
             << static_cast<double>(exact.entry) << "; start (" << c.start[0] << ", " << c.start[1] << ", "
             << c.start[2] << ") dir (" << c.dir[0] << ", " << c.dir[1] << ", " << c.dir[2] << ") mid ("
             << c.n.mid[0][k] << ", " << c.n.mid[1][k] << ", " << c.n.mid[2][k] << ") half (" << c.n.half[0][k] << ", "
             << c.n.half[1][k] << ", " << c.n.half[2][k] << ") low " << c.low << " high " << c.high;
        if (!reported || exact.entry <= wideOf(c.low)) {
            out.add(reported ? -HUGE_VAL : HUGE_VAL, within, what.str());
            continue;
        }
        meeting const widened = meetExactly(c.n, k, c.start, c.dir, c.low, c.high, widenedPadOf(q, far, c.n.radius[k]));
        out.add(static_cast<double>((wideOf(entry[k]) - widened.entry) / (exact.entry - widened.entry)), within,
                what.str());
    }
}

void fourLanesCase(splitmix& d, std::vector<record>& out) {
    meetingsReported<4>(
        d, out[0], [](auto const& n, auto const& q, float high, float* e) { return meets<lanes4>(n, q, high, e); });
}

void eightPortableLanesCase(splitmix& d, std::vector<record>& out) {
    meetingsReported<8>(
        d, out[0], [](auto const& n, auto const& q, float high, float* e) { return meets<lanesPair>(n, q, high, e); });
}

// The AVX2 test must also give the portable one's bits and entries, bit for
// bit: the walks of the two kinds then visit the same leaves in the same
// order. The second record counts the nodes where they differ.
void eightAvx2LanesCase(splitmix& d, std::vector<record>& out) {
    meetingsReported<8>(d, out[0], [&](wideNode<8> const& n, boxQuery const& q, float high, float* e) {
        float portable[8];
        unsigned const expected = meets<lanesPair>(n, q, high, portable);
        unsigned const got = meetsAvx2(n, q, high, e);
        bool const same = got == expected && std::memcmp(portable, e, n.used * sizeof(float)) == 0;
        out[1].add(same ? 0.0 : 1.0, same, "bits " + std::to_string(got) + " for " + std::to_string(expected));
        return got;
    });
}

// ---------------------------------------------------------------------------
// Sphere lists.

// A sphere A of the lists and the start of one of its rays: a point near
// A's surface in float, as the tracer forms its hit points, within A's reach
// (L2); rays from farther out take the tree.
struct listStart {
    sphere a;
    point p;
};

bool randomListStart(splitmix& d, listStart& out) {
    point const c{randomCentreCoordinate(d), randomCentreCoordinate(d), randomCentreCoordinate(d)};
    out.a = {c, randomRadius(d, 1e3), 0};
    wide n[3];
    randomUnit(d, n);
    // Off the surface by up to what the rounding of a view ray's hit can do,
    // or just inside the reach.
    wide const radius = std::fabs(wideOf(out.a.radius));
    wide from = static_cast<wide>(listReach(out.a)) * (1.0L - static_cast<wide>(logUniform(d, 1e-9, 1e-3)));
    if (!oneIn(d, 3)) {
        from = radius + static_cast<wide>(oneIn(d, 3) ? 0.0 : eitherSign(d, logUniform(d, 1e-6, 3.0)));
    }
    out.p = {static_cast<float>(wideOf(c.x) + from * n[0]), static_cast<float>(wideOf(c.y) + from * n[1]),
             static_cast<float>(wideOf(c.z) + from * n[2])};
    return boundable(out.a) && distanceBetween(out.p, c) <= static_cast<wide>(listReach(out.a));
}

// A unit vector across the ray's direction.
void acrossOf(splitmix& d, ray const& r, wide across[3]) {
    wide along[3];
    wide length = 0.0L;
    for (int a = 0; a < 3; ++a) {
        along[a] = wideOf(axisOf(r.dir, a));
        length += along[a] * along[a];
    }
    wide dot = 0.0L;
    wide norm = 0.0L;
    do {
        randomUnit(d, across);
        dot = 0.0L;
        for (int a = 0; a < 3; ++a) {
            dot += across[a] * along[a] / length;
        }
        norm = 0.0L;
        for (int a = 0; a < 3; ++a) {
            across[a] -= dot * along[a];
            norm += across[a] * across[a];
        }
    } while (norm < 1e-12L);
    for (int a = 0; a < 3; ++a) {
        across[a] /= std::sqrt(norm);
    }
}

// A sphere that the ray meets, or nearly, about `at` along it: its centre
// off the line, its radius where hitSphere starts to accept, just inside or
// outside that, or large enough to hold the line.
bool randomSphereAlong(splitmix& d, ray const& r, double at, sphere& out) {
    wide across[3];
    acrossOf(d, r, across);
    double const off = oneIn(d, 8) ? 0.0 : logUniform(d, 1e-6, 50.0);
    point c{};
    float* const axes[3] = {&c.x, &c.y, &c.z};
    for (int a = 0; a < 3; ++a) {
        *axes[a] = static_cast<float>(wideOf(axisOf(r.start, a)) + static_cast<wide>(at) * wideOf(axisOf(r.dir, a)) +
                                      static_cast<wide>(off) * across[a]);
    }
    float radius = 0.0f;
    switch (below(d, 3)) {
        case 0:
            radius = edgeRadius(r, c, static_cast<float>(std::min(indexedRadiusLimit, 2.0 * off + 1.0)));
            break;
        case 1:
            radius = static_cast<float>(off * (1.0 + eitherSign(d, logUniform(d, 1e-9, 1e-3))));
            break;
        default:
            radius = static_cast<float>(std::min(indexedRadiusLimit, off + logUniform(d, 1e-3, 1e3)));
            break;
    }
    out = {c, oneIn(d, 2) ? -radius : radius, 0};
    return boundable(out);
}

// The distance from c to the segment from `from` by along (tau in [0, 1]).
wide gapToSegment(point const& c, point const& from, wide const along[3]) {
    wide v[3];
    wide dot = 0.0L;
    wide length2 = 0.0L;
    for (int a = 0; a < 3; ++a) {
        v[a] = wideOf(axisOf(c, a)) - wideOf(axisOf(from, a));
        dot += v[a] * along[a];
        length2 += along[a] * along[a];
    }
    wide const at = length2 > 0.0L ? std::clamp(dot / length2, 0.0L, 1.0L) : 0.0L;
    wide gap = 0.0L;
    for (int a = 0; a < 3; ++a) {
        wide const off = v[a] - at * along[a];
        gap += off * off;
    }
    return std::sqrt(gap);
}

// A light near the sphere, far off, or at the limit of the lights the lists
// take.
point randomLight(splitmix& d, point const& near) {
    auto coordinate = [&](float c) {
        switch (below(d, 3)) {
            case 0:
                return static_cast<float>(static_cast<double>(c) + uniform(d, -1e3, 1e3));
            case 1:
                return static_cast<float>(eitherSign(d, lightLimit * (1.0 - logUniform(d, 1e-7, 1e-2))));
            default:
                return static_cast<float>(uniform(d, -1e5, 1e5));
        }
    };
    return {coordinate(near.x), coordinate(near.y), coordinate(near.z)};
}

// (gap - |rB|) / (limit - |rB|): the share of its allowance a sphere used.
double shareOf(wide gap, sphere const& b, double limit) {
    wide const radius = std::fabs(wideOf(b.radius));
    return static_cast<double>((gap - radius) / (static_cast<wide>(limit) - radius));
}

// L3, L5: a shadow ray from near A's surface to a light, formed as the pass
// loop forms it, and every sphere hitSphere accepts on it before the light
// must come within listNearLimit of the segment from A's centre to the light.
void shadowListCase(splitmix& d, std::vector<record>& out) {
    listStart k;
    if (!randomListStart(d, k)) {
        return;
    }
    point const lamp = randomLight(d, k.a.center);
    vecteur const toLight = lamp - k.p;
    float const distance = std::sqrt(toLight * toLight);
    ray const shadow{k.p, (1.0f / distance) * toLight};
    // L1: rays farther from unit length take the tree.
    if (!(distance > 0.0f) || !(std::fabs(stretchOf(shadow.dir)) <= shadowStretch)) {
        return;
    }
    // Blockers at the ends of the ray are the ones the segment reaches least.
    double const at = oneIn(d, 3)   ? static_cast<double>(selfHitMargin) * (1.0 + uniform(d, 0.0, 1.0))
                      : oneIn(d, 2) ? static_cast<double>(distance) * (1.0 - logUniform(d, 1e-9, 1e-2))
                                    : uniform(d, 0.0, static_cast<double>(distance));
    sphere b{};
    float limit = distance;
    if (!randomSphereAlong(d, shadow, at, b) || !hitSphere(shadow, b, limit)) {
        return;
    }
    wide const along[3] = {wideOf(lamp.x) - wideOf(k.a.center.x), wideOf(lamp.y) - wideOf(k.a.center.y),
                           wideOf(lamp.z) - wideOf(k.a.center.z)};
    auto const length = static_cast<double>(std::sqrt(along[0] * along[0] + along[1] * along[1] + along[2] * along[2]));
    wide const gap = gapToSegment(b.center, k.a.center, along);
    double const bound =
        listNearLimit(padCovering(shadowStretch), static_cast<double>(distanceBetween(b.center, k.a.center)),
                      shadowListReach(k.a, length), std::fabs(static_cast<double>(b.radius)));
    out[0].add(shareOf(gap, b, bound), gap <= static_cast<wide>(bound),
               describe(b, shadow, limit) + " light distance " + std::to_string(distance));
}

// A ray of A's nearby list: from near A's surface, its direction within the
// list's stretch of unit length (L1).
bool randomNearbyRay(splitmix& d, listStart const& k, ray& out) {
    wide unit[3];
    randomUnit(d, unit);
    double const stretch = std::clamp(randomStretch(d), -nearbyStretch, nearbyStretch);
    wide const scale = std::sqrt(1.0L + static_cast<wide>(stretch));
    out = {k.p,
           {static_cast<float>(unit[0] * scale), static_cast<float>(unit[1] * scale),
            static_cast<float>(unit[2] * scale)}};
    return std::fabs(stretchOf(out.dir)) <= nearbyStretch;
}

wide lengthOf(vecteur const& v) {
    return std::sqrt(wideOf(v.x) * wideOf(v.x) + wideOf(v.y) * wideOf(v.y) + wideOf(v.z) * wideOf(v.z));
}

// L4, L5: every sphere hitSphere accepts within the span of a nearby ray
// has its centre within listNearLimit of A's; L8: every root past the span
// lies at or above where the walk of the tree starts.
void nearbyListCase(splitmix& d, std::vector<record>& out) {
    listStart k;
    ray r{};
    if (!randomListStart(d, k) || !randomNearbyRay(d, k, r)) {
        return;
    }
    double const span = nearbySpan(k.a);
    wide const length = lengthOf(r.dir);
    // Around the end of the span most often: the walk starts there.
    double const end = static_cast<double>(static_cast<wide>(span) / length);
    double const at = oneIn(d, 2) ? end * (1.0 + eitherSign(d, logUniform(d, 1e-9, 1e-2))) : uniform(d, 0.0, end);
    sphere b{};
    float root = 0.0f;
    if (!randomSphereAlong(d, r, at, b) || !accepted(r, b, root)) {
        return;
    }
    if (wideOf(root) * length <= static_cast<wide>(span)) {
        wide const apart = distanceBetween(b.center, k.a.center);
        double const bound = listNearLimit(padCovering(nearbyStretch), static_cast<double>(apart),
                                           nearbyListReach(k.a, span), std::fabs(static_cast<double>(b.radius)));
        out[0].add(shareOf(apart, b, bound), apart <= static_cast<wide>(bound), describe(b, r, root));
        return;
    }
    float const low = nearbyWalkStart(span, std::sqrt(1.0 + stretchOf(r.dir)));
    // The share of the span below the walk's start.
    out[1].add(static_cast<double>(wideOf(low) * length / static_cast<wide>(span)), root >= low,
               describe(b, r, root) + " walk from " + std::to_string(low));
}

// L8 at the rounding limit: for spans of every size the lists make and
// directions of every stretch a nearby list serves, the walk's start against
// the first float past the span, the least root a sphere the list did not
// test can have. The share is (start - span / |dir|) / (that float -
// span / |dir|): 1 when the start is that float, below 0 when it is one
// within the span.
void nearbyWalkCase(splitmix& d, std::vector<record>& out) {
    sphere const a{{0.0f, 0.0f, 0.0f}, randomRadius(d, 1e3), 0};
    wide unit[3];
    randomUnit(d, unit);
    double const stretch = std::clamp(randomStretch(d), -nearbyStretch, nearbyStretch);
    wide const scale = std::sqrt(1.0L + static_cast<wide>(stretch));
    vecteur const dir{static_cast<float>(unit[0] * scale), static_cast<float>(unit[1] * scale),
                      static_cast<float>(unit[2] * scale)};
    if (!(std::fabs(stretchOf(dir)) <= nearbyStretch)) {
        return;
    }
    double const span = nearbySpan(a);
    wide const end = static_cast<wide>(span) / lengthOf(dir);
    auto past = static_cast<float>(end);
    if (wideOf(past) <= end) {
        past = std::nextafter(past, inf);
    }
    float const start = nearbyWalkStart(span, std::sqrt(1.0 + stretchOf(dir)));
    std::ostringstream what;
    what.precision(9);
    what << "span " << span << " dir (" << dir.x << ", " << dir.y << ", " << dir.z << "): walk from " << start
         << ", first float past the span " << past;
    out[0].add(static_cast<double>((wideOf(start) - end) / (wideOf(past) - end)), start <= past, what.str());
}

// L9: on a nearby ray, every root hitSphere accepts for B lies at or beyond
// B's need along the ray, so that a list of the spheres whose need is below
// some span holds every sphere met within it. The share is the need over
// the distance along the ray of the root: at most 1.
void nearbyNeedCase(splitmix& d, std::vector<record>& out) {
    listStart k;
    ray r{};
    if (!randomListStart(d, k) || !randomNearbyRay(d, k, r)) {
        return;
    }
    // Close to the start often, where the need is nearest to 0, and out to
    // twice the full span.
    double const span = 2.0 * nearbySpan(k.a);
    double const at =
        oneIn(d, 3) ? static_cast<double>(selfHitMargin) * (1.0 + uniform(d, 0.0, 1.0)) : uniform(d, 0.0, span);
    sphere b{};
    float root = 0.0f;
    if (!randomSphereAlong(d, r, at, b) || !accepted(r, b, root)) {
        return;
    }
    wide const travelled = wideOf(root) * lengthOf(r.dir);
    double const need =
        nearbyNeed(padCovering(nearbyStretch), k.a, static_cast<double>(distanceBetween(b.center, k.a.center)),
                   std::fabs(static_cast<double>(b.radius)));
    out[0].add(static_cast<double>(static_cast<wide>(need) / travelled), static_cast<wide>(need) <= travelled,
               describe(b, r, root) + " need " + std::to_string(need));
}

// L7: on a nearby ray that hitSphere accepts A itself on, every sphere with
// a root at or below A's has its centre within innerLimit of A's.
void innerPrefixCase(splitmix& d, std::vector<record>& out) {
    listStart k;
    ray r{};
    float own = 0.0f;
    if (!randomListStart(d, k) || !randomNearbyRay(d, k, r) || !accepted(r, k.a, own)) {
        return;
    }
    // Near the start or near A's own root most often: the ends of the
    // stretch the ball must hold.
    double const at = oneIn(d, 3)   ? static_cast<double>(selfHitMargin) * (1.0 + uniform(d, 0.0, 1.0))
                      : oneIn(d, 2) ? static_cast<double>(own) * (1.0 - logUniform(d, 1e-9, 1e-2))
                                    : uniform(d, 0.0, static_cast<double>(own));
    sphere b{};
    float limit = std::nextafter(own, inf);
    if (!randomSphereAlong(d, r, at, b) || !hitSphere(r, b, limit)) {
        return;
    }
    rayPad const& rays = padCovering(nearbyStretch);
    wide const apart = distanceBetween(b.center, k.a.center);
    double const bound = innerLimit(rays, innerBall(k.a, rays), static_cast<double>(apart), listReach(k.a),
                                    std::fabs(static_cast<double>(b.radius)));
    out[0].add(shareOf(apart, b, bound), apart <= static_cast<wide>(bound),
               describe(b, r, limit) + " own root " + std::to_string(own));
}

// L6: every point of the exact segment lies within the walk's added
// constant of the float segment the box walk follows, at the same tau.
void listWalkCase(splitmix& d, std::vector<record>& out) {
    listStart k;
    if (!randomListStart(d, k)) {
        return;
    }
    rayPad const& rays = padCovering(shadowStretch);
    point const lamp = randomLight(d, k.a.center);
    double const along[3] = {static_cast<double>(lamp.x) - static_cast<double>(k.a.center.x),
                             static_cast<double>(lamp.y) - static_cast<double>(k.a.center.y),
                             static_cast<double>(lamp.z) - static_cast<double>(k.a.center.z)};
    double const reach = shadowListReach(k.a, 0.0);
    // What the walk's constant adds beyond the segment's own reach.
    double const moved = listWalkPad(rays, reach, along).constant - widened(padAt(rays, reach, 0.0) + reach);
    for (double tau : {0.0, 1.0, uniform(d, 0.0, 1.0)}) {
        wide off2 = 0.0L;
        for (int a = 0; a < 3; ++a) {
            auto const dir = static_cast<float>(along[a]);
            wide const walked = wideOf(axisOf(k.a.center, a)) + static_cast<wide>(tau) * wideOf(dir);
            wide const exact = wideOf(axisOf(k.a.center, a)) + static_cast<wide>(tau) * wideOf(along[a]);
            off2 += (walked - exact) * (walked - exact);
        }
        wide const off = std::sqrt(off2);
        out[0].add(
            static_cast<double>(off / static_cast<wide>(moved)), off <= static_cast<wide>(moved),
            "light (" + std::to_string(lamp.x) + ", " + std::to_string(lamp.y) + ", " + std::to_string(lamp.z) + ")");
    }
}

// ---------------------------------------------------------------------------
// The bounds on random cases, each test the same frame: its cases drawn
// from its seed, RAYTRACE_TEST_SCALE times as many as the table says, each
// adding to the record of each of its claims, then each claim's worst share
// printed and checked.

struct randomBound {
    char const* name;   // of the test
    char const* label;  // of its printed lines
    std::uint64_t seed;
    int cases;
    void (*draw)(splitmix&, std::vector<record>&);
    std::vector<claim> claims;
    bool needsAvx2 = false;
};

void PrintTo(randomBound const& b, std::ostream* out) { *out << b.label; }

claim const entries{"(entry - widened entry) / (exact entry - widened entry)", "children met", 4};

randomBound const randomBounds[] = {
    {"ViewDiskHoldsEveryPixelWithADiscriminantAtOrAboveZero",
     "viewDisk",
     20240901,
     1500,
     viewDiskCase,
     {{"(distance^2 - rr) / allowance", "accepted pixels", 0}}},
    {"NoRootAcceptedOnAViewRayLiesBelowItsFloor",
     "viewRootFloor",
     20261225,
     1500,
     viewRootFloorCase,
     {{"(dz - root - |radius|) / (dz - floor - |radius|)", "accepted pixels", 1}}},
    {"EveryAcceptedRootLiesWithinTheRadiusAndThePad",
     "rayPad",
     77031,
     25000,
     rayPadCase,
     {{"(|X - c| - |radius|) / pad", "accepted roots", 4},
      {"(|X - c| - |radius|) / pad", "accepted roots with |dir|^2 within u of 1", 0}}},
    {"ASphereWithARootBelowTIsWithinReach",
     "reachLimit",
     99173,
     25000,
     reachLimitCase,
     {{"(|c - start| - t |dir| - R) / (reach - t |dir| - R)", "accepted roots", 0}}},
    {"FourLanesReportEveryChildTheExactlyPaddedBoxMeetsNoLaterThanItsEntry",
     "meets, four lanes",
     5150,
     40000,
     fourLanesCase,
     {entries}},
    {"EightPortableLanesReportEveryChildTheExactlyPaddedBoxMeetsNoLaterThanItsEntry",
     "meets, eight lanes in two halves",
     5151,
     40000,
     eightPortableLanesCase,
     {entries}},
    {"EightAvx2LanesReportEveryChildAndAnswerAsThePortableLanes",
     "meets, eight AVX2 lanes",
     5152,
     40000,
     eightAvx2LanesCase,
     {entries, {"difference from the portable lanes (1 for any)", "nodes", 0}},
     true},
    {"EveryBlockerOfAShadowListComesNearItsSegment",
     "shadowList",
     20261226,
     40000,
     shadowListCase,
     {{"(gap - |rB|) / allowance", "accepted blockers", 20}}},
    {"EverySphereMetWithinTheNearbySpanIsNearAndNoneBeyondItBelowTheWalk",
     "nearbyList",
     20261227,
     40000,
     nearbyListCase,
     {{"(|cB - cA| - |rB|) / allowance", "roots within the span", 20},
      {"start of the walk over the span", "roots past it", 20}}},
    {"TheWalkPastANearbySpanStartsAtOrBelowTheFirstFloatBeyondIt",
     "nearbyWalkStart at the rounding limit",
     20261230,
     20000,
     nearbyWalkCase,
     {{"(start - span / |dir|) / (first float past - span / |dir|)", "rays", 0, 0.0}}},
    {"NoSphereIsMetOnANearbyRayBeforeItsNeed",
     "nearbyNeed",
     20261231,
     40000,
     nearbyNeedCase,
     {{"need / (root |dir|)", "accepted roots", 20, 0.9}}},
    {"EverySphereMetBeforeTheRayLeavesItsOwnIsWithinTheInnerBall",
     "innerPrefix",
     20261228,
     60000,
     innerPrefixCase,
     {{"(|cB - cA| - |rB|) / allowance", "roots at or below the own one", 50}}},
    {"TheListWalksFloatSegmentStaysWithinItsPadOfTheExactOne",
     "listWalkPad",
     20261229,
     20000,
     listWalkCase,
     {{"|float - exact segment point| / added constant", "points", 0}}},
};

class Bounds : public testing::TestWithParam<randomBound> {};

TEST_P(Bounds, HoldOnRandomCases) {
    randomBound const& b = GetParam();
    if (b.needsAvx2 && kernelsNamed("avx2") == nullptr) {
        GTEST_SKIP() << "this CPU does not run the avx2 kernels";
    }
    splitmix d{b.seed};
    std::vector<record> records(b.claims.size());
    long long const drawn = static_cast<long long>(b.cases) * testScale();
    for (long long i = 0; i < drawn && !HasFatalFailure(); ++i) {
        b.draw(d, records);
    }
    for (std::size_t k = 0; k < b.claims.size(); ++k) {
        expectWithin(b.label, b.claims[k], records[k], drawn);
    }
}

INSTANTIATE_TEST_SUITE_P(HitSphere, Bounds, testing::ValuesIn(randomBounds),
                         [](testing::TestParamInfo<randomBound> const& info) { return info.param.name; });

}  // namespace
