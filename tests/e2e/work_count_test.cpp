// The index's work as the counting program reports it, on scenes small
// enough to count by hand and, held to budgets, on whole scenes: each of
// the tracer's speed policies changes no byte, so these counts are what
// shows that each still does its part.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "accel/kernel_set.h"
#include "run_program.h"
#include "scenes/families.h"
#include "scenes/scene_text.h"

namespace {

using counts = std::map<std::string, unsigned long long>;

// Every key=value of the counting program's standard error.
counts parseCounts(std::string const& text) {
    counts found;
    std::istringstream in(text);
    std::string field;
    while (in >> field) {
        std::size_t const equals = field.find('=');
        if (equals != std::string::npos) {
            found[field.substr(0, equals)] = std::stoull(field.substr(equals + 1));
        }
    }
    return found;
}

struct render {
    counts indexed;
    std::string image;
};

// The scene through the indexed counting program, checked against the
// literal one: the same bytes and the same queries, and no index work.
render countedRender(std::string const& sceneText) {
    tempDir dir;
    writeFile(dir.file("scene.txt"), sceneText);
    runResult const literal = runProgram(dir.path, {}, RAYTRACE_LITERAL_COUNTING_BINARY);
    EXPECT_EQ(literal.status, 0) << literal.err;
    std::string const expected = readFile(dir.file("test.tga"));
    runResult const r = runProgram(dir.path, {}, RAYTRACE_COUNTING_BINARY);
    EXPECT_EQ(r.status, 0) << r.err;
    render got{parseCounts(r.err), readFile(dir.file("test.tga"))};
    EXPECT_EQ(got.image, expected);
    counts const plain = parseCounts(literal.err);
    for (char const* key : {"queries", "views", "firsthits", "shadows", "bounces"}) {
        EXPECT_EQ(got.indexed[key], plain.at(key)) << key;
    }
    for (char const* key : {"spheretests", "nodes", "lists", "keptblockers"}) {
        EXPECT_EQ(plain.at(key), 0u) << "the literal program uses no index: " << key;
        EXPECT_EQ(got.indexed.count(key), 1u) << key;
    }
    return got;
}

// 16 spheres of radius 1.5 one behind another, 10 units apart, over the
// 3 x 3 pixels around (1, 1) of an image 3 wide and 100 high (rows enough
// for the scene to be worth indexing; the rows above 2 meet no sphere and
// are known black); all 9 are within sqrt(2) of the centre, so the
// nearest sphere meets every view ray, at 98.5 to 99.5 units. The sweep
// tries the open spans by root floor, the nearest sphere's first, and the
// next floor is about 108.5, beyond that root: with the early stop each
// pixel tests one sphere, 9 in all, where trying every span open there
// would test 9 x 16 = 144. No light and no reflection, so there are no
// other rays, no list and no walk.
TEST(WorkCount, PixelCoveredManyDeepStopsAtTheNearest) {
    std::ostringstream text;
    text << "3 100 1 16 0\n1 1 1 0\n";
    for (int k = 0; k < 16; ++k) {
        text << "1 1 " << -9900 + 10 * k << " 1.5 0\n";
    }
    render const r = countedRender(text.str());
    EXPECT_EQ(r.indexed.at("firsthits"), 9u);
    EXPECT_EQ(r.indexed.at("spheretests"), 9u);
    EXPECT_EQ(r.indexed.at("nodes"), 0u);
    EXPECT_EQ(r.indexed.at("lists"), 0u);
}

// One row of `pixels` pixels, all on the front of a mirror S of radius 1000
// around (4, 0, 0), with `inner` spheres of radius 1, 2, ... inside it
// around the same centre, which no ray meets. `lights` lights, all at
// (5000, 0, -3000), face every hit point, and a sphere B of radius 100 at
// (930, 0, -1370), beside the image and about 1000 units along each shadow
// ray, blocks them all; each reflected ray goes back towards the camera and
// meets nothing. So each pixel makes one view ray, `lights` shadow rays
// and one reflected ray, all asking S's lists, and the image is black.
std::string mirrorRow(int pixels, int inner, int lights) {
    std::ostringstream text;
    text << pixels << " 1\n1 " << inner + 2 << ' ' << lights << "\n1 1 1 0.5\n4 0 0 1000 0\n930 0 -1370 100 0\n";
    for (int k = 1; k <= inner; ++k) {
        text << "4 0 0 " << k << " 0\n";
    }
    for (int j = 0; j < lights; ++j) {
        text << "5000 0 -3000 1 1 1\n";
    }
    return text.str();
}

struct listCase {
    char const* name;
    int pixels;
    int inner;
    int lights;
    unsigned long long lists;         // collected
    unsigned long long keptBlockers;  // shadow rays answered by the kept blocker
};

// With 7 inner spheres (9 in all, more than a scene whose rays the plain
// scan answers) S's lists hold S, B and those 7: short, each made on its
// first ask and then kept, so the first pixel makes both (its shadow list
// and its nearby list) and the other 15 make none; 16 pixels make the scene
// worth indexing.
// With 65 lights the first pixel makes 66 such lists, 594 spheres in all:
// the crowd is taken by their average, 9, so none waits and no blocker is
// kept.
// With 64 inside, every list of S has at least 66 spheres, too many to
// keep, and its collection stops at 65. The first 64 lists (lights 0 to 63,
// on the first pixel) are collected at once and average 65 spheres, above
// the crowd's 12, so from then on a list waits: light 64's shadow list is
// made on its 6th ask, the nearby list on its 8th, one ask a pixel. While
// light 64's list waits, its 1st ray walks the tree and finds B, and its
// 2nd to 5th are answered by B kept: 4 in every case. Lists made on the 5th
// ask would answer only 3 by B, on the 7th 5.
listCase const listCases[] = {
    {"ShortListsMadeAtTheFirstAsk", 16, 7, 1, 2, 0},     {"ManyShortListsMadeAtTheFirstAsk", 16, 7, 65, 66, 0},
    {"CrowdShadowListWaitsFiveAsks", 5, 64, 65, 64, 4},  {"CrowdShadowListMadeOnTheSixth", 6, 64, 65, 65, 4},
    {"CrowdNearbyListWaitsSevenAsks", 7, 64, 65, 65, 4}, {"CrowdNearbyListMadeOnTheEighth", 8, 64, 65, 66, 4},
};

TEST(WorkCount, ListsMadeOnTheirAskAndWaitingShadowListsKeepTheirBlocker) {
    for (listCase const& c : listCases) {
        SCOPED_TRACE(c.name);
        render const r = countedRender(mirrorRow(c.pixels, c.inner, c.lights));
        auto const pixels = static_cast<unsigned long long>(c.pixels);
        // The rays the fixture is built to make.
        EXPECT_EQ(r.indexed.at("firsthits"), pixels);
        EXPECT_EQ(r.indexed.at("shadows"), pixels * static_cast<unsigned long long>(c.lights));
        EXPECT_EQ(r.indexed.at("bounces"), pixels);
        EXPECT_EQ(r.image.substr(18), std::string(3u * pixels, '\0')) << "a shadow ray B does not block";
        EXPECT_EQ(r.indexed.at("lists"), c.lists);
        EXPECT_EQ(r.indexed.at("keptblockers"), c.keptBlockers);
    }
}

// The index's work on whole scenes, held to budgets: every speed policy
// changes no byte, so a slower tree or walk passes every other test. The
// nodes visited and the spheres decided may rise at most 2% above what they
// were measured at, at each set of kernels; a change that lowers them
// passes, and one that raises them on purpose updates its rows below, with
// the reason, in the same commit.

// The kernels RAYTRACE_KERNELS asks the counting program for: the
// eight-wide tree with AVX2, the eight-wide tree in two halves of four
// lanes, the four-wide tree.
struct budgetKernels {
    char const* name;
    int column;  // its budgets' in the table below
};

budgetKernels const kernelColumns[] = {{"avx2", 0}, {"eight", 1}, {"four", 2}};

// The bench's family as its generator writes it.
std::string benchFamily(char const* family, int width, int height) {
    recipe r;
    r.width = width;
    r.height = height;
    scene s;
    makeScene(family, r, s);
    return sceneText(s);
}

struct work {
    unsigned long long nodes;
    unsigned long long sphereTests;
};

struct budgetScene {
    char const* name;
    std::string (*text)();
    work measured[3];  // by kernel set: avx2, eight, four
};

std::string dense2000() { return benchFamily("dense2000", 0, 0); }

std::string crowd() { return benchFamily("crowded", 320, 180); }

std::string mirrors6004() { return readFile(std::string(REFERENCE_DIR) + "/scenes/mirrors-6004.txt"); }

// dense2000: 2000 small spheres over 640 x 480, whose lists average about
// 3 spheres, each serving dozens of rays. crowd: the crowded family's
// 12 500 spheres over 320 x 180, whose lists average more than the crowd's
// 12, so lists wait for their asks and shadow rays keep their blockers.
// mirrors-6004: 24 spheres, all mirrors, so that every hit casts a
// reflected ray, which asks its sphere's nearby list: the lists' inner
// prefixes spare about half the scene's sphere tests.
// The eight-wide sets walk the same tree the same way and visit the same
// nodes; the AVX2 set traces view rays in packets of eight pixels, the
// others of four, and every pixel of a packet decides each sphere any of
// them may meet, so it decides more.
// Each row: {nodes, sphere tests} as measured, at avx2, eight and four.
budgetScene const budgetScenes[] = {
    {"dense2000", dense2000, {{300173, 2867188}, {300173, 2786191}, {458296, 2782992}}},
    {"crowd", crowd, {{1115509, 3667506}, {1115509, 3566954}, {1808345, 3574793}}},
    {"mirrors-6004", mirrors6004, {{1819, 116930}, {1819, 115945}, {2758, 116028}}},
};

unsigned long long allowed(unsigned long long measured) { return measured + measured / 50; }

// The index's work on the scene with the kernels asked for.
work workWith(std::string const& sceneText, char const* kernels) {
    tempDir dir;
    writeFile(dir.file("scene.txt"), sceneText);
    runResult const r =
        runProgram(dir.path, {}, RAYTRACE_COUNTING_BINARY, {std::string("RAYTRACE_KERNELS=") + kernels});
    EXPECT_EQ(r.status, 0) << r.err;
    counts got = parseCounts(r.err);
    for (char const* key : {"nodes", "spheretests"}) {
        EXPECT_EQ(got.count(key), 1u) << key;
    }
    return {got["nodes"], got["spheretests"]};
}

class WorkBudget : public testing::TestWithParam<budgetKernels> {};

TEST_P(WorkBudget, NodesAndSphereTestsOfWholeScenes) {
    budgetKernels const& set = GetParam();
    // The counting program runs on this CPU, and takes the set only where
    // the CPU runs it.
    if (kernelsNamed(set.name) == nullptr) {
        GTEST_SKIP() << "this CPU does not run the " << set.name << " kernels";
    }
    for (budgetScene const& b : budgetScenes) {
        SCOPED_TRACE(b.name);
        work const got = workWith(b.text(), set.name);
        work const& measured = b.measured[set.column];
        EXPECT_LE(got.nodes, allowed(measured.nodes)) << "nodes, measured at " << measured.nodes;
        EXPECT_LE(got.sphereTests, allowed(measured.sphereTests))
            << "sphere tests, measured at " << measured.sphereTests;
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, WorkBudget, testing::ValuesIn(kernelColumns),
                         [](testing::TestParamInfo<budgetKernels> const& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
