/*
 * Checks how scene text becomes a scene and in what words a bad one is refused. Most tests go
 * through read, which runs readScene over a string and returns its message; an empty one means the
 * scene was accepted. A bad header, too large a memory need or a sphere's bad material index gives
 * a message, while an unreadable number inside the records ends the reading and leaves the
 * remaining fields zero. Later tests take stream extraction as the reference for the records and
 * run init on real files.
 */
#include "scene/scene_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "scene/checks.h"
#include "scene/readers.h"

namespace {

// The memory refusals quote this 1 GiB as "1.0 GiB allowed", so changing it changes their expected
// text.
constexpr std::uint64_t plenty = std::uint64_t{1} << 30;

std::string read(std::string const& text, scene& s, std::uint64_t budget = plenty) {
    std::istringstream in(text);
    return readScene(in, s, budget);
}

// The header's five ints fill the first two lines: 320 x 240, then 2 materials, 1 sphere and 1
// light. After them come four numbers per material, five per sphere with the material index last,
// and six per light.
char const* const exampleText =
    "320 240\n"
    "2 1 1\n"
    "1.0 0.2 0.2 0.5\n"
    "0.0 0.0 1.0 0.0\n"
    "160 120 50 40 0\n"
    "0 240 -100 1.0 1.0 1.0\n";

// The comparison is exact, which works because "0.2" in the text and the literal 0.2f round to the
// same float. Zeros of either sign compare equal.
void expectMaterial(material const& m, float red, float green, float blue, float reflection) {
    EXPECT_EQ(m.red, red);
    EXPECT_EQ(m.green, green);
    EXPECT_EQ(m.blue, blue);
    EXPECT_EQ(m.reflection, reflection);
}

void expectSphere(sphere const& s, float x, float y, float z, float radius, int materialIndex) {
    EXPECT_EQ(s.center.x, x);
    EXPECT_EQ(s.center.y, y);
    EXPECT_EQ(s.center.z, z);
    EXPECT_EQ(s.radius, radius);
    EXPECT_EQ(s.materialIndex, materialIndex);
}

void expectLight(light const& l, float x, float y, float z, float red, float green, float blue) {
    EXPECT_EQ(l.pos.x, x);
    EXPECT_EQ(l.pos.y, y);
    EXPECT_EQ(l.pos.z, z);
    EXPECT_EQ(l.red, red);
    EXPECT_EQ(l.green, green);
    EXPECT_EQ(l.blue, blue);
}

void expectExample(scene const& s) {
    EXPECT_EQ(s.width, 320);
    EXPECT_EQ(s.height, 240);
    // The sizes are asserted first because the checks below index into the vectors. A mismatch
    // leaves this helper but not the test that called it.
    ASSERT_EQ(s.materials.size(), 2u);
    ASSERT_EQ(s.spheres.size(), 1u);
    ASSERT_EQ(s.lights.size(), 1u);
    expectMaterial(s.materials[0], 1.0f, 0.2f, 0.2f, 0.5f);
    expectMaterial(s.materials[1], 0.0f, 0.0f, 1.0f, 0.0f);
    expectSphere(s.spheres[0], 160.0f, 120.0f, 50.0f, 40.0f, 0);
    expectLight(s.lights[0], 0.0f, 240.0f, -100.0f, 1.0f, 1.0f, 1.0f);
}

TEST(ReadScene, ExampleInAnyWhitespaceLayout) {
    // One layout also respells the numbers, 160 as 1.6e2 and -100 as -1e2. The last has more text
    // after the final light, which must not cause a refusal.
    std::string const layouts[] = {
        exampleText,
        "320 240 2 1 1 1.0 0.2 0.2 0.5 0.0 0.0 1.0 0.0 160 120 50 40 0 0 240 -100 1.0 1.0 1.0",
        "320\n240\n2\n1\n1\n1.0\n0.2\n0.2\n0.5\n0.0\n0.0\n1.0\n0.0\n160\n120\n50\n40\n0\n0\n240\n-100\n1.0\n1.0\n1.0\n",
        "320 240\r\n2 1 1\r\n1.0 0.2 0.2 0.5\r\n0.0 0.0 1.0 0.0\r\n160 120 50 40 0\r\n0 240 -100 1.0 1.0 1.0\r\n",
        "\t 320\t240\n\n\n2\t1 1\v1.0 0.2\f0.2 0.5 0 0 1e0 0 1.6e2 120 50 40 0 0 240 -1e2 1 1 1",
        std::string(exampleText) + "7 8 9 trailing words are never read\n",
    };
    for (std::string const& text : layouts) {
        scene s;
        EXPECT_EQ(read(text, s), "") << text;
        expectExample(s);
    }
}

TEST(ReadScene, ZeroCountsReadNothingFurther) {
    scene s;
    EXPECT_EQ(read("4 3 0 0 0 garbage", s), "");
    EXPECT_EQ(s.width, 4);
    EXPECT_EQ(s.height, 3);
    EXPECT_TRUE(s.materials.empty() && s.spheres.empty() && s.lights.empty());
}

TEST(ReadScene, FileEndingInsideTheSpheresLeavesTheRestZero) {
    scene s;
    // Sphere 1 has its centre and radius but no material index; sphere 2 and
    // the light are never reached.
    EXPECT_EQ(read("10 10 1 3 1  1 1 1 0  5 6 7 8 0  9 10 11 12", s), "");
    // The vectors have the sizes the header gave, not the number of records found. The missing
    // indexes of spheres 1 and 2 become 0, which passes because one material exists; refusals()
    // has the case without materials.
    ASSERT_EQ(s.spheres.size(), 3u);
    expectSphere(s.spheres[0], 5.0f, 6.0f, 7.0f, 8.0f, 0);
    expectSphere(s.spheres[1], 9.0f, 10.0f, 11.0f, 12.0f, 0);
    expectSphere(s.spheres[2], 0.0f, 0.0f, 0.0f, 0.0f, 0);
    ASSERT_EQ(s.lights.size(), 1u);
    expectLight(s.lights[0], 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

TEST(ReadScene, WordInARecordZeroFillsFromThere) {
    scene s;
    // The failure at "green" is final: the well-formed numbers behind it are not read, so the
    // second material and the light stay zero although the text has values for them.
    EXPECT_EQ(read("10 10 2 0 1  0.5 green 0.25 0.75  1 1 1 1  1 2 3 4 5 6", s), "");
    ASSERT_EQ(s.materials.size(), 2u);
    expectMaterial(s.materials[0], 0.5f, 0.0f, 0.0f, 0.0f);
    expectMaterial(s.materials[1], 0.0f, 0.0f, 0.0f, 0.0f);
    expectLight(s.lights[0], 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

TEST(ReadScene, IntStopsAtItsDigits) {
    scene s;
    // The index reads 0 and the light's x starts at ".5".
    EXPECT_EQ(read("10 10 1 1 1  1 1 1 0  1 2 3 4 0.5 6 7 8 9 10", s), "");
    // An int ends at the first character that cannot continue it, which is not a failure. So "0.5"
    // supplies two fields, and the light still gets all six of its numbers.
    expectSphere(s.spheres[0], 1.0f, 2.0f, 3.0f, 4.0f, 0);
    expectLight(s.lights[0], 0.5f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f);
}

TEST(ReadScene, OutOfRangeFloatStoresTheExtremeAndStops) {
    scene s;
    EXPECT_EQ(read("10 10 1 0 1  1e39 -1e39 2 3  4 5 6 7 8 9", s), "");
    // 1e39 is above the largest float, about 3.4e38. The read stores that maximum and fails, so
    // green is 0 and not the lowest float, which -1e39 would have given.
    EXPECT_EQ(s.materials[0].red, std::numeric_limits<float>::max());
    EXPECT_EQ(s.materials[0].green, 0.0f);  // the stream failed at red
    expectLight(s.lights[0], 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

// Every refusal, worded as the user reads it after "scene.txt: ". The
// program prints exactly this line; the end-to-end tests check that for a few
// of these rows.
struct refusal {
    std::string text;
    std::string problem;
};

// A valid 4 x 3 scene, two materials, two spheres and a light, with one of
// its five leading ints replaced by `token`.
std::string leadingWith(std::size_t index, std::string const& token) {
    // The index must stay below 5. The records after the header fit the unchanged counts, so the
    // replaced token is the only thing that can cause a refusal.
    std::string numbers[] = {"4", "3", "2", "2", "1"};
    numbers[index] = token;
    std::string text;
    for (std::string const& n : numbers) {
        text += n + "\n";
    }
    return text + "1 0.5 0.25 0.5\n0.5 1 0.75 0\n1 1 -9990 1.5 0\n3 1 -9980 1 1\n2 1.5 -10060 1 0.8 0.6\n";
}

// The same scene with the material index of sphere 0 or 1 replaced.
std::string materialIndexWith(int sphereIndex, std::string const& token) {
    // Indexes 0 and 1 are both valid with two materials, so a refusal can come only from the
    // token. A sphereIndex other than 0 or 1 would leave the token out.
    return "4 3 2 2 1\n1 0.5 0.25 0.5\n0.5 1 0.75 0\n1 1 -9990 1.5 " + (sphereIndex == 0 ? token : "0") +
           "\n3 1 -9980 1 " + (sphereIndex == 1 ? token : "1") + "\n2 1.5 -10060 1 0.8 0.6\n";
}

// Fixed rows come first, then rows generated for the header positions. Where several things are
// wrong, the row settles which one is reported: with material indexes 1, 0, -1 and 5 against two
// materials, the message names sphere 2, the first bad one.
std::vector<refusal> refusals() {
    std::string const ends =
        "; it must start with five integers: width, height and the numbers of materials, spheres and lights";
    // The memory rows are refused on the counts alone, whether records follow or not. (2^31 - 1) x
    // 20 bytes is just under 40 GiB and rounds to 40.0; with all three counts at that maximum the
    // sum is 40 + 32 + 48 = 120.0.
    std::vector<refusal> rows = {
        {"", "the file ends before the image width" + ends},
        {"  \n\t ", "the file ends before the image width" + ends},
        {" \r\n\t\r\n", "the file ends before the image width" + ends},
        {"320 240 1\n", "the file ends before the number of spheres" + ends},
        {"320 240 1 1", "the file ends before the number of lights" + ends},
        {"4 3 2 2", "the file ends before the number of lights" + ends},
        {"320 abc 1 1 1", "the image height must be an integer, found \"abc\""},
        {"320 240 two 1 1\n", "the number of materials must be an integer, found \"two\""},
        {"320 240 1.5 1 1", "the number of materials must be an integer, found \"1.5\""},
        {"320 240 1 1e3 1", "the number of spheres must be an integer, found \"1e3\""},
        {"99999999999 240 0 0 0", "the image width is out of range for an integer"},
        {"320 240 0 0 -99999999999", "the number of lights is out of range for an integer"},
        {"65536 240 0 0 0", "the image width 65536 is outside 0..65535"},
        {"65536 1 0 0 0\n", "the image width 65536 is outside 0..65535"},
        {leadingWith(0, "65536"), "the image width 65536 is outside 0..65535"},
        {"320 -1 0 0 0", "the image height -1 is outside 0..65535"},
        {"1 -1 0 0 0\n", "the image height -1 is outside 0..65535"},
        {leadingWith(1, "-3"), "the image height -3 is outside 0..65535"},
        {"320 240 -1 0 0", "the number of materials is -1; it must be zero or more"},
        {leadingWith(2, "-1"), "the number of materials is -1; it must be zero or more"},
        {"320 240 1 -1 0\n", "the number of spheres is -1; it must be zero or more"},
        {"320 240 0 -3 0", "the number of spheres is -3; it must be zero or more"},
        {"320 240 0 0 -2147483648", "the number of lights is -2147483648; it must be zero or more"},
        {leadingWith(4, "-2147483648"), "the number of lights is -2147483648; it must be zero or more"},
        // 2^31 - 1 records of 20, 16 and 24 bytes: 40, 32 and 48 GiB.
        {"4 3 1 2147483647 0\n",
         "cannot hold 1 material, 2147483647 spheres and 0 lights: they need 40.0 GiB of memory, more than the 1.0 "
         "GiB allowed"},
        {"320 240 1 2147483647 0\n1 1 1 0\n",
         "cannot hold 1 material, 2147483647 spheres and 0 lights: they need 40.0 GiB of memory, more than the 1.0 "
         "GiB allowed"},
        {"4 3 1 2147483647 0\n1 1 1 0\n" + std::string(200, ' ') + "1 1 0 1 0\n1 2 0 1 0\n",
         "cannot hold 1 material, 2147483647 spheres and 0 lights: they need 40.0 GiB of memory, more than the 1.0 "
         "GiB allowed"},
        {"4 3 2147483647 2147483647 2147483647\n1 1 1 0\n",
         "cannot hold 2147483647 materials, 2147483647 spheres and 2147483647 lights: they need 120.0 GiB of "
         "memory, more than the 1.0 GiB allowed"},
        {"320 240 2 4 0  0 0 0 0 0 0 0 0  0 0 0 1 1  0 0 0 1 0  0 0 0 1 -1  0 0 0 1 5",
         "sphere 2 uses material -1, but the scene defines 2 materials"},
        {"8 8 2 4 0\n0 0 0 0\n0 0 0 0\n0 0 0 1 0\n0 0 0 1 1\n0 0 0 1 1\n0 0 0 1 5\n",
         "sphere 3 uses material 5, but the scene defines 2 materials"},
        {"8 8 1 1 0\n0 0 0 0\n0 0 0 1 -1\n", "sphere 0 uses material -1, but the scene defines 1 material"},
        {"320 240 1 2 0  0 0 0 0  0 0 0 1 0  0 0 0 1 1", "sphere 1 uses material 1, but the scene defines 1 material"},
        // Zero-filled spheres name material 0, which a scene without materials lacks.
        {"320 240 0 1 0", "sphere 0 uses material 0, but the scene defines no materials"},
        {"8 8 0 2 0\n1 1 1 1 0\n", "sphere 0 uses material 0, but the scene defines no materials"},
        // An index too large or too small for an int holds the int's extreme;
        // one with a fraction reads as far as its digits go.
        {materialIndexWith(0, "2147483648"), "sphere 0 uses material 2147483647, but the scene defines 2 materials"},
        {materialIndexWith(1, "-99999999999"), "sphere 1 uses material -2147483648, but the scene defines 2 materials"},
        {materialIndexWith(1, "2.5"), "sphere 1 uses material 2, but the scene defines 2 materials"},
    };
    // Every one of the five leading ints, each way it can be unreadable.
    char const* const names[] = {"the image width", "the image height", "the number of materials",
                                 "the number of spheres", "the number of lights"};
    // Each pair is a token and the end of its message, which follows the field's name. 2147483648
    // and -2147483649 lie one step outside the range of an int.
    std::pair<char const*, char const*> const tokens[] = {
        {"many", " must be an integer, found \"many\""},
        {"nan", " must be an integer, found \"nan\""},
        {"inf", " must be an integer, found \"inf\""},
        {"2.5", " must be an integer, found \"2.5\""},
        {"1e39", " must be an integer, found \"1e39\""},
        {"2147483648", " is out of range for an integer"},
        {"-2147483649", " is out of range for an integer"},
        {"99999999999999999999999", " is out of range for an integer"},
    };
    for (std::size_t i = 0; i < 5; ++i) {
        for (auto const& [token, problem] : tokens) {
            // The last of the five reads "2" of "2.5" and "1" of "1e39" and
            // leaves the rest to the records: that scene renders.
            if (i == 4 && std::string(token).find_first_of(".e") != std::string::npos) {
                continue;
            }
            rows.push_back({leadingWith(i, token), names[i] + std::string(problem)});
        }
    }
    // Hexadecimal reads as 0 and leaves "x..." for the next int; as the last
    // of the five it reads 0 lights, and that scene renders.
    // A word glued to any other int is a word in place of the next int;
    // after a sign the hexadecimal is still that field's, quoted as written.
    for (std::size_t i = 0; i < 4; ++i) {
        rows.push_back({leadingWith(i, "0x10"), names[i] + std::string(" must be an integer, found \"0x10\"")});
        rows.push_back({leadingWith(i, "-0x3"), names[i] + std::string(" must be an integer, found \"-0x3\"")});
        rows.push_back({leadingWith(i, "+01.5"), names[i] + std::string(" must be an integer, found \"+01.5\"")});
        // Here the int itself is good: "7a" as the width gives 7, and the height then finds "a".
        // Since i stops at 3, names[i + 1] goes no further than the number of lights.
        rows.push_back({leadingWith(i, "7a"), names[i + 1] + std::string(" must be an integer, found \"a\"")});
        rows.push_back({leadingWith(i, "320x240"), names[i + 1] + std::string(" must be an integer, found \"x240\"")});
    }
    return rows;
}

TEST(ReadScene, RefusesWhatCannotBeRendered) {
    for (refusal const& r : refusals()) {
        scene s;
        EXPECT_EQ(read(r.text, s), r.problem) << '"' << r.text << '"';
    }
}

TEST(ReadScene, RefusesArraysBeyondTheMemoryBudget) {
    scene s;
    // 1000 spheres of 20 bytes each do not fit in 10000 bytes.
    std::string const problem = read("8 8 1 1000 0", s, 10000);
    // rfind from position 0 can match only at the start, so this tests a prefix and leaves the
    // quoted sizes open.
    EXPECT_EQ(problem.rfind("cannot hold 1 material, 1000 spheres and 0 lights: they need ", 0), 0u) << problem;
    EXPECT_TRUE(s.spheres.empty());
    // 400 spheres take 8000 bytes and the material 16, which fits in 10000.
    EXPECT_EQ(read("8 8 1 400 0", s, 10000), "");
    EXPECT_EQ(s.spheres.size(), 400u);
    // A budget exactly met is enough; one byte less is not.
    std::uint64_t const needed = sizeof(material) + 1000 * sizeof(sphere) + 2 * sizeof(light);
    for (auto const& [budget, fits] : {std::pair{needed, true}, std::pair{needed - 1, false}}) {
        SCOPED_TRACE(budget);
        scene t;
        EXPECT_EQ(read("8 8 1 1000 2", t, budget).empty(), fits);
        EXPECT_EQ(t.spheres.size(), fits ? 1000u : 0u);
    }
}

TEST(ReadScene, AbsurdCountsAreRefusedWithoutAllocating) {
    scene s;
    // Together these need 2147483647 x 60 = 128849018820 bytes, more than 32 bits can hold. The
    // end of the message is not compared, since it depends on what recordBudget() returns.
    std::string const problem = read("8 8 2147483647 2147483647 2147483647", s, recordBudget());
    EXPECT_EQ(problem.rfind("cannot hold 2147483647 materials, 2147483647 spheres and 2147483647 lights", 0), 0u)
        << problem;
}

// The counts as the out-of-memory refusals quote them: a count of one is
// singular, any other plural.
TEST(DescribeCounts, OneOfAKindIsSingular) {
    struct row {
        sceneHeader counts;
        char const* said;
    };
    for (row const& r : {row{{8, 8, 1, 1, 1}, "1 material, 1 sphere and 1 light"},
                         row{{8, 8, 0, 2, 1}, "0 materials, 2 spheres and 1 light"},
                         row{{8, 8, 2, 0, 0}, "2 materials, 0 spheres and 0 lights"},
                         row{{8, 8, 1, 200000, 11}, "1 material, 200000 spheres and 11 lights"}}) {
        EXPECT_EQ(describeCounts(r.counts), r.said);
    }
}

// The records as the stream operators read them, one chain per record.
scene readWithOperators(std::string const& text) {
    std::istringstream in(text);
    sceneHeader h;
    in >> h.width >> h.height >> h.materials >> h.spheres >> h.lights;
    scene s;
    // Nothing checks the counts, so the text must begin with five readable ints, none negative:
    // cast to size_t, a negative count would become a huge size. The stream is not cleared between
    // records, so a failure carries over to the ones behind it.
    s.materials.resize(static_cast<std::size_t>(h.materials));
    s.spheres.resize(static_cast<std::size_t>(h.spheres));
    s.lights.resize(static_cast<std::size_t>(h.lights));
    for (material& m : s.materials) {
        in >> m;
    }
    for (sphere& sp : s.spheres) {
        in >> sp;
    }
    for (light& l : s.lights) {
        in >> l;
    }
    return s;
}

TEST(ReadScene, RecordsMatchTheStreamOperatorsWhereverTheTextBreaks) {
    std::string const full =
        "9 9 2 3 2\n0.5 -1.25 3e-2 .75\n1 2 3 4\n1.5 -2.5 1e3 7.25 1\n-0 0.1 2 3 0\n4 5 6 7 1\n"
        "1 2 -3 0.5 0.25 0.125\n-1e-3 2e+2 3 4 5 6\n";
    // Every prefix, and every position spoilt by a word, a fraction in an int
    // or an out-of-range float.
    for (std::size_t cut = 10; cut <= full.size(); ++cut) {
        // What a tail does depends on the cut. Right after the first sphere's index 1, ".5" ends
        // the int and becomes the next sphere's x, while "1e40" turns the index into 11 and leaves
        // "e40" for the next read.
        for (std::string const& tail :
             {std::string(), std::string("x 1 1 1 1 1"), std::string(".5 1 1 1"), std::string("1e40 1 1 1")}) {
            std::string const text = full.substr(0, cut) + tail;
            scene fast;
            // The message is not looked at, because some of these texts are refused, such as the
            // one with index 11 and two materials. Their records must match the reference all the
            // same.
            read(text, fast);
            scene const reference = readWithOperators(text);
            SCOPED_TRACE(text);
            ASSERT_EQ(fast.materials.size(), reference.materials.size());
            for (std::size_t i = 0; i < fast.materials.size(); ++i) {
                material const& b = reference.materials[i];
                expectMaterial(fast.materials[i], b.red, b.green, b.blue, b.reflection);
            }
            for (std::size_t i = 0; i < fast.spheres.size(); ++i) {
                sphere const& b = reference.spheres[i];
                expectSphere(fast.spheres[i], b.center.x, b.center.y, b.center.z, b.radius, b.materialIndex);
            }
            for (std::size_t i = 0; i < fast.lights.size(); ++i) {
                light const& b = reference.lights[i];
                expectLight(fast.lights[i], b.pos.x, b.pos.y, b.pos.z, b.red, b.green, b.blue);
            }
        }
    }
}

TEST(Init, FalseOnlyWhenTheFileCannotBeOpened) {
    scene s;
    std::string problem;
    char missing[] = "no-such-directory/scene.txt";
    // init reports in two ways: false says that the file did not open and leaves problem empty,
    // while true with a non-empty problem means the file was opened but its scene refused.
    EXPECT_FALSE(init(missing, s, problem));
    EXPECT_TRUE(s.spheres.empty() && s.materials.empty() && s.lights.empty());
    EXPECT_EQ(problem, "");

    // The process id keeps test processes running at the same time from writing to each other's
    // file.
    std::string name = testing::TempDir() + "init_scene_" + std::to_string(getpid()) + ".txt";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before init opens it.
    std::ofstream(name) << exampleText;
    scene read;
    EXPECT_TRUE(init(name.data(), read, problem));
    EXPECT_EQ(problem, "");
    expectExample(read);

    // Opening for output empties the file first, so the example is gone and the text ends before
    // the number of spheres.
    std::ofstream(name) << "320 240 1";
    EXPECT_TRUE(init(name.data(), read, problem));
    EXPECT_NE(problem, "");
    std::remove(name.c_str());
}

}  // namespace
