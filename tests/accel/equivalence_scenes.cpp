/*
 * Builds the inputs for the equivalence tests, some from hand-picked numbers and some from draws
 * of a seeded splitmix generator. Each scene starts from frame(), which sets the size, the
 * materials and the lights; the builder then adds spheres and in a few cases changes the lights or
 * materials. Nothing is shared between calls, since each generator is local to its builder. An
 * added or removed draw therefore shifts the values drawn after it in that scene. Sphere order
 * matters too: equal roots go to the lower index, and the first of bit-identical spheres stands
 * for the later ones.
 */
#include "equivalence_scenes.h"

#include <limits>

#include "scenes/crowd.h"
#include "scenes/random.h"

namespace {

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

// Reflective and matte materials; index 0 is a perfect mirror.
std::vector<material> palette() {
    // The fourth number is the reflection. The builders index this list with i % 4, 3 - k and
    // literals up to 3, so it must keep at least four entries.
    return {{0.9f, 0.9f, 0.9f, 1.0f}, {1.0f, 0.2f, 0.2f, 0.0f}, {0.2f, 0.8f, 0.3f, 0.5f}, {0.3f, 0.3f, 1.0f, 0.8f}};
}

std::vector<light> threeLights(float width, float height) {
    // Positions scale with the image, and each light lies outside its rectangle in x or y, so
    // shadow rays run at a slant.
    return {{{-0.2f * width, 1.4f * height, -400.0f}, 0.7f, 0.7f, 0.7f},
            {{1.1f * width, 0.6f * height, -900.0f}, 0.4f, 0.5f, 0.6f},
            {{0.5f * width, -0.3f * height, -60.0f}, 0.3f, 0.3f, 0.3f}};
}

// The palette and three lights, no spheres yet.
scene frame(int width, int height) {
    scene s;
    s.width = width;
    s.height = height;
    s.materials = palette();
    s.lights = threeLights(static_cast<float>(width), static_cast<float>(height));
    return s;
}

}  // namespace

scene randomScene(std::uint64_t seed) {
    splitmix g{seed};
    scene s = frame(40 + below(g, 40), 30 + below(g, 30));
    // Keeps the first one to three of the frame's lights.
    s.lights.resize(static_cast<std::size_t>(1 + below(g, 3)));
    auto const w = static_cast<float>(s.width);
    auto const h = static_cast<float>(s.height);
    int const count = 16 + below(g, 150);
    float const largest = uniform(g, 1.0f, 12.0f);
    for (int i = 0; i < count; ++i) {
        // About one sphere in ten may land far from the others, which cluster within 60 of z = 0.
        float const z = oneIn(g, 10) ? uniform(g, -9000.0f, 9990.0f) : uniform(g, -60.0f, 60.0f);
        float const radius = oneIn(g, 8) ? 0.0f : uniform(g, 0.0f, largest);
        s.spheres.push_back({{uniform(g, -10.0f, w + 10.0f), uniform(g, -10.0f, h + 10.0f), z},
                             radius,
                             below(g, static_cast<int>(s.materials.size()))});
    }
    return s;
}

scene tinyOnTheGrid() {
    scene s = frame(40, 12);
    float const depths[] = {0.0f, 9000.0f, 9999.0f, -9000.0f, 5000.0f};
    float const radii[] = {0.0f, 1e-20f, 1e-3f, 0.5f};
    int i = 0;
    for (float z : depths) {
        for (float r : radii) {
            // The x term is 2 + ((2 * i) % 38), so the first 19 spheres take x = 2, 4, ... 38 at y
            // = 2, and i = 19 wraps to x = 2, y = 6. As there are four radii, i % 4 ties each
            // radius to one material.
            s.spheres.push_back(
                {{static_cast<float>(2 + 2 * i % 38), static_cast<float>(2 + (i / 19) * 4), z}, r, i % 4});
            ++i;
        }
    }
    return s;
}

scene duplicates() {
    scene s = frame(30, 30);
    // At k = 0 the last two spheres agree in centre and radius and differ only in material; later
    // rounds grow the third to radius 5 and 6 around the same centre.
    for (int k = 0; k < 3; ++k) {
        s.spheres.push_back({{10.0f, 10.0f, 0.0f}, 6.0f, k});
        s.spheres.push_back({{20.0f, 18.0f, -5.0f}, 4.0f, 3 - k});
        s.spheres.push_back({{20.0f, 18.0f, -5.0f}, 4.0f + static_cast<float>(k), 1});
    }
    // These two centres compare equal as floats but differ in their bits, so a memcmp does not
    // take one for a copy of the other.
    s.spheres.push_back({{-0.0f, 0.0f, 0.0f}, 3.0f, 2});
    s.spheres.push_back({{0.0f, -0.0f, 0.0f}, 3.0f, 1});
    s.spheres.push_back({{10.0f, 10.0f, 0.0f}, -6.0f, 1});  // negative radius: same roots
    return s;
}

scene farAway() {
    scene s = frame(30, 20);
    // The first sphere just touches z = 10000, and the second straddles it, from 9998.75 to
    // 10000.25.
    s.spheres = {{{5.0f, 5.0f, 9990.0f}, 10.0f, 1},    {{15.0f, 10.0f, 9999.5f}, 0.75f, 2},
                 {{25.0f, 5.0f, 9000.0f}, 3.0f, 3},    {{10.0f, 15.0f, -10100.0f}, 8.0f, 1},
                 {{20.0f, 15.0f, -10000.0f}, 4.0f, 0}, {{15.0f, 10.0f, 1e6f}, 9e3f, 2}};
    return s;
}

scene hugeAndNaN() {
    scene s = frame(30, 20);
    // 3e38 is still a finite float, but its square overflows to infinity. The sphere at x = 1e7
    // begins only at x = 10000, far to the side of the image.
    s.spheres = {{{10.0f, 10.0f, 0.0f}, 5.0f, 1},      {{20.0f, 8.0f, 30.0f}, 1e5f, 3},
                 {{1e7f, 10.0f, 0.0f}, 9.99e6f, 2},    {{15.0f, 10.0f, 0.0f}, inf, 1},
                 {{notANumber, 10.0f, 0.0f}, 3.0f, 1}, {{12.0f, 12.0f, -20.0f}, notANumber, 2},
                 {{-inf, 0.0f, 0.0f}, 2.0f, 1},        {{25.0f, 15.0f, -30.0f}, 2.0f, 2},
                 {{3e38f, 3e38f, 3e38f}, 3e38f, 1},    {{15.0f, 5.0f, -40.0f}, 1e4f, 2}};
    // Lights without blocker lists: one too far out, one not a number.
    s.lights.push_back({{1e9f, 30.0f, -500.0f}, 0.2f, 0.2f, 0.2f});
    s.lights.push_back({{10.0f, notANumber, -500.0f}, 0.2f, 0.2f, 0.2f});
    return s;
}

scene mirrors(std::uint64_t seed) {
    splitmix g{seed};
    scene s = frame(48, 36);
    // The walls' nearest points are at z = 100 and z = -600. The small spheres stay between about
    // -506 and 56, so none touches a wall.
    s.spheres.push_back({{24.0f, 18.0f, 400.0f}, 300.0f, 0});
    s.spheres.push_back({{24.0f, 18.0f, -900.0f}, 300.0f, 0});
    for (int i = 0; i < 60; ++i) {
        s.spheres.push_back({{uniform(g, 0.0f, 48.0f), uniform(g, 0.0f, 36.0f), uniform(g, -500.0f, 50.0f)},
                             uniform(g, 0.5f, 6.0f),
                             oneIn(g, 2) ? 0 : 3});
    }
    s.lights.push_back({{24.0f, 18.0f, -200.0f}, 0.5f, 0.5f, 0.5f});
    return s;
}

scene grazing() {
    scene s = frame(40, 30);
    for (int i = 0; i < 20; ++i) {
        auto const r = static_cast<float>(1 + i % 5);
        // 7 shares no factor with 34, nor 5 with 26, so no two of the twenty spheres share an x or
        // a y.
        s.spheres.push_back({{static_cast<float>(4 + (i * 7) % 34), static_cast<float>(3 + (i * 5) % 26),
                              static_cast<float>(i % 3) * 40.0f},
                             r,
                             i % 4});
    }
    // A half-pixel centre with a half-pixel radius still has whole-number edges: x from 18 to 23,
    // y from 13 to 18.
    s.spheres.push_back({{20.5f, 15.5f, 0.0f}, 2.5f, 1});
    s.spheres.push_back({{10.0f, 20.0f, 10.0f}, 0.0f, 2});
    return s;
}

scene cluster() {
    splitmix g{11};
    scene s = frame(30, 30);
    addCrowd(g, {{10.0f, 10.0f, -10.0f}, {20.0f, 20.0f, 10.0f}, 0.2f, 2.0f}, 200, s);
    return s;
}

scene crowded(std::uint64_t seed, int count) {
    splitmix g{seed};
    scene s = frame(40, 30);
    auto const w = static_cast<float>(s.width);
    auto const h = static_cast<float>(s.height);
    addCrowd(g, {{-0.5f * w, -0.5f * h, -30.0f}, {1.5f * w, 1.5f * h, 150.0f}, 1.0f, 3.5f}, count, s);
    return s;
}

scene apart() {
    scene s = frame(64, 24);
    // The mirror ends at x = 18 and the other sphere starts at x = 50, still inside the 64
    // columns.
    s.spheres = {{{10.0f, 10.0f, 0.0f}, 8.0f, 0}, {{80.0f, 10.0f, 0.0f}, 30.0f, 1}};
    return s;
}

scene unboundedOnly() {
    scene s = frame(32, 24);
    s.spheres = {{{16.0f, 12.0f, 14000.0f}, 12000.0f, 0}, {{16.0f, 12.0f, -24000.0f}, 12000.0f, 1}};
    return s;
}

scene collinear() {
    scene s = frame(64, 16);
    for (int i = 0; i < 400; ++i) {
        s.spheres.push_back({{static_cast<float>(i) * 0.15f, 8.0f, 0.0f}, 0.0f, i % 4});
    }
    // Spans z = 14 to 26, clear of the line at z = 0, so this mirror can reflect rays back towards
    // it.
    s.spheres.push_back({{30.0f, 8.0f, 20.0f}, 6.0f, 0});
    return s;
}

scene stacked() {
    splitmix g{31};
    scene s = frame(24, 16);
    // The repeated entry in each array doubles its odds, so about one sphere in eight, some 50 of
    // 400, has x = 3, depth 40 and radius 3.
    float const columns[] = {3.0f, 3.0f, 9.5f, 16.0f};
    float const depths[] = {0.0f, 40.0f, 40.0f, 300.0f};
    float const radii[] = {1.5f, 3.0f, 3.0f, 6.0f};
    for (int i = 0; i < 400; ++i) {
        s.spheres.push_back({{columns[below(g, 4)], uniform(g, -4.0f, 20.0f), depths[below(g, 4)]},
                             radii[below(g, 4)],
                             below(g, static_cast<int>(s.materials.size()))});
    }
    return s;
}

scene edges(int width, int height, int count) {
    // The count is not part of the seed, so a smaller count gives the first spheres of a larger
    // one.
    splitmix g{static_cast<std::uint64_t>(width * 131 + height)};
    scene s = frame(width, height);
    auto const w = static_cast<float>(width);
    auto const h = static_cast<float>(height);
    float const depths[] = {0.0f, 9990.0f, -9000.0f, 200.0f};
    for (int i = 0; i < count; ++i) {
        float const out = uniform(g, -3.0f, 10.0f);  // how far outside its edge
        float const along = uniform(g, -10.0f, (i % 2 == 0 ? w : h) + 10.0f);
        point c{};
        // With out = 0 the centre is one pixel beyond the first or last row or column: -1 against
        // row 0, h against row h - 1.
        switch (i % 4) {
            case 0:
                c = {along, -1.0f - out, 0.0f};
                break;
            case 1:
                c = {along, h + out, 0.0f};
                break;
            case 2:
                c = {-1.0f - out, along, 0.0f};
                break;
            default:
                c = {w + out, along, 0.0f};
                break;
        }
        c.z = depths[below(g, 4)];
        s.spheres.push_back({c, oneIn(g, 5) ? 0.0f : uniform(g, 0.0f, 3.0f), below(g, 4)});
    }
    return s;
}

scene fewSpheres(std::size_t n) {
    splitmix g{n};
    scene s = frame(40, 30);
    addCrowd(g, {{0.0f, 0.0f, -20.0f}, {40.0f, 30.0f, 20.0f}, 6.0f, 14.0f}, static_cast<int>(n), s);
    for (std::size_t i = 0; i < n; ++i) {
        // Replaces whatever material addCrowd gave, so even a single sphere is sure to be the
        // mirror.
        s.spheres[i].materialIndex = static_cast<int>(i % s.materials.size());
    }
    return s;
}

scene smallCrowd(int width, int height, int lights, float reflection) {
    // Reflection is left out of the seed, so scenes that differ only in it have the same spheres
    // and lights.
    splitmix g{static_cast<std::uint64_t>(width * 7 + height + lights)};
    scene s = frame(width, height);
    // The other two materials have reflection 0, so the parameter alone decides whether any ray
    // bounces.
    s.materials = {{0.9f, 0.9f, 0.9f, reflection}, {1.0f, 0.2f, 0.2f, 0.0f}, {0.2f, 0.8f, 0.3f, 0.0f}};
    auto const w = static_cast<float>(width);
    auto const h = static_cast<float>(height);
    addCrowd(g, {{-2.0f, -2.0f, -20.0f}, {w + 2.0f, h + 2.0f, 20.0f}, 0.3f, 2.5f}, 60, s);
    // Drops the frame's three lights, so that a count of 0 really leaves none.
    s.lights.clear();
    for (int j = 0; j < lights; ++j) {
        s.lights.push_back(
            {{uniform(g, -w, 2.0f * w), uniform(g, -h, 2.0f * h), uniform(g, -300.0f, -50.0f)}, 0.3f, 0.3f, 0.3f});
    }
    return s;
}
