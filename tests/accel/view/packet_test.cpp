#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "accel/index_build.h"
#include "accel/kernel_set.h"
#include "equivalence.h"
#include "packet_compare.h"

namespace {

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// A matte, a mirror and a half mirror; index 3 is out of range on purpose
// where a case says so.
scene row(int width, int height) {
    scene s;
    s.width = width;
    s.height = height;
    s.materials = {{1.0f, 0.2f, 0.2f, 0.0f}, {0.9f, 0.9f, 0.9f, 1.0f}, {0.2f, 0.8f, 0.3f, 0.5f}};
    s.lights = {{{-20.0f, 40.0f, -300.0f}, 0.7f, 0.7f, 0.7f}, {{60.0f, -10.0f, -500.0f}, 0.4f, 0.5f, 0.6f}};
    return s;
}

// One sphere across rows of every width from 1 to 9: the last packet of a
// row is short by every amount. Twelve rows, so that even one column asks
// enough queries for an index.
scene widths(int width) {
    scene s = row(width, 12);
    s.spheres = {{{static_cast<float>(width) * 0.5f, 6.0f, 0.0f}, static_cast<float>(width) * 0.4f + 0.6f, 2}};
    return s;
}

// Columns 0 to 4 meet a sphere of radius 2 about x = 2: the outer two are
// tangent (a zero discriminant), the inner three hit, the rest miss; a
// sphere of radius 1 at 6.5 is missed and hit in the same packet.
scene hitMissGraze() {
    scene s = row(12, 5);
    s.spheres = {{{2.0f, 2.0f, 0.0f}, 2.0f, 0}, {{6.5f, 2.0f, 5.0f}, 1.0f, 2}, {{10.0f, 2.0f, 3.0f}, 1.5f, 1}};
    return s;
}

// Neighbouring lanes end at different passes: a mirror behind the camera
// returns some view rays to a matte sphere, others to a half mirror, others
// to nothing; a radius-0 sphere on a pixel ends its lane at the centre; a
// material out of range ends another lane at once.
scene passesApart() {
    scene s = row(16, 8);
    s.spheres = {{{8.0f, 4.0f, 20.0f}, 6.0f, 1},   {{8.0f, 4.0f, -40.0f}, 5.0f, 1}, {{3.0f, 4.0f, -10.0f}, 2.5f, 0},
                 {{13.0f, 4.0f, -15.0f}, 2.0f, 2}, {{1.0f, 1.0f, 30.0f}, 0.0f, 0},  {{14.0f, 1.0f, 0.0f}, 1.0f, 3},
                 {{5.0f, 7.0f, 0.0f}, 1.2f, 1}};
    return s;
}

// Lights and spheres whose values are infinite or not a number in some
// lanes only: a light at infinity along x meets 0 * inf only where the
// normal has no x, a huge sphere overflows some lanes' products.
scene nanInSomeLanes() {
    scene s = row(12, 6);
    s.lights.push_back({{inf, 3.0f, -100.0f}, 0.3f, 0.3f, 0.3f});
    s.lights.push_back({{5.0f, -inf, -100.0f}, 0.3f, 0.3f, 0.3f});
    s.lights.push_back({{5.0f, 3.0f, nan}, 0.3f, 0.3f, 0.3f});
    s.spheres = {{{5.0f, 3.0f, 0.0f}, 3.0f, 2},
                 {{9.0f, 2.0f, -5.0f}, 1.5f, 1},
                 {{1.5e19f, 3.0f, 0.0f}, 1.5e19f, 0},
                 {{nan, 3.0f, 0.0f}, 1.0f, 0},
                 {{2.0f, 4.0f, 0.0f}, nan, 0}};
    return s;
}

struct packetCase {
    char const* name;
    std::function<scene()> make;
};

void PrintTo(packetCase const& c, std::ostream* out) { *out << c.name; }

class Packets : public testing::TestWithParam<packetCase> {};

// Every pixel traced as packets of each kernel set this CPU runs equals
// tracePixel, and the indexed program's file (the raster loop asking for
// packets) equals the literal one.
TEST_P(Packets, GiveThePixelsOfTheScalarTrace) {
    scene const s = GetParam().make();
    for (kernelSet const* set : kernelsHere()) {
        SCOPED_TRACE(set->name);
        builtIndex built = buildIndex(s, *set);
        ASSERT_TRUE(built.parts.tree);
        tally t;
        comparePackets(built.index, t);
        EXPECT_EQ(t.mismatches, 0) << t.first;
        EXPECT_GE(t.rays, s.width * s.height);
    }

    expectSameImageFiles(s, "packet");
}

INSTANTIATE_TEST_SUITE_P(
    Lanes, Packets,
    testing::Values(packetCase{"width1", [] { return widths(1); }}, packetCase{"width2", [] { return widths(2); }},
                    packetCase{"width3", [] { return widths(3); }}, packetCase{"width5", [] { return widths(5); }},
                    packetCase{"width6", [] { return widths(6); }}, packetCase{"width7", [] { return widths(7); }},
                    packetCase{"width9", [] { return widths(9); }}, packetCase{"hitMissGraze", hitMissGraze},
                    packetCase{"passesApart", passesApart}, packetCase{"nanInSomeLanes", nanInSomeLanes}),
    [](testing::TestParamInfo<packetCase> const& info) { return std::string(info.param.name); });

}  // namespace
