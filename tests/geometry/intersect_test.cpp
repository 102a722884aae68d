#include "geometry/intersect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>

namespace {

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

struct hitCase {
    char const* name;
    point start;
    vecteur dir;
    point center;
    float radius;
    float tIn;
    bool hit;
    float tOut;
};

constexpr point camera{0.0f, 0.0f, -10000.0f};
constexpr vecteur ahead{0.0f, 0.0f, 1.0f};

// Every expected distance is the exact single-precision result of the
// rounding steps, worked out by hand.
hitCase const cases[] = {
    {"NearRoot", camera, ahead, {0, 0, 0}, 100.0f, 20000.0f, true, 9900.0f},
    {"RootEqualToTIsNoHit", camera, ahead, {0, 0, 0}, 100.0f, 9900.0f, false, 9900.0f},
    {"NegativeRadiusActsAsItsSize", camera, ahead, {0, 0, 0}, -100.0f, 20000.0f, true, 9900.0f},
    {"NearRootExactly20000", camera, ahead, {0, 0, 10100}, 100.0f, 20000.0f, false, 20000.0f},
    {"GrazingRayDiscriminantZero", camera, ahead, {100, 0, 0}, 100.0f, 20000.0f, true, 10000.0f},
    {"DiscriminantMinus104Misses", camera, ahead, {100.5f, 0, 0}, 100.0f, 20000.0f, false, 20000.0f},
    // B*B - d.d first, then + r*r: 14, not the 16 another grouping gives.
    {"DiscriminantGrouping", camera, ahead, {99.9f, 0, 0}, 99.99f, 20000.0f, true, 9996.2587890625f},
    {"FromTheCentreFarRoot", {0, 0, 0}, ahead, {0, 0, 0}, 100.0f, 20000.0f, true, 100.0f},
    {"NearRootWithinTheMargin", {0, 0, -0.05f}, ahead, {0, 0, 100}, 100.0f, 20000.0f, true, 200.0500030517578125f},
    // The view ray of pixel (5, 5): d = (0, 0, 103/1024) exactly, so B = 103/1024
    // and B*B - d.d = 0. r = 78643 * 2^-27; r*r rounds to 6184721408 * 2^-54,
    // whose square root rounds back to r. The roots 103/1024 -+ r are exact:
    // 13421773 * 2^-27, the margin itself, which must not count, and
    // 13579059 * 2^-27, which does.
    {"NearRootExactlyAtTheMargin",
     {5, 5, -10000},
     ahead,
     {5, 5, -9999.8994140625f},
     0.000585936009883880615234375f,
     20000.0f,
     true,
     0.101171873509883880615234375f},
    {"OnTheSurfacePointingAway", {0, 0, -100}, {0, 0, -1}, {0, 0, 0}, 100.0f, 20000.0f, false, 20000.0f},
    {"SphereBehindTheStart", camera, ahead, {0, 0, -20000}, 100.0f, 20000.0f, false, 20000.0f},
    // d.d = 1e8 + 1 rounds to 1e8: the radius-0 sphere is hit.
    {"RadiusZeroSquaredDistanceRoundsToBB", {1, 0, -10000}, ahead, {0, 0, 0}, 0.0f, 20000.0f, true, 10000.0f},
    {"RadiusZeroSquaredDistanceRoundsUp", {2, 1, -10000}, ahead, {0, 0, 0}, 0.0f, 20000.0f, false, 20000.0f},
    {"NanRadius", camera, ahead, {0, 0, 0}, nan, 20000.0f, false, 20000.0f},
    {"NanTAcceptsNothing", camera, ahead, {0, 0, 0}, 100.0f, nan, false, nan},
};

std::uint32_t bits(float f) {
    std::uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

void PrintTo(hitCase const& c, std::ostream* os) { *os << c.name; }

class HitSphere : public testing::TestWithParam<hitCase> {};

TEST_P(HitSphere, AcceptsExactlyTheRootsInTheOpenWindow) {
    hitCase const& c = GetParam();
    ray const r{c.start, c.dir};
    sphere const s{c.center, c.radius, 0};
    float t = c.tIn;
    EXPECT_EQ(hitSphere(r, s, t), c.hit);
    // Bit patterns, so that NaN compares and -0 differs from 0.
    EXPECT_EQ(bits(t), bits(c.tOut)) << "t = " << t;
}

INSTANTIATE_TEST_SUITE_P(EdgeCases, HitSphere, testing::ValuesIn(cases),
                         [](auto const& info) { return std::string(info.param.name); });

TEST(HitSphere, MissLeavesTUnchangedWhateverItHeld) {
    ray const r{camera, ahead};
    sphere const far{{500, 0, 0}, 10.0f, 0};
    for (float t : {20000.0f, 0.05f, -1.0f, std::numeric_limits<float>::infinity()}) {
        float before = t;
        EXPECT_FALSE(hitSphere(r, far, t));
        EXPECT_EQ(bits(t), bits(before));
    }
}

TEST(HitSphere, RunningLimitKeepsTheNearestAndTheFirstOnATie) {
    ray const r{camera, ahead};
    sphere const back{{0, 0, 100}, 100.0f, 0};
    sphere const front{{0, 0, 0}, 100.0f, 0};
    float t = 20000.0f;
    EXPECT_TRUE(hitSphere(r, back, t));
    EXPECT_EQ(t, 10000.0f);
    EXPECT_TRUE(hitSphere(r, front, t));
    EXPECT_EQ(t, 9900.0f);
    EXPECT_FALSE(hitSphere(r, front, t));  // the same root again is not below t
    EXPECT_FALSE(hitSphere(r, back, t));
    EXPECT_EQ(t, 9900.0f);
}

}  // namespace
