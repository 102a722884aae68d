#include "geometry/vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <type_traits>

namespace {

// Position plus displacement is a position, position minus position a
// displacement; the two types never convert into each other.
static_assert(std::is_same_v<decltype(point{} + vecteur{}), point>);
static_assert(std::is_same_v<decltype(point{} - vecteur{}), point>);
static_assert(std::is_same_v<decltype(point{} - point{}), vecteur>);
static_assert(std::is_same_v<decltype(1.0f * vecteur{}), vecteur>);
static_assert(std::is_same_v<decltype(vecteur{} - vecteur{}), vecteur>);
static_assert(std::is_same_v<decltype(vecteur{} * vecteur{}), float>);
static_assert(!std::is_convertible_v<point, vecteur> && !std::is_convertible_v<vecteur, point>);

void expectEqual(vecteur const& v, float x, float y, float z) {
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
}

void expectEqual(point const& p, float x, float y, float z) {
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, y);
    EXPECT_EQ(p.z, z);
}

TEST(Vector, DotProductAddsXAndYFirst) {
    // (1e8 - 1e8) + 1 = 1; adding the y and z products first, or x and z,
    // loses the 1 and gives 0.
    vecteur const a{100000000.0f, -100000000.0f, 1.0f};
    vecteur const ones{1.0f, 1.0f, 1.0f};
    EXPECT_EQ(a * ones, 1.0f);
    EXPECT_EQ(ones * a, 1.0f);
}

TEST(Vector, DotProductRoundsEachProduct) {
    // 4097^2 = 16785409 is not a float: it rounds to 16785408 before the sum.
    vecteur const a{4097.0f, 0.0f, 0.0f};
    EXPECT_EQ(a * a, 16785408.0f);
}

TEST(Vector, ComponentWiseOperatorsKeepTheirOperandOrder) {
    point const p{1.0f, 2.0f, 3.0f};
    point const q{0.5f, -4.0f, 8.0f};
    vecteur const v{10.0f, 20.0f, -30.0f};
    vecteur const w{1.0f, 2.0f, 4.0f};
    expectEqual(p + v, 11.0f, 22.0f, -27.0f);
    expectEqual(p - v, -9.0f, -18.0f, 33.0f);
    expectEqual(p - q, 0.5f, 6.0f, -5.0f);
    expectEqual(v - w, 9.0f, 18.0f, -34.0f);
    expectEqual(0.5f * v, 5.0f, 10.0f, -15.0f);
}

TEST(Vector, PointMinusItselfIsZero) {
    point const p{123.456f, -7.0e30f, 1.0e-30f};
    vecteur const zero = p - p;
    expectEqual(zero, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(zero * zero, 0.0f);
}

TEST(Vector, ScalingIntoTheSameVariable) {
    vecteur v{3.0f, -4.0f, 12.0f};
    v = 0.25f * v;
    expectEqual(v, 0.75f, -1.0f, 3.0f);
}

TEST(Vector, InfinitiesAndNaNsPassThroughByComponent) {
    float const inf = std::numeric_limits<float>::infinity();
    vecteur const v{inf, 1.0f, -inf};
    vecteur const scaled = 0.0f * v;  // 0 * inf is NaN, 0 * 1 is 0
    EXPECT_TRUE(std::isnan(scaled.x));
    EXPECT_EQ(scaled.y, 0.0f);
    EXPECT_TRUE(std::isnan(scaled.z));
    point const moved = point{0.0f, 0.0f, 0.0f} + v;
    expectEqual(moved, inf, 1.0f, -inf);
    EXPECT_TRUE(std::isnan(v * v - v * v));
}

}  // namespace
