#include "render/tracer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/intersect.h"
#include "render/tga.h"

namespace {

struct rgb {
    float red, green, blue;
};

rgb trace(scene const& s, int x, int y) {
    rgb c{-1.0f, -1.0f, -1.0f};
    tracePixel(s, x, y, c.red, c.green, c.blue);
    return c;
}

void expectColour(rgb const& c, float red, float green, float blue) {
    EXPECT_EQ(c.red, red);
    EXPECT_EQ(c.green, green);
    EXPECT_EQ(c.blue, blue);
}

// One sphere of radius 50 at (100, 100, 0): pixel (100, 100) meets it at
// (100, 100, -50), where the normal is exactly (0, 0, -1).
scene single(point lightPos) {
    scene s;
    s.width = 200;
    s.height = 200;
    s.materials = {{1.0f, 0.5f, 0.25f, 0.0f}};
    s.spheres = {{{100.0f, 100.0f, 0.0f}, 50.0f, 0}};
    s.lights = {{lightPos, 1.0f, 1.0f, 1.0f}};
    return s;
}

TEST(TracePixel, ReciprocalOfTheDistanceIsRoundedFirst) {
    // Distance 41: -41 * float(1/41) = -(1 - 2^-24), so the diffuse factor
    // falls just short of 1.
    float const justBelowOne = std::nextafter(1.0f, 0.0f);
    rgb const near = trace(single({100.0f, 100.0f, -91.0f}), 100, 100);
    expectColour(near, justBelowOne, justBelowOne * 0.5f, justBelowOne * 0.25f);
    EXPECT_EQ(channelByte(near.red), 254);

    // Distance 64: every step is exact.
    rgb const far = trace(single({100.0f, 100.0f, -114.0f}), 100, 100);
    expectColour(far, 1.0f, 0.5f, 0.25f);
    EXPECT_EQ(channelByte(far.red), 255);
    EXPECT_EQ(channelByte(far.green), 127);
    EXPECT_EQ(channelByte(far.blue), 63);
}

TEST(TracePixel, EqualDistancesGoToTheFirstSphere) {
    scene s = single({100.0f, 100.0f, -114.0f});
    s.materials = {{1.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}};
    s.spheres = {{{100.0f, 100.0f, 0.0f}, 50.0f, 0}, {{100.0f, 100.0f, 0.0f}, 50.0f, 1}};
    expectColour(trace(s, 100, 100), 1.0f, 0.0f, 0.0f);
    std::swap(s.spheres[0], s.spheres[1]);
    expectColour(trace(s, 100, 100), 0.0f, 1.0f, 0.0f);
}

TEST(TracePixel, NothingToSeeOrNothingToLightIsBlack) {
    scene s = single({100.0f, 100.0f, -114.0f});
    expectColour(trace(s, 0, 0), 0.0f, 0.0f, 0.0f);  // misses the sphere

    scene empty = s;
    empty.spheres.clear();
    expectColour(trace(empty, 100, 100), 0.0f, 0.0f, 0.0f);

    scene dark = s;
    dark.lights.clear();
    expectColour(trace(dark, 100, 100), 0.0f, 0.0f, 0.0f);

    // Surfaces at 20000 or farther are not found.
    scene distant = s;
    distant.spheres = {{{100.0f, 100.0f, 10050.0f}, 50.0f, 0}};
    expectColour(trace(distant, 100, 100), 0.0f, 0.0f, 0.0f);
}

TEST(TracePixel, ZeroRadiusSphereEndsAtItsCentre) {
    scene s = single({100.0f, 100.0f, -114.0f});
    s.spheres = {{{100.0f, 100.0f, 0.0f}, 0.0f, 0}};
    expectColour(trace(s, 100, 100), 0.0f, 0.0f, 0.0f);
}

TEST(TracePixel, LightsInTheTangentPlaneOrBehindAddNothing) {
    expectColour(trace(single({200.0f, 100.0f, -50.0f}), 100, 100), 0.0f, 0.0f, 0.0f);
    expectColour(trace(single({100.0f, 100.0f, 200.0f}), 100, 100), 0.0f, 0.0f, 0.0f);
    // A light exactly at the hit point fails the facing test too.
    expectColour(trace(single({100.0f, 100.0f, -50.0f}), 100, 100), 0.0f, 0.0f, 0.0f);

    // Off the axes, where the rounded shadow direction is not quite in the
    // plane. Pixel (103, 100) meets the sphere of radius 5 at (100, 100, -9950)
    // at (103, 100, -9954), every step exact (b = 50, discriminant 16, t = 46).
    // The normal (3, 0, -4) / 5: k = float(1/5) = 0x1.99999ap-3, n.x = 3k
    // rounded = 0x1.333334p-1, n.z = -4k = -0x1.99999ap-1. The light at
    // (115, 100, -9945) is l = (12, 0, 9) away: 12 n.x = 0x1.cccccep+2 exactly
    // and 9 n.z rounds to -0x1.cccccep+2, so n . l is exactly 0 and the light
    // is skipped. Lit, it would add 2^25 times the shadow direction's
    // product with n: 1/15 rounds to 0x1.111112p-4, the direction to
    // (0x1.99999cp-1, 0, 0x1.333334p-1), and its products with n to
    // 0x1.eb8522p-2 and -0x1.eb8520p-2, which leave 2^-25: the whole
    // material colour, bytes 255, 127 and 63 in place of 0.
    scene offAxis = single({115.0f, 100.0f, -9945.0f});
    offAxis.spheres = {{{100.0f, 100.0f, -9950.0f}, 5.0f, 0}};
    offAxis.lights[0].red = offAxis.lights[0].green = offAxis.lights[0].blue = 33554432.0f;
    rgb const tangent = trace(offAxis, 103, 100);
    expectColour(tangent, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(channelByte(tangent.red), 0);
}

TEST(TracePixel, OnlyABlockerBetweenSurfaceAndLightCastsAShadow) {
    // The shadow ray runs from (100, 100, -50) to (100, 300, -250); the
    // blockers sit off the view ray of pixel (100, 100).
    scene const open = single({100.0f, 300.0f, -250.0f});
    rgb const lit = trace(open, 100, 100);
    EXPECT_GT(lit.red, 0.5f);

    scene between = open;
    between.spheres.push_back({{100.0f, 200.0f, -150.0f}, 10.0f, 0});
    expectColour(trace(between, 100, 100), 0.0f, 0.0f, 0.0f);

    scene beyond = open;
    beyond.spheres.push_back({{100.0f, 400.0f, -350.0f}, 10.0f, 0});
    expectColour(trace(beyond, 100, 100), lit.red, lit.green, lit.blue);

    // Only the first blocked light is lost.
    between.lights.push_back({{100.0f, 100.0f, -114.0f}, 1.0f, 1.0f, 1.0f});
    expectColour(trace(between, 100, 100), 1.0f, 0.5f, 0.25f);
}

TEST(TracePixel, BlockerWithinTheSelfHitMarginCastsNoShadow) {
    // Near the camera, where the arithmetic is fine enough: pixel (100, 100)
    // meets the sphere at (100, 100, -9950) and sees the light along
    // (0, 1, -1) / sqrt(2). The tiny blocker sits on that shadow ray 0.05 from
    // the surface, so the ray passes through it between about 0.025 and 0.075.
    scene open;
    open.width = 200;
    open.height = 200;
    open.materials = {{1.0f, 0.5f, 0.25f, 0.0f}};
    open.spheres = {{{100.0f, 100.0f, -9900.0f}, 50.0f, 0}};
    open.lights = {{{100.0f, 300.0f, -10150.0f}, 1.0f, 1.0f, 1.0f}};
    sphere const blocker{{100.0f, 100.035355f, -9950.035355f}, 0.025f, 0};

    float t = 20000.0f;
    ray const view{{100.0f, 100.0f, -10000.0f}, {0.0f, 0.0f, 1.0f}};
    ASSERT_FALSE(hitSphere(view, blocker, t)) << "the view ray must pass the blocker";
    vecteur const toLight{0.0f, 0.70710677f, -0.70710677f};
    ray const fromSurface{{100.0f, 100.0f, -9950.0f}, toLight};
    ray const fromFurtherBack{{100.0f, 100.0f - 0.5f * 0.70710677f, -9950.0f + 0.5f * 0.70710677f}, toLight};
    ASSERT_FALSE(hitSphere(fromSurface, blocker, t));
    ASSERT_TRUE(hitSphere(fromFurtherBack, blocker, t)) << "the blocker must lie on the shadow ray";

    rgb const lit = trace(open, 100, 100);
    EXPECT_GT(lit.red, 0.5f);
    scene withBlocker = open;
    withBlocker.spheres.push_back(blocker);
    expectColour(trace(withBlocker, 100, 100), lit.red, lit.green, lit.blue);
}

TEST(TracePixel, NaNLightIsNotSkipped) {
    // A NaN passes the facing and distance tests and poisons the sums.
    float const nan = std::numeric_limits<float>::quiet_NaN();
    rgb const c = trace(single({nan, 100.0f, -114.0f}), 100, 100);
    EXPECT_TRUE(std::isnan(c.red) && std::isnan(c.green) && std::isnan(c.blue));
}

TEST(TracePixel, UnknownMaterialIsNeverRead) {
    scene s = single({100.0f, 100.0f, -114.0f});
    s.spheres[0].materialIndex = 7;
    expectColour(trace(s, 100, 100), 0.0f, 0.0f, 0.0f);
}

// Two mirrors facing each other along the view ray of pixel (100, 100), with
// a light halfway: A's front at z = 192, B's at z = -16192 (behind the
// camera), the light at z = -8000, so every hit point sees the light at
// distance 8192 along an axis and each pass adds exactly its weight times the
// material colour (1, 0.5, 0.25).
scene mirrors(float reflection) {
    scene s;
    s.width = 200;
    s.height = 200;
    s.materials = {{1.0f, 0.5f, 0.25f, reflection}};
    s.spheres = {{{100.0f, 100.0f, 256.0f}, 64.0f, 0}, {{100.0f, 100.0f, -16256.0f}, 64.0f, 0}};
    s.lights = {{{100.0f, 100.0f, -8000.0f}, 1.0f, 1.0f, 1.0f}};
    return s;
}

TEST(TracePixel, ReflectionWeightsLaterPassesForAtMostTenPasses) {
    expectColour(trace(mirrors(1.0f), 100, 100), 10.0f, 5.0f, 2.5f);
    // Weights 1, 1/2, ..., 1/512.
    expectColour(trace(mirrors(0.5f), 100, 100), 2.0f - 1.0f / 512.0f, 1.0f - 1.0f / 1024.0f, 0.5f - 1.0f / 2048.0f);
    expectColour(trace(mirrors(0.0f), 100, 100), 1.0f, 0.5f, 0.25f);
    expectColour(trace(mirrors(-1.0f), 100, 100), 1.0f, 0.5f, 0.25f);
    // Channels are not clamped: a light of 3 and a material of -2 carry through.
    scene strong = mirrors(0.0f);
    strong.lights[0].red = 3.0f;
    strong.materials[0].green = -2.0f;
    expectColour(trace(strong, 100, 100), 3.0f, -2.0f, 0.25f);
}

TEST(TracePixel, SameResultWhateverTheCallOrder) {
    scene const s = mirrors(0.5f);
    rgb const first = trace(s, 100, 100);
    trace(s, 0, 0);
    trace(s, 199, 199);
    rgb const again = trace(s, 100, 100);
    expectColour(again, first.red, first.green, first.blue);
}

}  // namespace
