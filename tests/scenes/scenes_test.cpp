/*
 * Tests the scene generators and the text writer together: a recipe goes through makeScene to a
 * scene, through sceneText to text and through readScene back to a scene, which must match bit for
 * bit. Other tests check the generated values against the ranges, proportions and draw order that
 * each family promises. Scenes are drawn from fixed seeds, so the statistical bounds give the same
 * result on each run. The last tests cover floatText alone, on which the exact round trip rests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "scene/scene_file.h"
#include "scenes/families.h"
#include "scenes/random.h"
#include "scenes/scene_text.h"

namespace {

constexpr std::uint64_t noBudgetLimit = UINT64_MAX;

// Starts from a new scene each time, because makeScene appends its records to what is already
// there.
scene generated(char const* family, recipe const& o) {
    scene s;
    makeScene(family, o, s);
    return s;
}

// Stricter than ==, which takes 0.0 and -0.0 as equal; a lost minus sign on a zero fails here.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Field by field, bit for bit: a writer that drops a digit shows here.
void expectSameScene(scene const& a, scene const& b) {
    // These are fatal so that a size mismatch returns before the loops below, which index b by the
    // sizes of a.
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    ASSERT_EQ(a.materials.size(), b.materials.size());
    ASSERT_EQ(a.spheres.size(), b.spheres.size());
    ASSERT_EQ(a.lights.size(), b.lights.size());
    for (std::size_t i = 0; i < a.materials.size(); ++i) {
        material const& p = a.materials[i];
        material const& q = b.materials[i];
        // Not fatal, so one run lists every record that differs.
        EXPECT_TRUE(sameBits(p.red, q.red) && sameBits(p.green, q.green) && sameBits(p.blue, q.blue) &&
                    sameBits(p.reflection, q.reflection))
            << "material " << i;
    }
    for (std::size_t i = 0; i < a.spheres.size(); ++i) {
        sphere const& p = a.spheres[i];
        sphere const& q = b.spheres[i];
        EXPECT_TRUE(sameBits(p.center.x, q.center.x) && sameBits(p.center.y, q.center.y) &&
                    sameBits(p.center.z, q.center.z) && sameBits(p.radius, q.radius) &&
                    p.materialIndex == q.materialIndex)
            << "sphere " << i;
    }
    for (std::size_t i = 0; i < a.lights.size(); ++i) {
        light const& p = a.lights[i];
        light const& q = b.lights[i];
        EXPECT_TRUE(sameBits(p.pos.x, q.pos.x) && sameBits(p.pos.y, q.pos.y) && sameBits(p.pos.z, q.pos.z) &&
                    sameBits(p.red, q.red) && sameBits(p.green, q.green) && sameBits(p.blue, q.blue))
            << "light " << i;
    }
}

// A recipe and what it must produce. Height is the one after cropping: 3200 x 2400 with 6 rows
// expects height 6 but still 20000 spheres, since the count is taken from the full height.
struct shape {
    char const* family;
    recipe options;
    int width, height;
    std::size_t materials, spheres, lights;
};

// Sphere counts of the density family: one sphere per 384 pixels.
shape const families[] = {
    {"example", {}, 320, 240, 2, 1, 1},
    {"sparse20", {}, 1920, 1080, 6, 20, 3},
    {"dense2000", {}, 640, 480, 8, 2000, 3},
    {"density", {}, 320, 240, 8, 200, 3},
    {"density", {7, 3200, 2400, 0}, 3200, 2400, 8, 20000, 3},
    {"density", {7, 3200, 2400, 6}, 3200, 6, 8, 20000, 3},
    {"size", {}, 256, 256, 4, 8, 2},
    {"size", {1, 4096, 4096, 0}, 4096, 4096, 4, 8, 2},
    {"crowded", {}, 960, 540, 8, 12500, 3},
    {"crowded", {5, 320, 240, 0, 300}, 320, 240, 8, 300, 3},
    {"crowded", {5, 320, 240, 4, 300}, 320, 4, 8, 300, 3},
    {"mixed", {}, 96, 64, 6, 40, 3},
    {"mixed", {4, 16, 16, 0, 8, 2, 12}, 16, 16, 2, 8, 12},
};

TEST(SceneFamilies, TextIsRepeatableAndReadsBackComplete) {
    for (shape const& c : families) {
        SCOPED_TRACE(std::string(c.family) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
        scene const made = generated(c.family, c.options);
        std::string const text = sceneText(made);
        // Generated a second time from the same recipe, so a draw that depended on anything but
        // the seed and options would show.
        EXPECT_EQ(text, sceneText(generated(c.family, c.options)));

        std::istringstream in(text);
        scene back;
        EXPECT_EQ(readScene(in, back, noBudgetLimit), "");
        // Every record was there to read, and nothing follows the last one.
        EXPECT_FALSE(in.fail());
        in >> std::ws;
        // Skipping white space reaches the end only if no other character is left. The skip can
        // itself set failbit on a stream already at its end, so fail() is checked before it.
        EXPECT_TRUE(in.eof());
        EXPECT_EQ(back.width, c.width);
        EXPECT_EQ(back.height, c.height);
        EXPECT_EQ(back.materials.size(), c.materials);
        EXPECT_EQ(back.spheres.size(), c.spheres);
        EXPECT_EQ(back.lights.size(), c.lights);
        expectSameScene(made, back);
    }
}

TEST(SceneFamilies, SeedChangesTheSceneButNotItsShape) {
    // The first number is the seed. The zeros ask for no size or rows, and sparse20 has a fixed
    // size anyway.
    scene const one = generated("sparse20", {1, 0, 0, 0});
    scene const two = generated("sparse20", {2, 0, 0, 0});
    EXPECT_NE(sceneText(one), sceneText(two));
    EXPECT_EQ(one.spheres.size(), two.spheres.size());
}

TEST(SceneFamilies, RowsCropTheImageOfTheSameScene) {
    scene full = generated("density", {3, 640, 480, 0});
    scene const strip = generated("density", {3, 640, 480, 10});
    EXPECT_EQ(strip.height, 10);
    // makeScene lowers the height after all draws are made, so the height is the one field in
    // which the two scenes may differ. Both hold 800 spheres, 640 x 480 / 384.
    full.height = 10;
    expectSameScene(full, strip);
}

// The radius range that a family passes to its sphere generator.
struct spread {
    char const* family;
    float minRadius, maxRadius;
};

TEST(SceneFamilies, SpheresLieOverTheImageWithLightsInFrontAndAbove) {
    spread const cases[] = {{"sparse20", 5.0f, 60.0f}, {"dense2000", 2.0f, 8.0f}, {"density", 2.0f, 8.0f}};
    for (spread const& c : cases) {
        SCOPED_TRACE(c.family);
        scene const s = generated(c.family, {});
        float const w = static_cast<float>(s.width);
        float const h = static_cast<float>(s.height);
        for (sphere const& b : s.spheres) {
            EXPECT_TRUE(b.center.x >= 0.0f && b.center.x < w && b.center.y >= 0.0f && b.center.y < h)
                << b.center.x << " " << b.center.y;
            EXPECT_TRUE(b.radius >= c.minRadius && b.radius <= c.maxRadius) << b.radius;
            // The families here use depths of 40 and 50, so 60 leaves some room.
            EXPECT_TRUE(std::fabs(b.center.z) <= 60.0f) << b.center.z;
        }
        int mirrors = 0;
        for (material const& m : s.materials) {
            EXPECT_TRUE(m.reflection == 0.0f || (m.reflection >= 0.3f && m.reflection <= 0.8f)) << m.reflection;
            mirrors += m.reflection > 0.0f ? 1 : 0;
        }
        // Odd-numbered materials are the mirrors, so 6 materials give 3 and 8 give 4; neither none
        // nor all may reflect.
        EXPECT_GT(mirrors, 0);
        EXPECT_LT(mirrors, static_cast<int>(s.materials.size()));
        for (light const& l : s.lights) {
            // For density at 320 x 240 the light distance is 280, which puts the three lights at z
            // = -280, -308 and -252.
            EXPECT_LT(l.pos.z, 0.0f);
            EXPECT_GT(l.pos.y, h);
        }
    }
}

// Both ends count, because uniform can round up to its upper bound.
bool within(float v, float lo, float hi) { return v >= lo && v <= hi; }

TEST(CrowdedFamily, SpreadOverTwiceTheImageDeepInZWithLightsInFront) {
    scene const s = generated("crowded", {1, 960, 540, 0, 20000});
    int inImage = 0;
    for (sphere const& b : s.spheres) {
        // The box runs half an image beyond each edge: -480 to 1440 for a width of 960, and -270
        // to 810 for a height of 540.
        ASSERT_TRUE(within(b.center.x, -480.0f, 1440.0f) && within(b.center.y, -270.0f, 810.0f) &&
                    within(b.center.z, -200.0f, 2000.0f) && within(b.radius, 2.0f, 10.0f))
            << b.center.x << " " << b.center.y << " " << b.center.z << " " << b.radius;
        ASSERT_TRUE(b.materialIndex >= 0 && b.materialIndex < 8);
        // Of 20000 centres 5000 are expected inside, with a standard deviation of about 61, so the
        // band of 500 either way below is wide.
        inImage += b.center.x >= 0.0f && b.center.x < 960.0f && b.center.y >= 0.0f && b.center.y < 540.0f ? 1 : 0;
    }
    // The image is a quarter of the area the centres are spread over.
    EXPECT_TRUE(inImage > 4500 && inImage < 5500) << inImage;
    for (light const& l : s.lights) {
        EXPECT_TRUE(within(l.pos.x, -960.0f, 1920.0f) && within(l.pos.y, -540.0f, 1080.0f) &&
                    within(l.pos.z, -2000.0f, -200.0f))
            << l.pos.x << " " << l.pos.y << " " << l.pos.z;
        EXPECT_TRUE(within(l.red, 0.2f, 0.8f) && within(l.green, 0.2f, 0.8f) && within(l.blue, 0.2f, 0.8f));
    }
}

TEST(CrowdedFamily, FaintMirrorsAndAboutThreeInTenStrongOnes) {
    int strong = 0;
    int materials = 0;
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        // One sphere keeps the 200 scenes cheap, as only materials are looked at. A count of 0
        // would mean the default of 12500.
        scene const s = generated("crowded", {seed, 0, 0, 0, 1});
        for (material const& m : s.materials) {
            EXPECT_TRUE(within(m.red, 0.0f, 1.0f) && within(m.green, 0.0f, 1.0f) && within(m.blue, 0.0f, 1.0f));
            // No reflection falls between 0.2 and 0.3, so the value alone tells which of the two
            // ranges it was drawn from.
            bool const faint = within(m.reflection, 0.0f, 0.2f);
            EXPECT_TRUE(faint || within(m.reflection, 0.3f, 0.9f)) << m.reflection;
            strong += faint ? 0 : 1;
            ++materials;
        }
    }
    // 1600 materials: 480 strong expected, 18 the standard deviation.
    EXPECT_TRUE(strong > 400 && strong < 560) << strong << " of " << materials;
}

TEST(CrowdedFamily, MoreSpheresAddToTheSameCrowd) {
    scene const few = generated("crowded", {9, 0, 0, 0, 100});
    scene more = generated("crowded", {9, 0, 0, 0, 1000});
    ASSERT_EQ(more.spheres.size(), 1000u);
    // Spheres are drawn last and with the same number of draws each, so the first 100 of 1000 must
    // equal the 100 drawn alone, as must all materials and lights.
    more.spheres.resize(100);
    expectSameScene(few, more);
}

// Whether v is the float nearest k / 100 for an integer k in [lo, hi).
bool hundredths(float v, int lo, int hi) {
    // Rounding recovers k although v is slightly off: 0.29f times 100 is just below 29 and gives
    // 29. Near 10000 a float is off by at most 0.0005, or 0.05 after scaling, so k is still the
    // right one. The division below then repeats the generator's own, which makes an exact
    // comparison possible.
    long long const k = std::llround(static_cast<double>(v) * 100.0);
    return k >= lo && k < hi && static_cast<float>(k) / 100.0f == v;
}

TEST(MixedFamily, TwoDecimalsEverywhereMirrorsPixelCornersAndSpheresBehindTheCamera) {
    int negativeBlue = 0;
    int brightLights = 0;
    int negativeLights = 0;
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        // In a recipe the spheres come before the materials: 2500 spheres, 8 materials, 4 lights.
        // Over 20 seeds that makes the 160 materials and 80 lights counted below.
        scene const s = generated("mixed", {seed, 64, 48, 0, 2500, 8, 4});
        for (std::size_t i = 0; i < s.materials.size(); ++i) {
            material const& m = s.materials[i];
            EXPECT_TRUE(hundredths(m.red, 0, 100) && hundredths(m.green, 0, 100) && hundredths(m.blue, -10, 100));
            // With 8 materials, numbers 3 and 7 are the strong mirrors.
            EXPECT_TRUE(i % 4 == 3 ? m.reflection == 0.95f || m.reflection == 1.0f : hundredths(m.reflection, 0, 80))
                << "material " << i << " reflects " << m.reflection;
            negativeBlue += m.blue < 0.0f ? 1 : 0;
        }
        for (std::size_t i = 0; i < s.spheres.size(); ++i) {
            sphere const& b = s.spheres[i];
            if (i % 7 == 0) {
                // 64 and 48 are allowed, since the corners include the far edges of the image.
                EXPECT_TRUE(b.center.x == std::floor(b.center.x) && b.center.x >= 0.0f && b.center.x <= 64.0f &&
                            b.center.y == std::floor(b.center.y) && b.center.y >= 0.0f && b.center.y <= 48.0f)
                    << "sphere " << i << " is off the pixel corners";
            } else {
                // Ten units beyond each edge, in hundredths: 100 * 64 + 1000 = 7400 and 100 * 48 +
                // 1000 = 5800, both excluded.
                EXPECT_TRUE(hundredths(b.center.x, -1000, 7400) && hundredths(b.center.y, -1000, 5800)) << i;
            }
            // The camera is at z = -10000.
            EXPECT_TRUE(i % 11 == 5 ? hundredths(b.center.z, -1010000, -1000000)
                                    : hundredths(b.center.z, -999000, -800000))
                << "sphere " << i << " at z " << b.center.z;
            // The radius limit is 25 * 64 + 100 = 1700, so the largest is 16.99.
            EXPECT_TRUE(hundredths(b.radius, 10, 1700) && b.materialIndex >= 0 && b.materialIndex < 8);
        }
        for (light const& l : s.lights) {
            EXPECT_TRUE(hundredths(l.pos.x, -6400, 12800) && hundredths(l.pos.y, -4800, 9600) &&
                        hundredths(l.pos.z, -1050000, -900000));
            EXPECT_TRUE(hundredths(l.red, -20, 160) && hundredths(l.green, 0, 120) && hundredths(l.blue, 0, 250));
            brightLights += l.red > 1.0f || l.green > 1.0f || l.blue > 1.0f ? 1 : 0;
            // Red is the one light colour drawn from below zero, so it alone is tested.
            negativeLights += l.red < 0.0f ? 1 : 0;
        }
    }
    // Of 160 materials about 15 blues are negative; of 80 lights about 9 reds.
    EXPECT_GT(negativeBlue, 0);
    EXPECT_GT(brightLights, 0);
    EXPECT_GT(negativeLights, 0);
}

TEST(SceneFamilies, ExampleIsTheExampleScene) {
    // The shortest form of every number of the example file.
    std::string const text = sceneText(generated("example", {}));
    // Size, counts, two materials, one sphere with its material index last, one light.
    EXPECT_EQ(text, "320 240\n2 1 1\n1 0.2 0.2 0.5\n0 0 1 0\n160 120 50 40 0\n0 240 -100 1 1 1\n");

    std::ifstream file(EXAMPLES_DIR "/first/scene.txt");
    // Fatal, so a file that cannot be opened is reported as such and not as a reading error.
    ASSERT_TRUE(file.is_open());
    scene fromFile;
    ASSERT_EQ(readScene(file, fromFile, noBudgetLimit), "");
    std::istringstream in(text);
    scene fromText;
    ASSERT_EQ(readScene(in, fromText, noBudgetLimit), "");
    // Both sides have been through readScene, so the file may space or spell its numbers
    // differently as long as the values agree.
    expectSameScene(fromFile, fromText);
}

TEST(FloatText, ShortestDecimalWithoutExponent) {
    struct spelling {
        float value;
        char const* text;
    };
    // 0.1f is 0.100000001490116..., the float above it 0.100000008940697...:
    // eight digits are needed to tell it from 0.1f.
    spelling const cases[] = {{0.2f, "0.2"},
                              {1.0f, "1"},
                              {-100.0f, "-100"},
                              {20000.0f, "20000"},
                              {16777216.0f, "16777216"},
                              {std::nextafter(0.1f, 1.0f), "0.10000001"},
                              {-0.0f, "-0"}};
    // 16777216 is 2^24, written in full and without a decimal point, and -0 keeps its sign.
    for (spelling const& c : cases) {
        EXPECT_EQ(floatText(c.value), c.text);
    }
}

TEST(FloatText, EveryFiniteFloatReadsBackExactly) {
    splitmix g{12345};
    for (int i = 0; i < 100000; ++i) {
        // The low 32 bits of a draw, taken as a float's bit pattern, reach subnormals and both
        // signs as well as ordinary values.
        std::uint32_t const bits = static_cast<std::uint32_t>(next(g));
        float v = 0.0f;
        std::memcpy(&v, &bits, sizeof v);
        // Infinities and NaNs have no decimal digits to read back. They take up one pattern in
        // 256, so about 390 of the 100000 are skipped.
        if (!std::isfinite(v)) {
            continue;
        }
        std::string const text = floatText(v);
        std::istringstream in(text);
        float back = 0.0f;
        in >> back;
        ASSERT_TRUE(sameBits(v, back)) << text;
    }
}

}  // namespace
